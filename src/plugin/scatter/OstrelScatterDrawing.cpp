// Drawing of the scatter object's cached display points through the host view: handles,
// axis crosses, and the shapes placed at the points as boxes, wireframes or shaded polygons.
#include <vector>

#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "plugin/scatter/OstrelScatter.h"

namespace {

// The drawing matrix of a shape's pieces at a point: the point, then the shape's global
// rotation and scale (without its position), as the renderer instances it.
Matrix PieceMatrix(const Matrix& point, const BaseObject* shape, const Matrix& piece) {
  // The matrices apply from right to left: the piece into the shape, the shape's rotation and
  // scale, then the point. For a piece offset of (30, 0, 0), a shape scaled by 2 and an unrotated
  // point at (5, 0, 0), the piece lands at (65, 0, 0).
  Matrix frame = shape->GetMg();
  frame.off = Vector();
  return point * frame * piece;
}

}  // namespace

// Colour mode 1 takes the colour of the point's shape and mode 2 the point's own. Any other mode
// gives the default, which Draw has already set to the object's colour for mode 0. Without shape
// indices, or with one outside the list, mode 1 gives black rather than the default.
Vector OstrelScatter::PointColor(UInt32 i, Int32 colorMode, const Vector& defaultColor) const {
  const ScatterPointData& points = _drawPoints;
  switch (colorMode) {
    case 1: {
      const Int32 index = points.shapeIndices ? points.shapeIndices[i] : -1;
      if (index >= 0 && static_cast<size_t>(index) < points.shapeColors.size())
        return points.shapeColors[static_cast<size_t>(index)].color;
      return Vector();
    }
    case 2: return points.colors ? points.colors[i] : defaultColor;
    default: return defaultColor;
  }
}

// Gives null for a point without a shape, for an index past the records and for a hidden shape.
// The callers skip the point in all three cases.
const ScatterShapeDisplay* OstrelScatter::ShapeDisplayOf(UInt32 i) const {
  const Int32 index = _drawPoints.shapeIndices ? _drawPoints.shapeIndices[i] : -1;
  if (index < 0 || static_cast<size_t>(index) >= _shapeCaches.size()) return nullptr;
  const ScatterShapeDisplay* display = _shapeCaches[static_cast<size_t>(index)].get();
  return display->visible ? display : nullptr;
}

void OstrelScatter::DrawPoints(BaseDraw* bd, Int32 colorMode, const Vector& defaultColor) const {
  if (!_drawPoints.matrices || _drawPoints.count == 0) return;
  bd->SetPen(defaultColor);
  for (UInt32 i = 0; i < _drawPoints.count; ++i) {
    // The pen is set again for each point, as neighbouring points can differ in colour in modes 1
    // and 2.
    bd->SetPen(PointColor(i, colorMode, defaultColor));
    bd->DrawHandle(_drawPoints.matrices[i].off, DRAWHANDLE_SMALL, 0);
  }
}

// Draws all points in one call and then the three axes of each as lines of axisSize times the axis
// vector.
void OstrelScatter::DrawAxes(BaseDraw* bd, BaseObject*, Float axisSize) const {
  const ScatterPointData& points = _drawPoints;
  if (!points.matrices || points.count == 0) return;
  // The view takes the positions as one flat float array, so point 2 occupies entries 6 to 8. The
  // count is widened before the multiplication to keep the size from overflowing 32 bits.
  std::vector<Float32> offsets(3 * static_cast<size_t>(points.count));
  for (UInt32 i = 0; i < points.count; ++i) {
    offsets[3 * i] = static_cast<Float32>(points.matrices[i].off.x);
    offsets[3 * i + 1] = static_cast<Float32>(points.matrices[i].off.y);
    offsets[3 * i + 2] = static_cast<Float32>(points.matrices[i].off.z);
  }
  bd->DrawPointArray(static_cast<Int32>(points.count), offsets.data(), nullptr, 0, nullptr);
  const Vector colors[3] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)};
  // The axis is the outer loop so that the pen changes three times in all, not three times per
  // point.
  for (int axis = 0; axis < 3; ++axis) {
    bd->SetPen(colors[axis]);
    for (UInt32 i = 0; i < points.count; ++i) {
      const Matrix& m = points.matrices[i];
      const Vector& direction = axis == 0 ? m.v1 : axis == 1 ? m.v2 : m.v3;
      bd->DrawLine(m.off, m.off + direction * axisSize, 0);
    }
  }
}

