// The host's own element types, registered through the plug-in registry with their
// parameter defaults. The cube, sphere and plane are generators whose caches are polygon
// objects built when the document is evaluated.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include "bitmap_shader_internal.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_particles.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "particle_emission_internal.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_renderdata.h"
#include "elements/registry_internal.h"
#include "host_types_internal.h"

namespace {

// Collects polygons with shared points and outward winding.
class MeshBuilder {
public:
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
    const Vector n = poly.IsTriangle() ? Cross(at(poly.b) - at(poly.a), at(poly.c) - at(poly.a))
                                       : Cross(at(poly.b) - at(poly.d), at(poly.c) - at(poly.a));
    const Vector mid = (at(poly.a) + at(poly.b) + at(poly.c) + at(poly.d)) * 0.25;
    if (Dot(n, mid - centre) < 0) {
      if (poly.IsTriangle()) {
        std::swap(poly.b, poly.c);
        poly.d = poly.c;
        std::swap(uvw.b, uvw.c);
        uvw.d = uvw.c;
      } else {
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
    if (UVWTag* uvw = UVWTag::Alloc(static_cast<Int32>(_polygons.size()))) {
      for (size_t i = 0; i < _uvws.size(); ++i) uvw->SetSlow(static_cast<Int32>(i), _uvws[i]);
      op->InsertTag(uvw);
    }
    return op;
  }

private:
  std::vector<Vector> _points;
  std::vector<CPolygon> _polygons;
  std::vector<UVWStruct> _uvws;
  std::map<std::tuple<long long, long long, long long>, Int32> _index;
};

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
      const Float u0 = Float(i) / nu, u1 = Float(i + 1) / nu, v0 = Float(j) / nv, v1 = Float(j + 1) / nv;
      const CPolygon poly(mesh.Point(origin + u * u0 + v * v0), mesh.Point(origin + u * u0 + v * v1),
                          mesh.Point(origin + u * u1 + v * v1), mesh.Point(origin + u * u1 + v * v0));
      const UVWStruct uvw{Vector(u0, v0, 0), Vector(u0, v1, 0), Vector(u1, v1, 0), Vector(u1, v0, 0)};
      mesh.Polygon(poly, uvw, centre);
    }
  }
}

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
    Grid(mesh, Vector(h.x, -h.y, -h.z), Z, Y, sz, sy, Vector());   // +x
    Grid(mesh, Vector(-h.x, -h.y, -h.z), Y, Z, sy, sz, Vector());  // -x
    Grid(mesh, Vector(-h.x, h.y, -h.z), X, Z, sx, sz, Vector());   // +y
    Grid(mesh, Vector(-h.x, -h.y, -h.z), Z, X, sz, sx, Vector());  // -y
    Grid(mesh, Vector(-h.x, -h.y, h.z), Y, X, sy, sx, Vector());   // +z
    Grid(mesh, Vector(-h.x, -h.y, -h.z), X, Y, sx, sy, Vector());  // -z
    return mesh.Build(op);
  }
  void GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const override {
    *mp = Vector();
    *rad = op->GetDataInstance()->GetVector(PRIM_CUBE_LEN, kCubeLength) * 0.5;
  }
};

class SphereGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<SphereGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    const BaseContainer* bc = op->GetDataInstance();
    const Float r = bc->GetFloat(PRIM_SPHERE_RAD, kSphereRadius);
    const Int32 segments = std::max<Int32>(bc->GetInt32(PRIM_SPHERE_SUB, kSphereSegments), 3);
    const Int32 rows = segments / 2 < 2 ? 2 : segments / 2, cols = segments;
    auto at = [&](Int32 row, Int32 col) {
      const Float theta = PI * row / rows, phi = 2.0 * PI * (col % cols) / cols;
      return Vector(r * std::sin(theta) * std::sin(phi), r * std::cos(theta), r * std::sin(theta) * std::cos(phi));
    };
    MeshBuilder mesh;
    for (Int32 row = 0; row < rows; ++row) {
      for (Int32 col = 0; col < cols; ++col) {
        const Float u0 = Float(col) / cols, u1 = Float(col + 1) / cols, v0 = Float(row) / rows, v1 = Float(row + 1) / rows;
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

class PlaneGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<PlaneGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    const BaseContainer* bc = op->GetDataInstance();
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

PluginRegistration Type(Int32 id, PLUGINTYPE kind, const char* name, Int32 info = 0) {
  PluginRegistration reg;
  reg.id = id;
  reg.type = kind;
  reg.name = String(name);
  reg.info = info;
  return reg;
}

void Add(PluginRegistration reg) { host_registry::RegisterHostType(std::move(reg)); }

// Point objects: polygons and splines.
void RegisterPointObjectTypes() {
  {
    auto r = Type(Opolygon, PLUGINTYPE_OBJECT, "Polygon", OBJECT_POINTOBJECT | OBJECT_POLYGONOBJECT);
    r.elementClass = HostElementClass::PolygonObject;
    r.baseTypes = {Opoint};
    Add(std::move(r));
  }
  {
    auto r = Type(Ospline, PLUGINTYPE_OBJECT, "Spline", OBJECT_POINTOBJECT | OBJECT_ISSPLINE);
    r.elementClass = HostElementClass::SplineObject;
    r.baseTypes = {Opoint};
    r.initDefaults = [](BaseList2D* e) {
      e->GetDataInstance()->SetInt32(SPLINEOBJECT_TYPE, SPLINEOBJECT_TYPE_LINEAR);
      e->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, false);
    };
    Add(std::move(r));
  }
  {
    auto r = Type(Oline, PLUGINTYPE_OBJECT, "Line", OBJECT_POINTOBJECT | OBJECT_ISSPLINE);
    r.elementClass = HostElementClass::SplineObject;
    r.baseTypes = {Opoint};
    Add(std::move(r));
  }
}

// Lights, cameras, the scene's environment, nulls and particles.
void RegisterSceneObjectTypes() {
  {
    auto r = Type(Olight, PLUGINTYPE_OBJECT, "Light");
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetVector(LIGHT_COLOR, Vector(1.0));
      bc->SetFloat(LIGHT_BRIGHTNESS, 1.0);
      bc->SetInt32(LIGHT_TYPE, LIGHT_TYPE_OMNI);
      bc->SetInt32(LIGHT_SHADOWTYPE, 0);
      bc->SetFloat(LIGHT_DETAILS_INNERANGLE, 0.0);
      bc->SetFloat(LIGHT_DETAILS_OUTERANGLE, DegToRad(30.0));
      bc->SetBool(LIGHT_DETAILS_INNERCONE, false);
      bc->SetFloat(LIGHT_DETAILS_ASPECTRATIO, 1.0);
      bc->SetFloat(LIGHT_AREADETAILS_RADIUS, 100.0);
      bc->SetFloat(LIGHT_AREADETAILS_SIZEX, 200.0);
      bc->SetFloat(LIGHT_AREADETAILS_SIZEY, 200.0);
      bc->SetFloat(LIGHT_AREADETAILS_SIZEZ, 200.0);
      bc->SetInt32(LIGHT_AREADETAILS_SHAPE, LIGHT_AREADETAILS_SHAPE_RECTANGLE);
      bc->SetVector(LIGHT_SHADOW_COLOR, Vector(0.0));
      bc->SetFloat(LIGHT_SHADOW_DENSITY, 1.0);
      bc->SetBool(LIGHT_PHOTOMETRIC_DATA, false);
      bc->SetInt32(LIGHT_PHOTOMETRIC_UNITS, 0);
      bc->SetFloat(LIGHT_PHOTOMETRIC_INTENSITY, 1.0);
      bc->SetBool(LIGHT_PHOTOMETRIC_USEINTENSITY, false);
      bc->SetInt32(LIGHT_EXCLUSION_MODE, 0);
    };
    Add(std::move(r));
  }
  {
    auto r = Type(Oselection, PLUGINTYPE_OBJECT, "Selection");
    r.initDefaults = [](BaseList2D* e) {
      e->GetDataInstance()->SetData(SELECTIONOBJECT_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, InExcludeData()));
    };
    Add(std::move(r));
  }
  {
    auto r = Type(Tpolling, PLUGINTYPE_TAG, "Polling");
    Add(std::move(r));
  }
  {
    auto r = Type(Ocamera, PLUGINTYPE_OBJECT, "Camera");
    r.elementClass = HostElementClass::Camera;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetInt32(CAMERA_PROJECTION, Pperspective);
      bc->SetFloat(CAMERA_FOCUS, 36.0);
      bc->SetFloat(CAMERAOBJECT_APERTURE, 36.0);
      bc->SetFloat(CAMERAOBJECT_TARGETDISTANCE, 2000.0);
      bc->SetFloat(CAMERAOBJECT_FILM_OFFSET_X, 0.0);
      bc->SetFloat(CAMERAOBJECT_FILM_OFFSET_Y, 0.0);
      bc->SetFloat(CAMERA_ZOOM, 1.0);
      bc->SetInt32(CAMERAOBJECT_STEREO_MODE, CAMERA_STEREO_MONO);
    };
    Add(std::move(r));
  }
  Add(Type(Ofloor, PLUGINTYPE_OBJECT, "Floor"));
  Add(Type(Osky, PLUGINTYPE_OBJECT, "Sky"));
  Add(Type(Obackground, PLUGINTYPE_OBJECT, "Background"));
  Add(Type(Onull, PLUGINTYPE_OBJECT, "Null"));
  // Thinking Particles geometry: shows the particle group linked under 1001.
  Add(Type(Otpgeometry, PLUGINTYPE_OBJECT, "Particle Geometry"));
  {
    auto r = Type(Oparticle, PLUGINTYPE_OBJECT, "Emitter");
    r.elementClass = HostElementClass::ParticleObject;
    r.initDefaults = [](BaseList2D* e) {
      e->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
      if (auto* emitter = dynamic_cast<ParticleObject*>(e)) host_scene::SetEmitterDefaults(*emitter);
    };
    Add(std::move(r));
  }
  for (const auto& [id, name] : {std::pair{Oparticlegroup, "Particle Group"}, std::pair{Oparticlemultigroup, "Particle Multi-Group"}}) {
    auto r = Type(id, PLUGINTYPE_OBJECT, name);
    r.elementClass = HostElementClass::ParticleGroupObject;
    r.baseTypes = {Opoint};
    Add(std::move(r));
  }
}

