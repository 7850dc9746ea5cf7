/*
 * Turns a polygon object into flat vertex, normal and index arrays, and allocates and frees the
 * arrays of drawing batches. Two corner walks, one for triangles and one for edges, fix the output
 * order, so arrays filled through the same walk match entry by entry. The triangulate flag selects
 * which count, position, normal and index methods answer the face calls. Corner normals come from
 * one source with four slots per polygon, which the triangle and point normals read and then free.
 */
#include "plugin/viewport/OstrelViewportDisplay.h"

namespace {

Vector32 Narrow(const Vector& v) {
  return Vector32(static_cast<Float32>(v.x), static_cast<Float32>(v.y), static_cast<Float32>(v.z));
}

// The host marks a triangle by repeating c in d, so its fourth slot is not a corner of its own.
Int32 Corners(const CPolygon& polygon) { return polygon.IsTriangle() ? 3 : 4; }

// Calls visit(point index) for the corners of each face in triangle order: a, b, c, and for
// a quadrangle then a, c, d.
template <class Visit>
void ForTriangleCorners(const PolygonObject& object, Visit visit) {
  const CPolygon* polygons = object.GetPolygonR();
  for (Int32 i = 0; i < object.GetPolygonCount(); ++i) {
    const CPolygon& p = polygons[i];
    // visit gets the polygon, the corner's slot (0 to 3) and the point; the slot finds the
    // corner's normal in an array of four per polygon.
    visit(i, 0, p.a);
    visit(i, 1, p.b);
    visit(i, 2, p.c);
    if (p.IsTriangle()) continue;
    visit(i, 0, p.a);
    visit(i, 2, p.c);
    visit(i, 3, p.d);
  }
}

// Calls visit with the two end points of each side in turn. An edge shared by two polygons is
// visited once for each.
template <class Visit>
void ForEdgeCorners(const PolygonObject& object, Visit visit) {
  const CPolygon* polygons = object.GetPolygonR();
  for (Int32 i = 0; i < object.GetPolygonCount(); ++i) {
    const CPolygon& p = polygons[i];
    const Int32 corners = Corners(p);
    for (Int32 k = 0; k < corners; ++k) {
      visit(p[k]);
      // The modulo closes the outline: in a quadrangle k = 3 gives (3 + 1) % 4 = 0, the side d to
      // a.
      visit(p[(k + 1) % corners]);
    }
  }
}

}  // namespace

Int32 ViewportMeshData::PolygonCount() const { return polygonObject_ ? polygonObject_->GetPolygonCount() : 0; }

// Without an object PolygonCount is 0, so the loop never reaches the null pointer.
Int32 ViewportMeshData::TriangleCount() const {
  Int32 count = 0;
  for (Int32 i = 0; i < PolygonCount(); ++i) count += polygonObject_->GetPolygonR()[i].IsTriangle() ? 1 : 2;
  return count;
}

Int32 ViewportMeshData::GetPointCount() const { return polygonObject_ ? polygonObject_->GetPointCount() : 0; }

Vector32* ViewportMeshData::GetPoints() const {
  if (!polygonObject_) return nullptr;
  Vector32* points = NewMemClear<Vector32>(GetPointCount());
  // A failed allocation also gives null, so a count above zero does not promise an array.
  if (!points) return nullptr;
  for (Int32 i = 0; i < GetPointCount(); ++i) points[i] = Narrow(polygonObject_->GetPointR()[i]);
  return points;
}

Int32 ViewportMeshData::GetCornerCount() const {
  Int32 count = 0;
  for (Int32 i = 0; i < PolygonCount(); ++i) count += Corners(polygonObject_->GetPolygonR()[i]);
  return count;
}

// A closed outline has as many sides as corners, two vertices each: a triangle and a quadrangle
// have 7 corners, so 14 vertices. The edge arrays are sized by this and must match what
// ForEdgeCorners visits.
Int32 ViewportMeshData::GetEdgeVertexCount() const { return 2 * GetCornerCount(); }

