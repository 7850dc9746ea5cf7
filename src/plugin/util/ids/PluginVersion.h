// The plug-in's and the renderer's versions and the disk level of what the plug-in stores.
#pragma once
#include "c4d.h"

inline constexpr const char* kTamrikVersion = "4.7.7.1";
inline constexpr const char* kTamrikRevision = "b4c517da";
inline constexpr const char* kOstrelVersion = "7.3.4.1";
inline constexpr const char* kOstrelRevision = "0bcd9b62";

// Disk level of every element registration and the preference version stored at start.
inline constexpr Int32 kTamrikDataLevel = 1000167;
// The data level whose release brought the text-overlay preset format and the render
// settings' default denoiser: preferences stored below it convert the text-overlay presets,
// render settings stored at or below it take the default denoiser as already chosen.
inline constexpr Int32 kTextOverlayAndDenoiserLevel = 1000162;