// Primitives and the other generators, effectors and hair.
void RegisterGeneratorObjectTypes() {
  {
    auto r = Type(Ocube, PLUGINTYPE_OBJECT, "Cube", OBJECT_GENERATOR);
    r.allocator = &CubeGenerator::Alloc;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetVector(PRIM_CUBE_LEN, kCubeLength);
      bc->SetInt32(PRIM_CUBE_SUBX, kCubeSegments);
      bc->SetInt32(PRIM_CUBE_SUBY, kCubeSegments);
      bc->SetInt32(PRIM_CUBE_SUBZ, kCubeSegments);
      bc->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
    };
    Add(std::move(r));
  }
  {
    auto r = Type(Osphere, PLUGINTYPE_OBJECT, "Sphere", OBJECT_GENERATOR);
    r.allocator = &SphereGenerator::Alloc;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetFloat(PRIM_SPHERE_RAD, kSphereRadius);
      bc->SetInt32(PRIM_SPHERE_SUB, kSphereSegments);
      bc->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
    };
    Add(std::move(r));
  }
  {
    auto r = Type(Oplane, PLUGINTYPE_OBJECT, "Plane", OBJECT_GENERATOR);
    r.allocator = &PlaneGenerator::Alloc;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetFloat(PRIM_PLANE_WIDTH, kPlaneSize);
      bc->SetFloat(PRIM_PLANE_HEIGHT, kPlaneSize);
      bc->SetInt32(PRIM_PLANE_SUBW, kPlaneSegments);
      bc->SetInt32(PRIM_PLANE_SUBH, kPlaneSegments);
      bc->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
    };
    Add(std::move(r));
  }
  host_registry::RegisterGeneratorTypes();
  host_registry::RegisterEffectorTypes();
  host_registry::RegisterHairTypes();
}


