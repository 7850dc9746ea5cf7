/*
 * Builds and releases the corner normals used to draw a shape's polygon objects. BuildNormals
 * first drops the previous blocks, then adds one entry per polygon object, null included, so that
 * both lists share an index. The destructor frees the temporary objects and the normals but only
 * forgets the polygon object pointers.
 */
#include "plugin/scatter/ScatterShapeDisplay.h"

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"

namespace {

// Corner normals of a polygon object as Vectors, four per polygon; null without any.
Vector* CornerNormals(const PolygonObject* object) {
  Vector32* phong = object->CreatePhongNormals();
  if (!phong) return nullptr;
  // CreatePhongNormals yields four normals per polygon, triangles included, so 6 polygons give 24.
  const Int32 corners = 4 * object->GetPolygonCount();
  Vector* out = corners > 0 ? NewMemClear<Vector>(corners) : nullptr;
  for (Int32 i = 0; out && i < corners; ++i) out[i] = Vector(phong[i].x, phong[i].y, phong[i].z);
  DeleteMem(phong);
  return out;
}

}  // namespace

ScatterShapeDisplay::~ScatterShapeDisplay() {
  for (BaseObject*& temporary : temporaries) BaseObject::Free(temporary);
  polygonObjects.clear();
  ReleaseNormals();
}

void ScatterShapeDisplay::ReleaseNormals() {
  for (Vector*& block : normals)
    if (block) DeleteMem(block);
  normals.clear();
}

void ScatterShapeDisplay::BuildNormals() {
  ReleaseNormals();
  for (PolygonObject* object : polygonObjects) {
    if (!object || object->GetTag(Tphong)) {
      normals.push_back(object ? CornerNormals(object) : nullptr);
      continue;
    }
    auto* copy = static_cast<PolygonObject*>(object->GetClone(COPYFLAGS_NONE));
    if (!copy) {
      normals.push_back(nullptr);
      continue;
    }
    if (BaseTag* phong = copy->MakeTag(Tphong)) phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
    normals.push_back(CornerNormals(copy));
    // The normals are a separate block by now, so the copy can go.
    BaseObject* freed = copy;
    BaseObject::Free(freed);
  }
}
