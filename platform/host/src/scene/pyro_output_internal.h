// The Pyro simulation's output object (1059580): its settings by id, as documents give them,
// and its generator, whose cache is what the simulation leaves for renderers.
#pragma once
#include "c4d_nodedata.h"
#include "c4d_types.h"

namespace host_scene {

// With a cache file, the simulation was cached to a VDB file a frame: the output's cache is a
// volume loader of that file, following the document's frame. Without one, its cache is a
// volume set holding the simulated grids as volume objects: a ball of smoke 0.8 of the grid
// across round the output's place, its density in the ball's outer part and both density and
// temperature in its inner half. Grids are in world units, as the simulation runs in the world.
enum : Int32 {
  kPyroCacheFile = 1000,   // Filename (none)
  kPyroResolution = 1001,  // Int32, voxels along each side of the grid (32)
  kPyroVoxelSize = 1002,   // Float, units (4)
  kPyroDensity = 1003,     // Float, the smoke's density (1)
};

DataAllocator* PyroOutputAllocator();
void InitPyroOutputDefaults(BaseList2D* element);

}  // namespace host_scene
