// The plug-in's own renderer driver node type, "driver_c4d_display" (display/C4DDisplayDriver.h):
// its entry name and the id driver objects store for it.
#pragma once
#include "c4d.h"

inline constexpr const char* kDisplayDriverEntryName = "driver_c4d_display";
// The id of "driver_c4d_display", stored by driver objects in their Int32 101.
inline constexpr Int32 kDisplayDriverEntryId = 1927516736;
