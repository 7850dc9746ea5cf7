#pragma once
// Light filters: what of a light passes on its way to a point. A blocker is a simple shape
// (box, sphere, cylinder or a flat square) placed by its matrix; light whose path crosses it
// is darkened by its density towards its colour, softened at its edges and ramped along an
// axis. Nothing outside its shape is touched.
#include "raycast_math.h"

namespace ox::raycast {

struct LightBlocker {
  enum class Shape { Box, Sphere, Plane, Cylinder };
  Shape shape = Shape::Box;
  // World to the shape's own space, in which it spans -0.5 .. 0.5 along each axis (the box's
  // sides, the sphere's and cylinder's radius, the cylinder's height along y, the square in
  // the xy plane): a shape of unit size, which the matrix sizes and places.
  Mat4 to_shape;
  float density = 0.0f;  // 0 passes everything, 1 passes only `color`
  Vec3 color;            // what passes where it blocks fully
  float width_edge = 0.0f, height_edge = 0.0f;  // softened share of the shape's width (x) and height (y)
  float ramp = 0.0f;  // share of the shape's length along `axis` over which it fades in
  int axis = 0;       // 0 x, 1 y, 2 z
};

// What passes of light along from + direction x t for t in [0, t_max] (direction need not be
// of unit length); (1, 1, 1) when the path misses the shape.
Vec3 BlockerPasses(const LightBlocker& blocker, Vec3 from, Vec3 direction, float t_max);

}  // namespace ox::raycast
