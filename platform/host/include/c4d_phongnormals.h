// Phong normals of a polygon object handed out a block of polygons at a time, for callers
// that move them elsewhere and need not hold the normals of the whole object at once.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baseobject.h"

// Takes the normals of PolygonObject::CreatePhongNormals block by block.
class PhongNormalSink {
public:
  // The normals of polygons first .. first + count - 1, four per polygon (corners a, b, c,
  // d); valid only during the call.
  virtual void Take(Int32 first, Int32 count, const Vector32* normals) = 0;

protected:
  ~PhongNormalSink() = default;
};

// The normals CreatePhongNormals gives for `object`, handed to `sink` in order of the
// polygons, never all in memory at once. False, with no call, where CreatePhongNormals gives
// null.
Bool GetPhongNormals(const PolygonObject& object, PhongNormalSink& sink);
#pragma GCC visibility pop
