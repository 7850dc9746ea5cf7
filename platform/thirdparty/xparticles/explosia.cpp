/*
 * Builds a voxel ball from the object's settings and hands out one channel of it at a time. The
 * first request, or one after a settings or matrix change, refills all the channels together, so
 * they share one shape; other requests return the stored values. Time plays no part in the check,
 * so the ball stands still during playback.
 */
#include "explosia.h"

#include <algorithm>
#include <cmath>

#include "xparticles_ids.h"

namespace xparticles {

Bool ExplosiaData::Init(GeListNode* node, Bool) {
  BaseContainer* data = static_cast<BaseList2D*>(node)->GetDataInstance();
  data->SetInt32(kExplosiaResolution, 16);
  data->SetFloat(kExplosiaVoxelSize, 4.0);
  data->SetFloat(kExplosiaSmoke, 1.0);
  data->SetFloat(kExplosiaRise, 50.0);
  return true;
}

const Float32* ExplosiaData::Channel(const BaseObject* object, Int32 channel, GridShape& shape) {
  if (channel < 1 || channel >= kChannels || channel == 9) return nullptr;
  const UInt32 dirty = object->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX);
  const std::lock_guard lock(_mutex);
  if (!_valid || dirty != _dirty) {
    const BaseContainer* data = object->GetDataInstance();
    // The upper limit bounds each channel at 256 * 256 * 256 = 16,777,216 values; the lower one
    // keeps the grid from being empty.
    const Int64 n = std::clamp<Int64>(data->GetInt32(kExplosiaResolution), 1, 256);
    const Float voxel = std::max(data->GetFloat(kExplosiaVoxelSize), 1e-6);
    const Float smoke = data->GetFloat(kExplosiaSmoke);
    const Float rise = data->GetFloat(kExplosiaRise);
    const Vector centre = object->GetMg().off;
    _shape.voxelSize = voxel;
    for (int axis = 0; axis < 3; ++axis) {
      const Float at = axis == 0 ? centre.x : axis == 1 ? centre.y : centre.z;
      // Snaps the grid to whole world voxels: a centre at 10 with voxel 4 and n = 16 gives
      // floor(2.5) - 8 = -6. Flooring rounds negative places down too, where a plain cast would
      // round towards zero.
      _shape.origin[axis] = static_cast<Int64>(std::floor(at / voxel)) - n / 2;
      _shape.size[axis] = n;
    }
    const std::size_t count = static_cast<std::size_t>(n * n * n);
    // Clearing first matters: voxels outside the ball are skipped below, and channels 4 and 6 are
    // never written, so both read as zero.
    for (auto& values : _channels) values.assign(count, 0.0f);
    const Float radius = 0.4 * static_cast<Float>(n);
    std::size_t at = 0;
    for (Int64 z = 0; z < n; ++z)
      for (Int64 y = 0; y < n; ++y)
        for (Int64 x = 0; x < n; ++x, ++at) {
          const Float half = 0.5 * static_cast<Float>(n);
          const Float dx = static_cast<Float>(x) + 0.5 - half, dy = static_cast<Float>(y) + 0.5 - half,
                      dz = static_cast<Float>(z) + 0.5 - half;
          const Float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
          // The index advances in the loop header, so skipping a voxel keeps it in step. For n =
          // 16 the ball's radius is 6.4 voxels and the burning core's 3.2.
          if (distance >= radius) continue;
          const bool burning = distance < 0.5 * radius;
          _channels[1][at] = static_cast<Float32>(smoke);
          _channels[2][at] = burning ? 1.0f : 0.2f;
          _channels[3][at] = burning ? 1.0f : 0.0f;
          _channels[5][at] = static_cast<Float32>(rise);
          _channels[7][at] = static_cast<Float32>((static_cast<Float>(x) + 0.5) / static_cast<Float>(n));
          _channels[8][at] = static_cast<Float32>((static_cast<Float>(y) + 0.5) / static_cast<Float>(n));
          _channels[10][at] = 1.0f;
          _channels[11][at] = burning ? 0.5f : 0.3f;
          _channels[12][at] = burning ? 0.1f : 0.3f;
        }
    _valid = true;
    _dirty = dirty;
  }
  shape = _shape;
  // The pointer leads into the stored channel, so the values it shows last until the next rebuild.
  return _channels[static_cast<std::size_t>(channel)].data();
}

ExplosiaData* ExplosiaOf(const BaseObject* object) {
  if (!object || object->GetType() != kExplosiaId) return nullptr;
  return object->GetNodeData<ExplosiaData>();
}

}  // namespace xparticles
