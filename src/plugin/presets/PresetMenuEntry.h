// One entry of a preset popup menu (the debug-shading menus of the render settings and the IPR
// window): the menu id (hash of "builtin/" or "user/" plus the name, as render settings store
// it), the label shown, the preset's identifier handed on, and whether it is built in.
#pragma once
#include <string>

#include "c4d_types.h"

struct PresetMenuEntry {
  Int32 id = 0;
  std::string label;
  std::string value;
  bool builtIn = false;
};
