#pragma once
// Test-only reading of VDB data that the plug-in hands to the core in a BYTE array
// ("filedata" of "volume" nodes). The plug-in never includes this header.
#pragma GCC visibility push(default)
#include <array>
#include <map>
#include <string>
#include <vector>

#include "ox/ox.h"

struct OxTestingVdbGrid {
  std::string name;
  double voxelSize = 0;
  std::map<std::array<int, 3>, float> voxels;  // the active voxels of a float grid, by index
};

// The grids of the VDB stream in the array, in file order; empty when the array is null,
// not a BYTE array or not a readable VDB stream.
std::vector<OxTestingVdbGrid> OxTestingReadVdb(const OtArray* bytes);
#pragma GCC visibility pop
