// The renderer's winding of a host polygon. Every per-face-vertex array of a polygon mesh
// lists a polygon's corners reversed (quad a, d, c, b; triangle c, b, a): the host winds the
// other way round once z is negated. A polygon {a, b, c, d} is a triangle when c = d.
#pragma once
#include "c4d_baseobject.h"

inline bool IsTriangle(const CPolygon& polygon) { return polygon.c == polygon.d; }

// The corners of a polygon in the renderer's winding: quad a, d, c, b; triangle c, b, a.
inline int WoundCorners(const CPolygon& polygon, Int32 (&corners)[4]) {
  if (IsTriangle(polygon)) {
    corners[0] = polygon.c;
    corners[1] = polygon.b;
    corners[2] = polygon.a;
    return 3;
  }
  corners[0] = polygon.a;
  corners[1] = polygon.d;
  corners[2] = polygon.c;
  corners[3] = polygon.b;
  return 4;
}

// The corner slots (0 a, 1 b, 2 c, 3 d) in the same winding.
inline int WoundSlots(const CPolygon& polygon, int (&slots)[4]) {
  if (IsTriangle(polygon)) {
    slots[0] = 2;
    slots[1] = 1;
    slots[2] = 0;
    return 3;
  }
  slots[0] = 0;
  slots[1] = 3;
  slots[2] = 2;
  slots[3] = 1;
  return 4;
}

// A polygon's four per-corner values (slots a, b, c, d) handed to put in the same winding.
template <class Value, class Put>
inline void PutWound(const CPolygon& polygon, const Value* values, const Put& put) {
  if (IsTriangle(polygon)) {
    put(values[2]);
    put(values[1]);
    put(values[0]);
    return;
  }
  put(values[0]);
  put(values[3]);
  put(values[2]);
  put(values[1]);
}
