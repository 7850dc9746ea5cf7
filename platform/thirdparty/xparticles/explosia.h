// The fluid simulation object: a ball of smoke round the object's place in the world, with
// fire in its inner half, on a grid of voxels whose size and count its settings give. Its
// channels (one float a voxel, x fastest, then y, then z) by the numbers other plug-ins ask
// for them with: 1 smoke, 2 temperature, 3 fire, 4 to 6 velocity x, y, z, 7 and 8 texture
// coordinates u and v, 10 to 12 colour red, green and blue.
#pragma once
#include <array>
#include <mutex>
#include <vector>

#include "c4d.h"

namespace xparticles {

struct GridShape {
  Float64 voxelSize = 0.0;
  Int64 origin[3] = {0, 0, 0};  // the grid's first voxel, in voxels from the world's origin
  Int64 size[3] = {0, 0, 0};
};

class ExplosiaData : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<ExplosiaData>(); }
  Bool Init(GeListNode* node, Bool isCloneInit) override;

  // The voxels of a channel and the grid's shape, worked out again only when the object's
  // settings or place changed; null for a channel number it has none of.
  const Float32* Channel(const BaseObject* object, Int32 channel, GridShape& shape);

private:
  static constexpr int kChannels = 13;
  std::mutex _mutex;
  std::array<std::vector<Float32>, kChannels> _channels;
  GridShape _shape;
  bool _valid = false;
  UInt32 _dirty = 0;
};

// The object's plug-in object, null for anything else.
ExplosiaData* ExplosiaOf(const BaseObject* object);

}  // namespace xparticles
