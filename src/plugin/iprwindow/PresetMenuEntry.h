// One entry of the IPR window's preset menus (debug shading and the like): the menu id, the
// label shown, the value handed on, and whether it is one of the renderer's built-in presets.
#pragma once
#include <string>

#include "c4d_types.h"

struct PresetMenuEntry {
  Int32 id = 0;
  std::string label;
  std::string value;
  bool builtIn = false;
};
