// Icons the plug-in registers at start that several areas show.
#pragma once
#include "c4d_types.h"

// Light manager and light-group icons: solo, mute and look-through, of lights and of groups.
inline constexpr Int32 kIconLightSoloOn = 1039796;
inline constexpr Int32 kIconLightSoloOff = 1039797;
inline constexpr Int32 kIconLightMuteOn = 1039798;
inline constexpr Int32 kIconLightMuteOff = 1039799;
inline constexpr Int32 kIconGroupSoloOn = 1056291;
inline constexpr Int32 kIconGroupSoloOff = 1056292;
inline constexpr Int32 kIconGroupMuteOn = 1056293;
inline constexpr Int32 kIconGroupMuteOff = 1056294;
inline constexpr Int32 kIconCameraOn = 1040680;
inline constexpr Int32 kIconCameraOff = 1040681;

// Icons of the editors' tree views: search and remove (a filter's clear button).
inline constexpr Int32 kIconSearch = 1035623;
inline constexpr Int32 kIconRemove = 1036833;
