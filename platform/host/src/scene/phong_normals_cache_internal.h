// The Phong normals a polygon object made last, kept until its mesh or its Phong tag changes:
// asking again for the normals of a mesh that did not change (every export of an unchanged
// object, the viewport's redraws) reads them in place, or costs a copy, instead of the
// smoothing passes.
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
  // Kept normals, alive while a holder reads them even when others replace what is kept.
  using Normals = std::shared_ptr<const Vector32>;

  // The normals kept for `key`; null when none are.
  Normals Find(const Key& key) const;
  // Keeps `normals` (made for `key`) in place of what was kept and answers them; when another
  // thread kept normals of the same key meanwhile, those stay (a reader of them may hold them
  // without a share) and are answered instead.
  Normals Adopt(const Key& key, std::unique_ptr<Vector32[]> normals);

private:
  struct Kept {
    Key key;
    std::unique_ptr<Vector32[]> normals;
  };
  mutable std::mutex _mutex;
  std::shared_ptr<const Kept> _kept;
};