void OstrelScatter::DrawShapeBoxes(BaseDraw* bd, BaseObject* op, Int32 colorMode, const Vector& defaultColor) const {
  if (!_drawPoints.matrices || _drawPoints.count == 0 || _shapeCaches.empty()) return;
  // Corners 0 to 3 form the low z face and 4 to 7 the high one, in the order of p below. The last
  // four pairs join the two faces, so a change to p needs the same change here.
  static constexpr int kLines[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (UInt32 i = 0; i < _drawPoints.count; ++i) {
    const ScatterShapeDisplay* display = ShapeDisplayOf(i);
    if (!display || display->boxes.empty()) continue;
    bd->SetPen(PointColor(i, colorMode, defaultColor));
    for (size_t j = 0; j < display->boxes.size(); ++j) {
      // The box corners stay in the space of their own object and the matrix does the placing. It
      // changes with both the point and the piece, hence the call inside the inner loop.
      bd->SetMatrix_Matrix(op, PieceMatrix(_drawPoints.matrices[i], display->shape, display->matrices[j]));
      const Vector& a = display->boxes[j].minimum;
      const Vector& b = display->boxes[j].maximum;
      const Vector p[8] = {Vector(a.x, a.y, a.z), Vector(b.x, a.y, a.z), Vector(b.x, b.y, a.z), Vector(a.x, b.y, a.z),
                           Vector(a.x, a.y, b.z), Vector(b.x, a.y, b.z), Vector(b.x, b.y, b.z), Vector(a.x, b.y, b.z)};
      for (const auto& line : kLines) bd->DrawLine(p[line[0]], p[line[1]], NOCLIP_D);
    }
  }
}

// Reads points and polygons straight from the cached objects and draws each polygon's outline by
// itself. An edge shared by two polygons is therefore drawn twice.
void OstrelScatter::DrawShapeWires(BaseDraw* bd, BaseObject* op, Int32 colorMode, const Vector& defaultColor) const {
  if (!_drawPoints.matrices || _drawPoints.count == 0 || _shapeCaches.empty()) return;
  for (UInt32 i = 0; i < _drawPoints.count; ++i) {
    const ScatterShapeDisplay* display = ShapeDisplayOf(i);
    if (!display || display->polygonObjects.empty()) continue;
    bd->SetPen(PointColor(i, colorMode, defaultColor));
    for (size_t j = 0; j < display->polygonObjects.size(); ++j) {
      const PolygonObject* object = display->polygonObjects[j];
      if (!object) continue;
      bd->SetMatrix_Matrix(op, PieceMatrix(_drawPoints.matrices[i], display->shape, display->matrices[j]));
      const Vector* points = object->GetPointR();
      const CPolygon* polygons = object->GetPolygonR();
      for (Int32 k = 0; k < object->GetPolygonCount(); ++k) {
        const CPolygon& q = polygons[k];
        bd->DrawLine(points[q.a], points[q.b], 0);
        bd->DrawLine(points[q.b], points[q.c], 0);
        // A triangle is stored with its last point repeated, as in (4, 7, 9, 9). Drawing it as a
        // quad would add a line of no length from 9 to 9.
        if (q.c == q.d) {
          bd->DrawLine(points[q.c], points[q.a], 0);
        } else {
          bd->DrawLine(points[q.c], points[q.d], 0);
          bd->DrawLine(points[q.d], points[q.a], 0);
        }
      }
    }
  }
}

// Works like DrawShapeWires but fills the polygons, with one colour for all corners of a placed
// shape.
void OstrelScatter::DrawShapesShaded(BaseDraw* bd, BaseObject* op, Int32 colorMode, const Vector& defaultColor) const {
  if (!_drawPoints.matrices || _drawPoints.count == 0 || _shapeCaches.empty()) return;
  for (UInt32 i = 0; i < _drawPoints.count; ++i) {
    const ScatterShapeDisplay* display = ShapeDisplayOf(i);
    if (!display || display->polygonObjects.empty()) continue;
    const Vector color = PointColor(i, colorMode, defaultColor);
    const Vector colors[4] = {color, color, color, color};
    for (size_t j = 0; j < display->polygonObjects.size(); ++j) {
      const PolygonObject* object = display->polygonObjects[j];
      if (!object) continue;
      // An object without an entry in normals is drawn with a null normal pointer instead of
      // reading past the list.
      const Vector* normals = j < display->normals.size() ? display->normals[j] : nullptr;
      bd->SetMatrix_Matrix(op, PieceMatrix(_drawPoints.matrices[i], display->shape, display->matrices[j]));
      const Vector* points = object->GetPointR();
      const CPolygon* polygons = object->GetPolygonR();
      for (Int32 k = 0; k < object->GetPolygonCount(); ++k) {
        const CPolygon& q = polygons[k];
        const Vector corners[4] = {points[q.a], points[q.b], points[q.c], points[q.d]};
        // Normals are stored four to a polygon, triangles included, so polygon 3 starts at entry
        // 12. A triangle passes the same four-corner arrays but tells the view to use only three.
        bd->DrawPoly(corners, colors, normals ? normals + 4 * k : nullptr, q.c == q.d ? 3 : 4, 0);
      }
    }
  }
  // Called once after all polygons of all points, and not reached when the early return found
  // nothing to draw.
  bd->EndPolygons();
}