Vector32* ViewportMeshData::GetEdgePositions() const {
  if (!polygonObject_) return nullptr;
  Vector32* out = NewMemClear<Vector32>(GetEdgeVertexCount());
  if (!out) return nullptr;
  Int32 n = 0;
  const Vector* points = polygonObject_->GetPointR();
  ForEdgeCorners(*polygonObject_, [&](Int32 point) { out[n++] = Narrow(points[point]); });
  return out;
}

Int32* ViewportMeshData::GetEdgeIndices() const {
  if (!polygonObject_) return nullptr;
  Int32* out = NewMemClear<Int32>(GetEdgeVertexCount());
  if (!out) return nullptr;
  Int32 n = 0;
  ForEdgeCorners(*polygonObject_, [&](Int32 point) { out[n++] = point; });
  return out;
}

Int32 ViewportMeshData::GetFaceCount() const { return triangulate_ ? TriangleCount() : PolygonCount(); }

// Must equal the length of the face arrays. A triangle and a quadrangle give 3 × 3 = 9 vertices
// when triangulated, else 4 × 2 = 8, as a triangle still fills four slots.
Int32 ViewportMeshData::GetFaceVertexCount() const { return triangulate_ ? 3 * GetFaceCount() : 4 * PolygonCount(); }

Vector32* ViewportMeshData::GetFacePositions() const {
  return triangulate_ ? GetTrianglePositions() : GetQuadPositions();
}

Vector32* ViewportMeshData::GetFaceNormals() const { return triangulate_ ? GetTriangleNormals() : GetPhongNormals(); }

Int32* ViewportMeshData::GetFaceIndices() const { return triangulate_ ? GetTriangleIndices() : GetPolygonIndices(); }

// Polygon i starts at 4 * i; a triangle's fourth vertex repeats its third.
Vector32* ViewportMeshData::GetQuadPositions() const {
  if (!polygonObject_) return nullptr;
  Vector32* out = NewMemClear<Vector32>(4 * PolygonCount());
  if (!out) return nullptr;
  const Vector* points = polygonObject_->GetPointR();
  for (Int32 i = 0; i < PolygonCount(); ++i)
    for (Int32 k = 0; k < 4; ++k) out[4 * i + k] = Narrow(points[polygonObject_->GetPolygonR()[i][k]]);
  return out;
}

Int32* ViewportMeshData::GetPolygonIndices() const {
  if (!polygonObject_) return nullptr;
  Int32* out = NewMemClear<Int32>(4 * PolygonCount());
  if (!out) return nullptr;
  for (Int32 i = 0; i < PolygonCount(); ++i)
    for (Int32 k = 0; k < 4; ++k) out[4 * i + k] = polygonObject_->GetPolygonR()[i][k];
  return out;
}

Vector32* ViewportMeshData::GetTrianglePositions() const {
  if (!polygonObject_) return nullptr;
  Vector32* out = NewMemClear<Vector32>(3 * TriangleCount());
  if (!out) return nullptr;
  Int32 n = 0;
  const Vector* points = polygonObject_->GetPointR();
  // n ends at 3 * TriangleCount() because that count and the walk split polygons alike; changing
  // one alone would overrun the block or leave zeros.
  ForTriangleCorners(*polygonObject_, [&](Int32, Int32, Int32 point) { out[n++] = Narrow(points[point]); });
  return out;
}

Int32* ViewportMeshData::GetTriangleIndices() const {
  if (!polygonObject_) return nullptr;
  Int32* out = NewMemClear<Int32>(3 * TriangleCount());
  if (!out) return nullptr;
  Int32 n = 0;
  ForTriangleCorners(*polygonObject_, [&](Int32, Int32, Int32 point) { out[n++] = point; });
  return out;
}

