// Geometry read from host objects: scale and rotation of their global matrices, polygon
// areas, selected points and bounding boxes.
#pragma once
#include <set>
#include <string>
#include "c4d_math.h"

class BaseObject;
class PolygonObject;
class BaseList2D;
class BaseTag;
class SelectionTag;
struct CPolygon;

// Lengths of the axes of the object's global matrix.
Vector GetObjectScale(const BaseObject* object);
// The rotation angles of the object's global matrix in the given rotation order, with the
// scale removed. A work object (a null object) may be passed to save an allocation; it keeps
// the object's matrix afterwards.
Vector& GetGlobalRotation(Vector& out, const BaseObject* object, Int32 rotationOrder, BaseObject* work = nullptr);

// Area of a polygon (one or two triangles) with its points scaled by s.
Float PolygonArea(const Vector* points, const CPolygon& polygon, Float s);
// Total area of all polygons of the object with its points scaled by s.
Float PolygonObjectArea(const PolygonObject* object, Float s);
// Adds the point indices selected by a point, polygon or edge selection tag to indices.
void SelectionToPointIndices(const PolygonObject* object, const SelectionTag* tag, std::set<Int32>& indices);

// The vertex map tag a link names for a polygon object: the linked tag itself when it is a
// vertex map, for a tag wrapper (Xwrapper) standing in for a vertex map the object's vertex
// map of the same name; else null.
BaseTag* ResolveVertexMapTag(BaseList2D* linked, const PolygonObject* object);
// The same for vertex-colour tags (431000045).
BaseTag* ResolveVertexColorTag(BaseList2D* linked, const BaseObject* object);
// The object's first vertex-map (5682) or vertex-colour (431000045) tag of that name; null
// when none.
BaseTag* FindVertexMapTagByName(const std::string& name, const BaseObject* object);
BaseTag* FindVertexColorTagByName(const std::string& name, const BaseObject* object);

// An axis-aligned box that grows by objects.
struct BoundingBox {
  Vector min;
  Vector max;
  bool content = false;

  // Grows the box by the object's transformed extents (and its children's when recursive).
  // Without a matrix the object's global matrix is used.
  void AddObject(const BaseObject* object, bool recursive, const Matrix* matrix = nullptr);
};
