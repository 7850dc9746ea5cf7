// The space a scattered point occupies, for the overlap removal: a cube of fixed size around
// the point, or the bounds of its shape carried through the shape's and the point's matrices,
// completed with bounds, face normals, extents along them and inner and outer radii.
#pragma once
#include <vector>

#include "c4d.h"

struct ScatterPointData;

struct ScatterPointBox {
  Vector corners[8];
  Vector minimum;
  Vector maximum;
  Vector centre;
  Vector normals[3];
  Float64 minimumExtents[3] = {0.0, 0.0, 0.0};
  Float64 maximumExtents[3] = {0.0, 0.0, 0.0};
  Float64 innerRadius = 0.0;
  Float64 outerRadius = 0.0;
};

// A shape's bounds as the boxes use them: centre, half size and its global matrix without
// the offset.
struct ScatterShapeBounds {
  Vector centre;
  Vector halfSize;
  Matrix matrix;
  bool present = false;
};

// A cube of half size h around each point (bounds included), written from boxes[first] on.
void FillCubeBoxes(const ScatterPointData& points, Float64 h, std::vector<ScatterPointBox>& boxes, size_t first);
// Each point's shape box, completed for the box type; points without a shape keep a zero box.
void FillShapeBoxes(const ScatterPointData& points, const std::vector<ScatterShapeBounds>& shapes, Int32 type,
                    std::vector<ScatterPointBox>& boxes, size_t first);
// Completes a box whose corners are set: 0 keeps the oriented box, 1 to 3 make it a sphere.
void FinishPointBox(ScatterPointBox& box, Int32 type);
// The bounds a shape declares in its user data ("ostrel_scatter_bounds", a vector of full
// sizes): half of them into halfSize, true; false without such an entry.
Bool GetScatterBoundsOverride(BaseObject* shape, Vector& halfSize);
