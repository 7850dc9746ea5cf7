// The plug-in's entry: process-wide start flags, versions and the ids shared by the start,
// message and end handlers (`PluginStart`, `PluginMessage`, `PluginEnd` in c4d_plugin.h).
#pragma once
#include "c4d.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/PluginSharedIds.h"

// The plug-in messages sent to every plug-in when the extension libraries are installed and
// when activity ends are the published tamrik_lib::kModulesRegisterMessage and
// tamrik_lib::kModulesEndMessage (api/tamrik_lib.h).

// Plug-in messages the plug-in answers.
inline constexpr Int32 kAnsweredWithOneMessage = 1034766;
inline constexpr Int32 kIprRenderingQueryMessage = 1052843;

// Set when `PluginStart` ran (and at start of activity); gates menu building.
extern bool PluginStarted;
// Set once the plug-in's resource is initialised or `PluginStart` ran; gates the clean-up
// at end of activity and at thread shutdown, and `PluginEnd`.
extern bool PluginInitialized;
