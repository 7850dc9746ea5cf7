// The plug-in's own renderer driver node type, "driver_c4d_display", which hands the
// buckets of every render the plug-in starts to the host.
#pragma once
#include "ox/ox.h"

inline constexpr const char* kDisplayDriverEntryName = "driver_c4d_display";

// Node methods of the display driver, installed into the core at every core begin.
extern const OtNodeMethods DisplayDriverNodeMethods;