// An existing Phong tag is used with its own settings. The returned array belongs to the caller on
// both paths, while the temporary clone is freed on return.
Vector32* ViewportMeshData::GetPhongNormals() const {
  if (!polygonObject_) return nullptr;
  if (polygonObject_->GetTag(Tphong)) return polygonObject_->CreatePhongNormals();
  struct CloneDeleter {
    void operator()(BaseObject* object) const { BaseObject::Free(object); }
  };
  std::unique_ptr<BaseObject, CloneDeleter> clone(static_cast<BaseObject*>(polygonObject_->GetClone(0, nullptr)));
  // Checked before the cast to PolygonObject below.
  if (!clone || !clone->IsInstanceOf(Opolygon)) return nullptr;
  if (BaseTag* phong = clone->MakeTag(Tphong)) {
    phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
    phong->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, 0.0);
  }
  return static_cast<PolygonObject*>(clone.get())->CreatePhongNormals();
}

Vector32* ViewportMeshData::GetTriangleNormals() const {
  Vector32* phong = GetPhongNormals();
  if (!phong) return nullptr;
  Vector32* out = NewMemClear<Vector32>(3 * TriangleCount());
  if (out) {
    Int32 n = 0;
    // Corner 3 of polygon 2 is read from 4 * 2 + 3 = 11. A triangle's fourth slot is skipped,
    // which keeps the normals in step with GetTrianglePositions.
    ForTriangleCorners(*polygonObject_, [&](Int32 polygon, Int32 corner, Int32) { out[n++] = phong[4 * polygon + corner]; });
  }
  DeleteMem(phong);
  return out;
}

// Sums the corner normals at each point, then divides by their number. Normals (1, 0, 0) and (0,
// 0, 1) give (0.5, 0, 0.5), shorter than unit length.
Vector32* ViewportMeshData::GetPointNormals() const {
  Vector32* phong = GetPhongNormals();
  if (!phong) return nullptr;
  const Int32 pointCount = GetPointCount();
  Vector32* sums = NewMemClear<Vector32>(pointCount);
  std::vector<Int32> counts(static_cast<size_t>(pointCount), 0);
  if (sums) {
    for (Int32 i = 0; i < PolygonCount(); ++i) {
      const CPolygon& p = polygonObject_->GetPolygonR()[i];
      // Stops at the real corners; a triangle's repeated slot would count its third point twice.
      for (Int32 k = 0; k < Corners(p); ++k) {
        sums[p[k]] += phong[4 * i + k];
        ++counts[static_cast<size_t>(p[k])];
      }
    }
    // A point in no polygon keeps its zero normal, without a division by zero; a single normal is
    // already its own mean.
    for (Int32 i = 0; i < pointCount; ++i)
      if (counts[static_cast<size_t>(i)] > 1) sums[i] = sums[i] / static_cast<Float32>(counts[static_cast<size_t>(i)]);
  }
  DeleteMem(phong);
  return sums;
}

// Set vertexCount and indexCount first, as they size the blocks. A failed allocation is not
// reported, it only leaves that pointer null.
void ViewportDisplayData::Allocate(bool withNormals, bool withColors) {
  FreeArrays();  // a second allocation replaces the first, which would otherwise leak
  if (vertexCount > 0) {
    positions = NewMemClear<Vector32>(vertexCount);
    if (withNormals) normals = NewMemClear<Vector32>(vertexCount);
    if (withColors) colors = NewMemClear<Vector32>(vertexCount);
  }
  if (indexCount > 0) indices = NewMemClear<UInt32>(indexCount);
}

// DeleteMem also nulls the pointer, so a repeated call, such as the destructor's, finds nothing to
// free. The counts stay, and Allocate relies on that: it calls this before reading them.
void ViewportDisplayData::FreeArrays() {
  if (positions) DeleteMem(positions);
  if (normals) DeleteMem(normals);
  if (colors) DeleteMem(colors);
  if (indices) DeleteMem(indices);
}
