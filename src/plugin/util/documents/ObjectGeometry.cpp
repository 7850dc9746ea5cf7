/*
 * Computes scale, rotation, area, bounds and selected points of host objects, and resolves links
 * to vertex tags. Area and selection code read the polygon arrays directly, treating a polygon
 * whose c and d are equal as a triangle. Bounds are accumulated in the box across calls, so
 * several objects can be added to one box. Tag resolution accepts either a direct link or a
 * wrapper, which is matched by name on the given object.
 */
#include "plugin/util/documents/ObjectGeometry.h"

#include <cmath>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/maths/MathUtils.h"

namespace {

// Corners of a box are kept in single precision, as the host's own boxes are.
Vector Narrowed(const Vector& v) {
  return Vector(static_cast<Float32>(v.x), static_cast<Float32>(v.y), static_cast<Float32>(v.z));
}

void GrowBox(BoundingBox& box, const Vector& point) {
  // The first point sets both corners, so whatever an empty box held in min and max has no
  // influence.
  if (!box.content) {
    box.min = box.max = point;
    box.content = true;
  }
  for (int c = 0; c < 3; ++c) {
    if (point[c] < box.min[c]) box.min[c] = point[c];
    if (point[c] > box.max[c]) box.max[c] = point[c];
  }
}

void AddPolygonPoints(const CPolygon& polygon, std::set<Int32>& indices) {
  indices.insert(polygon.a);
  indices.insert(polygon.b);
  indices.insert(polygon.c);
  // A triangle repeats c as d, so d adds a point only for a quad.
  if (polygon.d != polygon.c) indices.insert(polygon.d);
}

void AddEdgePoints(const CPolygon& polygon, Int32 edge, std::set<Int32>& indices) {
  static constexpr int kCorners[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  indices.insert(polygon[kCorners[edge][0]]);
  indices.insert(polygon[kCorners[edge][1]]);
}

}  // namespace

// The lengths of the global matrix axes are the scale, including that of the parents. Lengths are
// not negative, so mirroring does not show.
Vector GetObjectScale(const BaseObject* object) {
  if (!object) return Vector();
  const Matrix m = object->GetMg();
  return Vector(m.v1.GetLength(), m.v2.GetLength(), m.v3.GetLength());
}

// Loads the object's global matrix into a helper, resets its scale, switches it to the wanted
// rotation order and reads the angles back. A caller's work object is overwritten and stays the
// caller's; without one, a temporary null object is allocated and freed here. If that allocation
// fails, the result is zero.
Vector& GetGlobalRotation(Vector& out, const BaseObject* object, Int32 rotationOrder, BaseObject* work) {
  if (!object) return out = Vector();
  BaseObject* helper = work ? work : BaseObject::Alloc(Onull);
  if (!helper) return out = Vector();
  helper->SetMg(object->GetMg());
  helper->SetRotationOrder(object->GetRotationOrder());
  helper->SetRelScale(Vector(1.0, 1.0, 1.0));
  helper->SetRotationOrder(static_cast<ROTATIONORDER>(rotationOrder));
  out = helper->GetRelRot();
  if (!work) BaseObject::Free(helper);
  return out;
}

// Splits a quad along the a-c diagonal and sums two triangles. Points are scaled before measuring,
// so area grows with the square of s: a unit square with s = 2 gives 2 + 2 = 4. Indices are not
// checked here, so the caller must do that, as PolygonObjectArea does.
Float PolygonArea(const Vector* points, const CPolygon& polygon, Float s) {
  if (!points) return 0.0;
  Float area = TriangleArea(points[polygon.a] * s, points[polygon.b] * s, points[polygon.c] * s);
  if (polygon.c != polygon.d) area += TriangleArea(points[polygon.a] * s, points[polygon.c] * s, points[polygon.d] * s);
  return area;
}

// Points are used as stored, without the object's matrix, so s is the only scaling applied.
Float PolygonObjectArea(const PolygonObject* object, Float s) {
  if (!object) return 0.0;
  const Vector* points = object->GetPointR();
  const CPolygon* polygons = object->GetPolygonR();
  const Int32 pointCount = object->GetPointCount();
  Float area = 0.0;
  for (Int32 i = 0; i < object->GetPolygonCount(); ++i) {
    const CPolygon& p = polygons[i];
    // A polygon that names a point the object does not have contributes nothing.
    const bool valid = p.a >= 0 && p.b >= 0 && p.c >= 0 && p.d >= 0 && p.a < pointCount && p.b < pointCount &&
                       p.c < pointCount && p.d < pointCount;
    if (valid) area += PolygonArea(points, p, s);
  }
  return area;
}

void SelectionToPointIndices(const PolygonObject* object, const SelectionTag* tag, std::set<Int32>& indices) {
  if (!object || !tag) return;
  const BaseSelect* selection = tag->GetBaseSelect();
  const Int32 polygonCount = object->GetPolygonCount();
  const CPolygon* polygons = object->GetPolygonR();
  const Int32 type = tag->GetType();
  for (Int32 segment = 0; segment < selection->GetSegments(); ++segment) {
    Int32 first = 0, last = -1;
    if (!selection->GetRange(segment, 2147483647, &first, &last)) break;
    // The range includes last, and the 64-bit counter lets the loop end even when last is the
    // largest Int32, where a 32-bit counter would overflow.
    for (Int64 e = first; e <= last; ++e) {
      const Int32 index = static_cast<Int32>(e);
      if (type == Tpointselection) {
        indices.insert(index);
      } else if (type == Tpolygonselection) {
        if (index >= 0 && index < polygonCount) AddPolygonPoints(polygons[index], indices);
      } else if (type == Tedgeselection) {
        // Edges are numbered four per polygon: index 14 is polygon 3, edge 2, which joins corners
        // c and d.
        if (index >= 0 && index / 4 < polygonCount) AddEdgePoints(polygons[index / 4], index % 4, indices);
      }
    }
  }
}

void BoundingBox::AddObject(const BaseObject* object, bool recursive, const Matrix* matrix) {
  if (!object) return;
  // A deformed object is measured by its deform cache, so the box follows the shape after
  // deformation.
  const BaseObject* extents = object->GetDeformCache() ? object->GetDeformCache() : object;
  const Vector radius = extents->GetRad();
  const Vector centre = extents->GetMp();
  if (radius == Vector(0, 0, 0)) return;
  const Matrix transform = matrix ? *matrix : object->GetMg();
  for (int corner = 0; corner < 8; ++corner) {
    // Three bits of corner choose the signs: corner 5 (binary 101) is +x, -y, +z. All eight
    // corners are transformed because rotation can make any of them an extreme.
    const Vector offset((corner & 1) ? radius.x : -radius.x, (corner & 2) ? radius.y : -radius.y,
                        (corner & 4) ? radius.z : -radius.z);
    GrowBox(*this, Narrowed(transform * (centre + offset)));
  }
  if (!recursive) return;
  for (const BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    // A caller's matrix replaces the global one, so it must be carried down by combining it with
    // each child's local matrix. Without one, children use their own global matrices.
    if (matrix) {
      Matrix childMatrix;
      MultiplyMatrices(childMatrix, *matrix, child->GetMl());
      AddObject(child, true, &childMatrix);
    } else {
      AddObject(child, true, nullptr);
    }
  }
}

// A direct link is returned as it is, without checking that the tag sits on the object. A wrapper
// must declare a vertex map as its wrapped type and then gives the object's first vertex map of
// the same name.
BaseTag* ResolveVertexMapTag(BaseList2D* linked, const PolygonObject* object) {
  if (!linked) return nullptr;
  if (linked->GetType() == Tvertexmap) return static_cast<BaseTag*>(linked);
  if (linked->GetType() != Xwrapper || !object ||
      linked->GetDataInstance()->GetInt32(WRAPPER_WRAPPEDTYPE) != Tvertexmap)
    return nullptr;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
    if (tag->GetType() == Tvertexmap && tag->GetName() == linked->GetName()) return tag;
  return nullptr;
}

namespace {

// When several tags share type and name, the first in tag order wins. Names are compared as UTF-8
// bytes, so case matters.
BaseTag* FindTagByName(Int32 type, const std::string& name, const BaseObject* object) {
  if (!object) return nullptr;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
    if (tag->GetType() == type && StringToUtf8(tag->GetName()) == name) return tag;
  return nullptr;
}

}  // namespace

BaseTag* ResolveVertexColorTag(BaseList2D* linked, const BaseObject* object) {
  if (!linked) return nullptr;
  if (linked->GetType() == Tvertexcolor) return static_cast<BaseTag*>(linked);
  if (linked->GetType() != Xwrapper) return nullptr;
  // Here object may be null, in which case a wrapper resolves to nothing.
  return FindTagByName(Tvertexcolor, StringToUtf8(linked->GetName()), object);
}

BaseTag* FindVertexMapTagByName(const std::string& name, const BaseObject* object) {
  return FindTagByName(Tvertexmap, name, object);
}

BaseTag* FindVertexColorTagByName(const std::string& name, const BaseObject* object) {
  return FindTagByName(Tvertexcolor, name, object);
}
