// The host's primitives, the cube, sphere and plane: generators whose caches are polygon
// objects built when the document is evaluated, with their parameter defaults.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "elements/registry_internal.h"
#include "host_types_internal.h"

namespace {

// Collects polygons with shared points and outward winding.
class MeshBuilder {
public:
  // Returns the index of a point already stored at this position, or stores p. Positions are
  // compared after scaling by 1e6 and rounding, so x = 0.1 and x = 0.1000001 both give 100000 and
  // count as one; the coordinates stored first are kept. This is what joins neighbouring polygons
  // along their edges.
  Int32 Point(const Vector& p) {
    const auto key = std::make_tuple(std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6));
    const auto it = _index.find(key);
    if (it != _index.end()) return it->second;
    const Int32 i = static_cast<Int32>(_points.size());
    _points.push_back(p);
    _index.emplace(key, i);
    return i;
  }
  // A polygon (d == c for triangles) with its UVWs; wound so that its normal points away
  // from the given centre.
  void Polygon(CPolygon poly, UVWStruct uvw, const Vector& centre) {
    const auto at = [&](Int32 i) { return _points[static_cast<size_t>(i)]; };
    // A quad's normal comes from its diagonals, b - d and c - a, so it has a direction even where
    // one edge has shrunk to nothing. Its sign agrees with the triangle formula for the same
    // winding.
    const Vector n = poly.IsTriangle() ? Cross(at(poly.b) - at(poly.a), at(poly.c) - at(poly.a))
                                       : Cross(at(poly.b) - at(poly.d), at(poly.c) - at(poly.a));
    // A triangle has d == c, so c counts twice here and mid is not the exact centroid. It still
    // lies inside the triangle, which is enough for the sign test.
    const Vector mid = (at(poly.a) + at(poly.b) + at(poly.c) + at(poly.d)) * 0.25;
    if (Dot(n, mid - centre) < 0) {
      if (poly.IsTriangle()) {
        // Exchanging b and c reverses a triangle. d has to follow the new c, since d == c is what
        // marks a triangle, and the UVWs are exchanged alike so that each corner keeps its texture
        // position.
        std::swap(poly.b, poly.c);
        poly.d = poly.c;
        std::swap(uvw.b, uvw.c);
        uvw.d = uvw.c;
      } else {
        // Exchanging b and d reverses a quad: a, b, c, d becomes a, d, c, b.
        std::swap(poly.b, poly.d);
        std::swap(uvw.b, uvw.d);
      }
    }
    _polygons.push_back(poly);
    _uvws.push_back(uvw);
  }
  // The cache of `generator`: its name, and a copy of its Phong tag, so that the polygons
  // are smoothed as the primitive says.
  PolygonObject* Build(const BaseObject* generator) const {
    PolygonObject* op = PolygonObject::Alloc(static_cast<Int32>(_points.size()), static_cast<Int32>(_polygons.size()));
    if (!op) return nullptr;
    op->SetName(generator->GetName());
    if (const BaseTag* phong = generator->GetTag(Tphong))
      if (auto* copy = static_cast<BaseTag*>(phong->GetClone())) op->InsertTag(copy);
    for (size_t i = 0; i < _points.size(); ++i) op->GetPointW()[i] = _points[i];
    for (size_t i = 0; i < _polygons.size(); ++i) op->GetPolygonW()[i] = _polygons[i];
    // Without memory for the tag the object is still returned, only without texture coordinates.
    if (UVWTag* uvw = UVWTag::Alloc(static_cast<Int32>(_polygons.size()))) {
      // Polygon() appends to both lists at once, so entry i of the tag belongs to polygon i.
      for (size_t i = 0; i < _uvws.size(); ++i) uvw->SetSlow(static_cast<Int32>(i), _uvws[i]);
      op->InsertTag(uvw);
    }
    return op;
  }

private:
  std::vector<Vector> _points;
  std::vector<CPolygon> _polygons;
  std::vector<UVWStruct> _uvws;
  // Rounded position to index in _points; an entry is added with each new point, so the two must
  // grow together.
  std::map<std::tuple<long long, long long, long long>, Int32> _index;
};

// Raises a segment count to 1: with 0 or less, the loops in Grid would make no pass and the face
// would be missing.
Int32 AtLeast1(Int32 v) { return v < 1 ? 1 : v; }

// The primitives' defaults: a new object's values, and what a container without them reads.
const Vector kCubeLength(200.0);
constexpr Int32 kCubeSegments = 1;
constexpr Float kSphereRadius = 100.0;
constexpr Int32 kSphereSegments = 24;
constexpr Float kPlaneSize = 400.0;
constexpr Int32 kPlaneSegments = 20;

