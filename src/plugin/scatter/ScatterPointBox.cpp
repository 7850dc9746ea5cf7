/*
 * Computes the boxes that stand for scattered points in the overlap removal. The two fill
 * functions write one box per point, starting at a given index, so several point records can share
 * one vector. Cubes get their corners, centre and bounds directly, while shape boxes get
 * transformed corners and pass through FinishPointBox, which derives everything else from those
 * corners. GetScatterBoundsOverride is independent of the two and reads a shape's own declared
 * size from its user data.
 */
#include "plugin/scatter/ScatterPointBox.h"

#include <algorithm>
#include <string>

#include "c4d_description.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Corner k of a box from lo to hi, in the record's corner order.
Vector Corner(const Vector& lo, const Vector& hi, int k) {
  // Corners 0 to 3 go round the low z face and 4 to 7 repeat them at high z. Corner 5 is therefore
  // (high x, low y, high z), and FinishPointBox picks its edges and faces by these numbers.
  static constexpr int kHighX[8] = {0, 1, 1, 0, 0, 1, 1, 0};
  static constexpr int kHighY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  return Vector(kHighX[k] ? hi.x : lo.x, kHighY[k] ? hi.y : lo.y, k >= 4 ? hi.z : lo.z);
}

Vector Unit(const Vector& v) {
  const Float length = v.GetLength();
  // A zero vector stays zero instead of being divided by its length, which happens for the normals
  // of a flat box.
  return length > 0.0 ? v * (1.0 / length) : Vector();
}

Vector Average(const Vector& a, const Vector& b, const Vector& c, const Vector& d) { return (a + b + c + d) * 0.25; }

}  // namespace

void FillCubeBoxes(const ScatterPointData& points, Float64 h, std::vector<ScatterPointBox>& boxes, size_t first) {
  // The vector only grows, so boxes written earlier by other calls keep their place.
  if (boxes.size() < first + points.count) boxes.resize(first + points.count);
  const Vector half(h, h, h);
  for (UInt32 i = 0; i < points.count; ++i) {
    ScatterPointBox& box = boxes[first + i];
    const Vector& p = points.matrices[i].off;
    for (int k = 0; k < 8; ++k) box.corners[k] = Corner(p - half, p + half, k);
    box.centre = p;
    // The grid reads every box's bounds: without them all cubes would share one cell.
    box.minimum = p - half;
    box.maximum = p + half;
  }
}

void FillShapeBoxes(const ScatterPointData& points, const std::vector<ScatterShapeBounds>& shapes, Int32 type,
                    std::vector<ScatterPointBox>& boxes, size_t first) {
  if (boxes.size() < first + points.count) boxes.resize(first + points.count);
  for (UInt32 i = 0; i < points.count; ++i) {
    const Int32 index = points.shapeIndices ? points.shapeIndices[i] : -1;
    // The skipped box is left untouched; it is zero when the resize above has just made it. Box
    // first + i belongs to point i either way.
    if (index < 0 || index >= static_cast<Int32>(shapes.size()) || !shapes[static_cast<size_t>(index)].present) continue;
    const ScatterShapeBounds& shape = shapes[static_cast<size_t>(index)];
    ScatterPointBox& box = boxes[first + i];
    const Vector lo = shape.centre - shape.halfSize, hi = shape.centre + shape.halfSize;
    // The shape's matrix applies first, then the point's. Transforming all eight corners keeps
    // rotation and scale in the box.
    for (int k = 0; k < 8; ++k) box.corners[k] = points.matrices[i] * (shape.matrix * Corner(lo, hi, k));
    FinishPointBox(box, type);
  }
}

