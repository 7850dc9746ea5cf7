// The resolution presets of the interactive-render window's size popup: five submenus of
// named sizes (screen, web, film and video, print in portrait and in landscape) with
// menu ids 201 to 286.
#pragma once
#include "c4d_types.h"

class BaseContainer;

// Id of the presets submenu inside the size popup; the five submenus are 900000 to 900004.
inline constexpr Int32 kIprPresetsMenuId = 900000;

// Fills menu with the "Presets" title (entry 1) and the five submenus.
void BuildIprResolutionPresets(BaseContainer& menu);
// Writes the preset's size into width and height; leaves both unchanged (false) for an id
// that is no preset.
bool GetIprPresetResolution(Int32 menuId, Int32& width, Int32& height);