// A grid of quads from origin over u and v with the given segment counts.
void Grid(MeshBuilder& mesh, const Vector& origin, const Vector& u, const Vector& v, Int32 nu, Int32 nv, const Vector& centre) {
  for (Int32 i = 0; i < nu; ++i) {
    for (Int32 j = 0; j < nv; ++j) {
      // Each fraction is computed from its index, not summed up, so a cell ends exactly where the
      // next begins and the last one ends at 1. With nu = 4, i = 1 gives u0 = 0.25 and u1 = 0.5.
      const Float u0 = Float(i) / nu, u1 = Float(i + 1) / nu, v0 = Float(j) / nv, v1 = Float(j + 1) / nv;
      // The corners go round the cell. Polygon() reverses them where they would face the centre,
      // so the choice of u and v sets how the texture lies, not which way the face looks.
      const CPolygon poly(mesh.Point(origin + u * u0 + v * v0), mesh.Point(origin + u * u0 + v * v1),
                          mesh.Point(origin + u * u1 + v * v1), mesh.Point(origin + u * u1 + v * v0));
      const UVWStruct uvw{Vector(u0, v0, 0), Vector(u0, v1, 0), Vector(u1, v1, 0), Vector(u1, v0, 0)};
      mesh.Polygon(poly, uvw, centre);
    }
  }
}

// Builds a box round the object's origin from six grids. They share one MeshBuilder, so the points
// on common edges are merged: with one segment each way, the 24 corners become 8 points under 6
// quads.
class CubeGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<CubeGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    const BaseContainer* bc = op->GetDataInstance();
    const Vector size = bc->GetVector(PRIM_CUBE_LEN, kCubeLength);
    const Int32 sx = AtLeast1(bc->GetInt32(PRIM_CUBE_SUBX, kCubeSegments)),
                sy = AtLeast1(bc->GetInt32(PRIM_CUBE_SUBY, kCubeSegments)),
                sz = AtLeast1(bc->GetInt32(PRIM_CUBE_SUBZ, kCubeSegments));
    const Vector h = size * 0.5;
    const Vector X(size.x, 0, 0), Y(0, size.y, 0), Z(0, 0, size.z);
    MeshBuilder mesh;
    // Each grid starts at a corner of its face and spans two full sides. The segment counts must
    // stand in the order of the vectors (Z, Y with sz, sy); otherwise neighbouring faces would
    // divide their common edge differently and its points would not merge.
    Grid(mesh, Vector(h.x, -h.y, -h.z), Z, Y, sz, sy, Vector());   // +x
    Grid(mesh, Vector(-h.x, -h.y, -h.z), Y, Z, sy, sz, Vector());  // -x
    Grid(mesh, Vector(-h.x, h.y, -h.z), X, Z, sx, sz, Vector());   // +y
    Grid(mesh, Vector(-h.x, -h.y, -h.z), Z, X, sz, sx, Vector());  // -y
    Grid(mesh, Vector(-h.x, -h.y, h.z), Y, X, sy, sx, Vector());   // +z
    Grid(mesh, Vector(-h.x, -h.y, -h.z), X, Y, sx, sy, Vector());  // -z
    return mesh.Build(op);
  }
  // Reads the same setting and fallback as the cache, so bounds and mesh agree; rad is half the
  // size, 100 on each axis for a length of 200.
  void GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const override {
    *mp = Vector();
    *rad = op->GetDataInstance()->GetVector(PRIM_CUBE_LEN, kCubeLength) * 0.5;
  }
};

// Builds a sphere with its poles on the y axis: a fan of triangles at each pole and rows of quads
// between. The default 24 segments give 12 rows of 24 columns, that is 48 triangles and 240 quads
// on 266 points.
class SphereGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<SphereGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    const BaseContainer* bc = op->GetDataInstance();
    const Float r = bc->GetFloat(PRIM_SPHERE_RAD, kSphereRadius);
    const Int32 segments = std::max<Int32>(bc->GetInt32(PRIM_SPHERE_SUB, kSphereSegments), 3);
    // Half as many rows as columns, but at least 2, so that the top and bottom fans are separate
    // rows. 3 segments give 3 / 2 = 1, raised to 2, and the sphere is just the two fans.
    const Int32 rows = segments / 2 < 2 ? 2 : segments / 2, cols = segments;
    auto at = [&](Int32 row, Int32 col) {
      // theta runs from 0 at the top pole to PI at the bottom one. The modulo takes the column
      // after the last back to column 0, so the seam closes on identical points.
      const Float theta = PI * row / rows, phi = 2.0 * PI * (col % cols) / cols;
      return Vector(r * std::sin(theta) * std::sin(phi), r * std::cos(theta), r * std::sin(theta) * std::cos(phi));
    };
    MeshBuilder mesh;
    for (Int32 row = 0; row < rows; ++row) {
      for (Int32 col = 0; col < cols; ++col) {
        // In the last column u1 is 1 although its points are those of column 0. UVWs belong to
        // polygons, not points, so the texture runs on to its edge there.
        const Float u0 = Float(col) / cols, u1 = Float(col + 1) / cols, v0 = Float(row) / rows, v1 = Float(row + 1) / rows;
        // All triangles of the fan share the pole point, but each gives it the u of its own
        // middle: 1/48 for the first of 24 columns.
        if (row == 0) {
          const CPolygon tri(mesh.Point(at(0, 0)), mesh.Point(at(1, col)), mesh.Point(at(1, col + 1)));
          mesh.Polygon(tri, UVWStruct{Vector((u0 + u1) / 2, v0, 0), Vector(u0, v1, 0), Vector(u1, v1, 0), Vector(u1, v1, 0)}, Vector());
        } else if (row == rows - 1) {
          const CPolygon tri(mesh.Point(at(row, col)), mesh.Point(at(rows, 0)), mesh.Point(at(row, col + 1)));
          mesh.Polygon(tri, UVWStruct{Vector(u0, v0, 0), Vector((u0 + u1) / 2, v1, 0), Vector(u1, v0, 0), Vector(u1, v0, 0)}, Vector());
        } else {
          const CPolygon quad(mesh.Point(at(row, col)), mesh.Point(at(row + 1, col)), mesh.Point(at(row + 1, col + 1)), mesh.Point(at(row, col + 1)));
          mesh.Polygon(quad, UVWStruct{Vector(u0, v0, 0), Vector(u0, v1, 0), Vector(u1, v1, 0), Vector(u1, v0, 0)}, Vector());
        }
      }
    }
    return mesh.Build(op);
  }
  void GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const override {
    *mp = Vector();
    *rad = Vector(op->GetDataInstance()->GetFloat(PRIM_SPHERE_RAD, kSphereRadius));
  }
};