// Tags.
void RegisterTagTypes() {
  // Tags. Variable tags store: points a Vector each, polygons a CPolygon, vertex maps a
  // Float32, normals four Vector32 per polygon.
  const auto variable = [](Int32 id, const char* name, Int32 size) {
    auto r = Type(id, PLUGINTYPE_TAG, name);
    r.elementClass = HostElementClass::VariableTag;
    r.elementSize = size;
    Add(std::move(r));
  };
  variable(Tpoint, "Point", static_cast<Int32>(sizeof(Vector)));
  variable(Tparticle, "Particle", static_cast<Int32>(sizeof(UInt32)));
  variable(Tpolygon, "Polygon", static_cast<Int32>(sizeof(CPolygon)));
  variable(Tvertexmap, "Vertex Map", static_cast<Int32>(sizeof(Float32)));
  variable(Tnormal, "Normal", static_cast<Int32>(4 * sizeof(Vector32)));
  variable(Tsegment, "Segment", static_cast<Int32>(sizeof(Segment)));
  {
    auto r = Type(Tvertexcolor, PLUGINTYPE_TAG, "Vertex Color");
    r.elementClass = HostElementClass::VertexColorTag;
    Add(std::move(r));
  }
  {
    auto r = Type(Tsdsweight, PLUGINTYPE_TAG, "Subdivision Weight");
    r.elementClass = HostElementClass::SubdivisionWeightTag;
    Add(std::move(r));
  }
  {
    auto r = Type(Tsticktexture, PLUGINTYPE_TAG, "Stick Texture");
    r.elementClass = HostElementClass::StickTextureTag;
    r.initDefaults = [](BaseList2D* e) { e->GetDataInstance()->SetBool(STICKTEXTURETAG_ACTIVE, true); };
    Add(std::move(r));
  }
  {
    auto r = Type(Tuvw, PLUGINTYPE_TAG, "UVW");
    r.elementClass = HostElementClass::UVWTag;
    Add(std::move(r));
  }
  {
    auto r = Type(Tphong, PLUGINTYPE_TAG, "Phong");
    r.initDefaults = [](BaseList2D* e) {
      e->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
      e->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, DegToRad(80.0));
    };
    Add(std::move(r));
  }
  Add(Type(Tdisplay, PLUGINTYPE_TAG, "Display"));
  Add(Type(Tcompositing, PLUGINTYPE_TAG, "Compositing"));
  Add(Type(Tuserdata, PLUGINTYPE_TAG, "User Data"));
  for (const auto& [id, name] : {std::pair{Tpolygonselection, "Polygon Selection"}, std::pair{Tpointselection, "Point Selection"}, std::pair{Tedgeselection, "Edge Selection"}}) {
    auto r = Type(id, PLUGINTYPE_TAG, name);
    r.elementClass = HostElementClass::SelectionTag;
    Add(std::move(r));
  }
  {
    auto r = Type(Ttexture, PLUGINTYPE_TAG, "Texture");
    r.elementClass = HostElementClass::TextureTag;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW);
      bc->SetBool(TEXTURETAG_TILE, true);
      bc->SetFloat(TEXTURETAG_OFFSETX, 0.0);
      bc->SetFloat(TEXTURETAG_OFFSETY, 0.0);
      bc->SetFloat(TEXTURETAG_LENGTHX, 1.0);
      bc->SetFloat(TEXTURETAG_LENGTHY, 1.0);
      bc->SetInt32(TEXTURETAG_SIDE, 0);
      bc->SetFloat(TEXTURETAG_TILESX, 1.0);
      bc->SetFloat(TEXTURETAG_TILESY, 1.0);
      bc->SetString(TEXTURETAG_RESTRICTION, String());
    };
    Add(std::move(r));
  }
}

