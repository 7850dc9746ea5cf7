#pragma once
// Volume files (OpenVDB). Both queries read the file directly: they need no render session
// and no universe, and may run on any thread.
#pragma GCC visibility push(default)
#include "ox/types.h"

// The names of the grids in the file, in file order, as an array of strings that the caller
// destroys (OxArrayDestroy). Null, with an error message, for a file that is missing or
// cannot be read; an empty array for a file without grids.
OtArray* OxVolumeFileGetChannels(const char* path);
// The world-space box of the active voxels of the named grids (an array of strings), joined.
// A grid's box spans the corners of its active voxels: index box min .. max + 1 mapped through
// the grid's transform, the axis-aligned box around the eight mapped corners. Names the file
// does not hold are skipped. The zero box, with a warning, when no named grid with active
// voxels is found or the file cannot be read.
OtBBox OxVolumeFileGetBBox(const char* path, const OtArray* grid_names);
#pragma GCC visibility pop
