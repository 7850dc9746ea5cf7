// The ids of the interactive-render window's "Isolate selected" controls: each names the
// entry of the isolate menu, the key its switch is saved under in the window settings and,
// for kIprIsolateEnabled, the toolbar button that opens the menu.
#pragma once
#include "c4d_types.h"

enum : Int32 {
  kIprIsolateEnabled = 1103,
  kIprIsolateLocked = 1104,
  kIprIsolateHierarchy = 1116,
  kIprIsolateObjects = 1274,
  kIprIsolateLights = 1275,
  kIprIsolateMaterials = 1276,
};