// Materials and shaders.
void RegisterMaterialTypes() {
  {
    auto r = Type(Mmaterial, PLUGINTYPE_MATERIAL, "Material");
    r.elementClass = HostElementClass::StandardMaterial;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetBool(MATERIAL_USE_COLOR, true);
      bc->SetVector(MATERIAL_COLOR_COLOR, Vector(0.8));
      bc->SetFloat(MATERIAL_COLOR_BRIGHTNESS, 1.0);
      e->SetName(String("Mat"));
    };
    r.description = String("Mmaterial");
    Add(std::move(r));
  }
  {
    auto r = Type(Xbitmap, PLUGINTYPE_SHADER, "Bitmap");
    r.allocator = host_scene::BitmapShaderAllocator();
    r.initDefaults = [](BaseList2D* e) { e->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename()); };
    Add(std::move(r));
  }
  {
    auto r = Type(Xnoise, PLUGINTYPE_SHADER, "Noise");
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetFloat(SLA_NOISE_GLOBAL_SCALE, 1.0);
      bc->SetFloat(SLA_NOISE_OCTAVES, 5.0);
      bc->SetVector(SLA_NOISE_COLOR1, Vector(1.0));
      bc->SetVector(SLA_NOISE_COLOR2, Vector(0.0));
      bc->SetInt32(SLA_NOISE_SEED, 665);
      bc->SetInt32(SLA_NOISE_NOISE, SLA_NOISE_NOISE_FIRST);
      bc->SetInt32(SLA_NOISE_SPACE, SLA_NOISE_SPACE_FIRST);
      bc->SetVector(SLA_NOISE_RELATIVE_SCALE, Vector(1.0));
      bc->SetFloat(SLA_NOISE_ANIMATION_SPEED, 0.0);
      bc->SetFloat(SLA_NOISE_LOOP_PERIOD, 0.0);
      bc->SetVector(SLA_NOISE_MOVEMENT, Vector(0.0));
      bc->SetFloat(SLA_NOISE_SPEED, 0.0);
      bc->SetBool(SLA_NOISE_ABSOLUTE, false);
      bc->SetFloat(SLA_NOISE_CYCLES, 0.0);
      bc->SetFloat(SLA_NOISE_LOW_CLIP, 0.0);
      bc->SetFloat(SLA_NOISE_HIGH_CLIP, 1.0);
      bc->SetFloat(SLA_NOISE_BRIGHTNESS, 0.0);
      bc->SetFloat(SLA_NOISE_CONTRAST, 0.0);
      bc->SetBool(SLA_NOISE_COMPATIBILITY, false);
    };
    r.description = String("Xnoise");
    Add(std::move(r));
  }
  {
    auto r = Type(Xvertexmap, PLUGINTYPE_SHADER, "Vertex Map");
    r.description = String("Xvertexmap");
    Add(std::move(r));
  }
  {
    // Stands in for the shader of the same name; WRAPPER_WRAPPEDTYPE names that shader's type.
    auto r = Type(Xwrapper, PLUGINTYPE_SHADER, "Wrapper");
    r.initDefaults = [](BaseList2D* e) { e->GetDataInstance()->SetInt32(WRAPPER_WRAPPEDTYPE, 0); };
    Add(std::move(r));
  }
}

// Render settings and their multi-passes.
void RegisterRenderSettingTypes() {
  {
    auto r = Type(Rbase, PLUGINTYPE_HOSTELEMENT, "Render Settings");
    r.elementClass = HostElementClass::RenderData;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetFloat(RDATA_XRES, 800.0);
      bc->SetFloat(RDATA_YRES, 600.0);
      bc->SetInt32(RDATA_FRAMESEQUENCE, 0);
      bc->SetTime(RDATA_FRAMEFROM, BaseTime());
      bc->SetTime(RDATA_FRAMETO, BaseTime());
      bc->SetInt32(RDATA_FRAMESTEP, 1);
      bc->SetInt32(RDATA_RENDERENGINE, 0);
      bc->SetFloat(RDATA_PIXELASPECT, 1.0);
      bc->SetBool(RDATA_STEREO, false);
      bc->SetBool(RDATA_RENDERACTIVEOBJECTS, false);
      bc->SetData(RDATA_OUTPUT_PROFILE, GeData(CUSTOMDATATYPE_COLORPROFILE, ColorProfileData()));
    };
    r.description = String("Rbase");
    Add(std::move(r));
  }
  {
    auto r = Type(VPstereo, PLUGINTYPE_VIDEOPOST, "Stereoscopic");
    Add(std::move(r));
  }
  {
    auto r = Type(Zmultipass, PLUGINTYPE_HOSTELEMENT, "Multi-Pass");
    r.elementClass = HostElementClass::MultipassObject;
    Add(std::move(r));
  }
}

}  // namespace

namespace host_registry {

void RegisterHostTypes() {
  RegisterHostCustomDataTypes();
  RegisterHostSceneHookTypes();
  RegisterHostScriptTypes();
  RegisterVolumeTypes();
  RegisterPointObjectTypes();
  RegisterSceneObjectTypes();
  RegisterGeneratorObjectTypes();
  RegisterTagTypes();
  RegisterMaterialTypes();
  RegisterRenderSettingTypes();
  RegisterSubstanceTypes();
}

}  // namespace host_registry
