// The Phong normals a polygon object made last, kept until its mesh or its Phong tag changes:
// asking again for the normals of a mesh that did not change (every export of an unchanged
// object, the viewport's redraws) costs a copy instead of the smoothing passes.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>

#include "c4d_baseobject.h"

class PhongNormalsCache {
public:
  // What the normals were made from: the mesh's storage and counts, its data dirty count and
  // hand-outs of writable storage, and the smoothing (an angle limit, 0 for flat shading).
  struct Key {
    const Vector* points = nullptr;
    size_t pointCount = 0;
    const CPolygon* polygons = nullptr;
    size_t polygonCount = 0;
    UInt32 dataDirty = 0;
    UInt32 meshWrites = 0;
    Float limit = 0.0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  // A new block (free with DeleteMem) holding the normals kept for `key`; null when none are.
  Vector32* CopyOf(const Key& key) const;
  // Keeps a copy of `count` normals made for `key`, in place of what was kept.
  void Keep(const Key& key, const Vector32* normals, size_t count);

private:
  struct Kept {
    Key key;
    std::unique_ptr<Vector32[]> normals;
    size_t count = 0;
  };
  mutable std::mutex _mutex;
  // Shared so that a copy runs outside the lock while another thread replaces what is kept.
  std::shared_ptr<const Kept> _kept;
};
