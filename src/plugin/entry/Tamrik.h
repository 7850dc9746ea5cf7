// The plug-in's entry: process-wide start flags, versions and the ids shared by the start,
// message and end handlers (`PluginStart`, `PluginMessage`, `PluginEnd` in c4d_plugin.h).
#pragma once
#include "c4d.h"

inline constexpr const char* kTamrikVersion = "4.7.7.1";
inline constexpr const char* kTamrikRevision = "b4c517da";
inline constexpr const char* kOstrelVersion = "7.3.4.1";
inline constexpr const char* kOstrelRevision = "0bcd9b62";

// Disk level of every element registration and the preference version stored at start.
inline constexpr Int32 kTamrikDataLevel = 1000167;
// Stored preference versions below this convert the text-overlay presets.
inline constexpr Int32 kTextOverlayConversionLevel = 1000162;

// Plug-in messages sent to every plug-in: the extension libraries are installed (register
// modules now), and activity ends.
inline constexpr Int32 kModulesRegisterMessage = 1059526;
inline constexpr Int32 kModulesEndMessage = 1059527;

// Plug-in messages the plug-in answers.
inline constexpr Int32 kMaterialPreviewRenderMessage = 1033637;
inline constexpr Int32 kAnsweredWithOneMessage = 1034766;
inline constexpr Int32 kIprRenderingQueryMessage = 1052843;

// Set when `PluginStart` ran (and at start of activity); gates menu building.
extern bool PluginStarted;
// Set once the plug-in's resource is initialised or `PluginStart` ran; gates the clean-up
// at end of activity and at thread shutdown, and `PluginEnd`.
extern bool PluginInitialized;