void FinishPointBox(ScatterPointBox& box, Int32 type) {
  const Vector* c = box.corners;
  box.centre = Vector();
  box.minimum = box.maximum = c[0];
  for (int k = 0; k < 8; ++k) {
    box.centre += c[k];
    box.minimum = Vector(std::min(box.minimum.x, c[k].x), std::min(box.minimum.y, c[k].y), std::min(box.minimum.z, c[k].z));
    box.maximum = Vector(std::max(box.maximum.x, c[k].x), std::max(box.maximum.y, c[k].y), std::max(box.maximum.z, c[k].z));
  }
  box.centre = box.centre * 0.125;
  // Corner 1 meets corners 0, 2 and 5 along the three edge directions, so each pair of these edges
  // gives the normal of one face direction.
  box.normals[0] = Unit(Cross(c[0] - c[1], c[2] - c[1]));
  box.normals[1] = Unit(Cross(c[2] - c[1], c[5] - c[1]));
  box.normals[2] = Unit(Cross(c[0] - c[1], c[5] - c[1]));
  for (int n = 0; n < 3; ++n) {
    // Starts from corner 0 rather than from zero, since a box far from the origin may have extents
    // that do not include zero.
    box.minimumExtents[n] = box.maximumExtents[n] = Dot(c[0], box.normals[n]);
    for (int k = 1; k < 8; ++k) {
      const Float d = Dot(c[k], box.normals[n]);
      box.minimumExtents[n] = std::min(box.minimumExtents[n], d);
      box.maximumExtents[n] = std::max(box.maximumExtents[n], d);
    }
  }
  const Vector faces[3] = {Average(c[0], c[1], c[2], c[3]), Average(c[1], c[2], c[5], c[6]),
                           Average(c[0], c[1], c[4], c[5])};
  // The inner radius reaches the nearest face centre, the outer one a corner. An unrotated box
  // with half sizes 1, 2 and 3 gets 1 and about 3.74. Opposite faces are equally far from the
  // centre, so three are enough.
  if (type == 0) {
    box.innerRadius = std::min({PointDistance(faces[0], box.centre), PointDistance(faces[1], box.centre),
                                PointDistance(faces[2], box.centre)});
    box.outerRadius = PointDistance(c[0], box.centre);
  } else if (type >= 1 && type <= 3) {
    // Types 1, 2 and 3 measure along the shape's x, y and z. With half sizes 1, 2 and 3, type 2
    // takes the low y face and gets radius 2; the bounds then become the cube around that sphere.
    static constexpr int kFaceOfType[4] = {0, 1, 2, 0};
    const Float d = (faces[kFaceOfType[type]] - box.centre).GetLength();
    box.innerRadius = box.outerRadius = d;
    box.minimum = box.centre - Vector(d, d, d);
    box.maximum = box.centre + Vector(d, d, d);
  }
}

Bool GetScatterBoundsOverride(BaseObject* shape, Vector& halfSize) {
  if (!shape) return false;
  const BaseContainer* data = shape->GetDataInstance();
  if (!data || data->GetType(ID_USERDATA) != DA_CONTAINER) return false;
  DynamicDescription* userData = shape->GetDynamicDescription();
  if (!userData) return false;
  const BaseContainer values = data->GetContainer(ID_USERDATA);
  void* handle = userData->BrowseInit();
  DescID id;
  const BaseContainer* settings = nullptr;
  Bool found = false;
  while (!found && userData->BrowseGetNext(handle, &id, &settings)) {
    std::string name = StringToStdString(settings->GetString(DESC_NAME));
    if (!name.empty()) {
      ToLowerStdString(name);
      // Lower case and underscores let an entry called "Ostrel Scatter Bounds" match as well.
      std::replace(name.begin(), name.end(), ' ', '_');
    }
    if (settings->GetId() != DTYPE_VECTOR || name != "ostrel_scatter_bounds") continue;
    halfSize = values.GetVector(id[id.GetDepth() - 1].id) * 0.5;
    found = true;
  }
  // The loop ends through the found flag instead of returning, so that the browse handle is
  // released on every path.
  userData->BrowseFree(handle);
  return found;
}