// Builds a flat grid in the xz plane round the object's origin; the default 20 by 20 segments give
// 400 quads on 441 points.
class PlaneGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<PlaneGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    const BaseContainer* bc = op->GetDataInstance();
    // The height setting is the extent along z; y stays 0 throughout.
    const Float w = bc->GetFloat(PRIM_PLANE_WIDTH, kPlaneSize), h = bc->GetFloat(PRIM_PLANE_HEIGHT, kPlaneSize);
    const Int32 sw = AtLeast1(bc->GetInt32(PRIM_PLANE_SUBW, kPlaneSegments)),
                sh = AtLeast1(bc->GetInt32(PRIM_PLANE_SUBH, kPlaneSegments));
    MeshBuilder mesh;
    // Facing +y: the reference centre lies below the plane. Seen from above (+z up), a texture
    // stands upright: u runs along +x, v from the +z edge (a picture's top row) to the -z edge.
    Grid(mesh, Vector(-w / 2, 0, h / 2), Vector(w, 0, 0), Vector(0, 0, -h), sw, sh, Vector(0, -1, 0));
    return mesh.Build(op);
  }
  void GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const override {
    *mp = Vector();
    const BaseContainer* bc = op->GetDataInstance();
    *rad = Vector(bc->GetFloat(PRIM_PLANE_WIDTH, kPlaneSize) / 2, 0, bc->GetFloat(PRIM_PLANE_HEIGHT, kPlaneSize) / 2);
  }
};

// Fills in what the three registrations have in common. The caller still has to set the allocator
// and the defaults before registering the result.
PluginRegistration Primitive(Int32 id, const char* name) {
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_OBJECT;
  reg.name = String(name);
  reg.info = OBJECT_GENERATOR;
  return reg;
}

}  // namespace

namespace host_registry {

// Registers each primitive in a scope of its own, as its registration is moved away at the end.
// The defaults written here are the constants the generators fall back to, so changing one also
// changes objects that have no stored value.
void RegisterPrimitiveTypes() {
  {
    auto r = Primitive(Ocube, "Cube");
    r.allocator = &CubeGenerator::Alloc;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetVector(PRIM_CUBE_LEN, kCubeLength);
      bc->SetInt32(PRIM_CUBE_SUBX, kCubeSegments);
      bc->SetInt32(PRIM_CUBE_SUBY, kCubeSegments);
      bc->SetInt32(PRIM_CUBE_SUBZ, kCubeSegments);
      bc->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
    };
    RegisterHostType(std::move(r));
  }
  {
    auto r = Primitive(Osphere, "Sphere");
    r.allocator = &SphereGenerator::Alloc;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetFloat(PRIM_SPHERE_RAD, kSphereRadius);
      bc->SetInt32(PRIM_SPHERE_SUB, kSphereSegments);
      bc->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
    };
    RegisterHostType(std::move(r));
  }
  {
    auto r = Primitive(Oplane, "Plane");
    r.allocator = &PlaneGenerator::Alloc;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetFloat(PRIM_PLANE_WIDTH, kPlaneSize);
      bc->SetFloat(PRIM_PLANE_HEIGHT, kPlaneSize);
      bc->SetInt32(PRIM_PLANE_SUBW, kPlaneSegments);
      bc->SetInt32(PRIM_PLANE_SUBH, kPlaneSegments);
      bc->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
    };
    RegisterHostType(std::move(r));
  }
}

}  // namespace host_registry
