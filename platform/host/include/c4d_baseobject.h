// Objects of a document: BaseObject, point and polygon objects.
#pragma once
#pragma GCC visibility push(default)
#include <atomic>
#include <memory>
#include <vector>
#include "c4d_baselist.h"
#include "c4d_math.h"

class BaseDraw;
class BaseTag;
class PhongNormalsCache;
class BaseThread;
class RenderData;

// What the host hands to a generator's GetVirtualObjects: the document being evaluated.
class HierarchyHelp {
public:
  explicit HierarchyHelp(BaseDocument* doc = nullptr) : _doc(doc) {}
  BaseDocument* GetDocument() const { return _doc; }

private:
  BaseDocument* _doc;
};

// Object info flags (registered with the object type).
enum : Int32 {
  OBJECT_MODIFIER = 1,
  OBJECT_HIERARCHYMODIFIER = 2,
  OBJECT_GENERATOR = 4,
  OBJECT_INPUT = 8,
  OBJECT_PARTICLEMODIFIER = 32,
  OBJECT_NOCACHESUB = 64,
  OBJECT_ISSPLINE = 128,
  OBJECT_POINTOBJECT = 1024,
  OBJECT_POLYGONOBJECT = 2048,
};

// Render and editor visibility modes.
enum MODE : Int32 { MODE_ON = 0, MODE_OFF = 1, MODE_UNDEF = 2 };

// Rotation orders.
enum ROTATIONORDER : Int32 { ROTATIONORDER_YXZGLOBAL = 5, ROTATIONORDER_DEFAULT = 5 };

// Parameter: the enabled switch of generators and deformers.
enum : Int32 { ID_BASEOBJECT_GENERATOR_FLAG = 906 };
// Parameters: the object's display colour and its mode (0 off, 1 automatic, 2 on, 3 layer).
enum : Int32 { ID_BASEOBJECT_USECOLOR = 907, ID_BASEOBJECT_COLOR = 908 };
enum : Int32 { ID_BASEOBJECT_USECOLOR_OFF = 0, ID_BASEOBJECT_USECOLOR_AUTOMATIC = 1, ID_BASEOBJECT_USECOLOR_ALWAYS = 2 };

// The object's colour settings as GetColorProperties reports them.
struct ObjectColorProperties {
  Int32 usecolor = ID_BASEOBJECT_USECOLOR_OFF;
  Vector color{0.8, 0.8, 0.8};
  Bool xray = false;
};

class BaseObject : public BaseList2D {
public:
  static BaseObject* Alloc(Int32 type);
  static void Free(BaseObject*& object);

  BaseObject* GetNext() const { return static_cast<BaseObject*>(_next); }
  BaseObject* GetPred() const { return static_cast<BaseObject*>(_prev); }
  BaseObject* GetUp() const { return static_cast<BaseObject*>(_up); }
  BaseObject* GetDown() const { return static_cast<BaseObject*>(_down); }
  BaseObject* GetDownLast() const { return static_cast<BaseObject*>(GeListNode::GetDownLast()); }

  // Registered info flags of the type (OBJECT_GENERATOR, OBJECT_INPUT, ...).
  Int32 GetInfo() const;

  // Matrices: local (relative to the parent) and global.
  Matrix GetMl() const;
  void SetMl(const Matrix& m);
  Matrix GetMg() const;
  void SetMg(const Matrix& m);
  // The global matrix of the parent (identity at the top).
  Matrix GetUpMg() const;
  Vector GetRelPos() const { return _pos; }
  Vector GetRelRot() const { return _rot; }
  Vector GetRelScale() const { return _scale; }
  void SetRelPos(const Vector& v);
  void SetRelRot(const Vector& v);
  void SetRelScale(const Vector& v);
  ROTATIONORDER GetRotationOrder() const { return _rotationOrder; }
  void SetRotationOrder(ROTATIONORDER order) { _rotationOrder = order; }

  void GetColorProperties(ObjectColorProperties* properties) const;
  MODE GetRenderMode() const { return _renderMode; }
  void SetRenderMode(MODE mode);
  MODE GetEditorMode() const { return _editorMode; }
  void SetEditorMode(MODE mode);
  Bool GetDeformMode() const { return _data.GetBool(ID_BASEOBJECT_GENERATOR_FLAG, true); }
  void SetDeformMode(Bool mode) { SetParameter(DescID(ID_BASEOBJECT_GENERATOR_FLAG), GeData(mode)); }

  // Tags.
  BaseTag* GetFirstTag() const;
  BaseTag* GetLastTag() const;
  // The nr-th tag of a type.
  BaseTag* GetTag(Int32 type, Int32 nr = 0) const;
  // Inserts a tag after pred, or first when pred is null.
  void InsertTag(BaseTag* tag, BaseTag* pred = nullptr);
  // Allocates a tag of a type and inserts it (after pred, or first); null when unknown.
  BaseTag* MakeTag(Int32 type, BaseTag* pred = nullptr);
  void KillTag(Int32 type, Int32 nr = 0);
  GeListHead* GetTagListHead() { return _tags.get(); }
  void CollectBranches(std::vector<GeListHead*>& out) const override;

  // Caches: the generator's output and the deformed copy, built by document evaluation.
  BaseObject* GetCache(const HierarchyHelp* hh = nullptr) const { (void)hh; return _cache; }
  BaseObject* GetDeformCache() const { return _deformCache; }
  // For an element inside a cache: the generator it belongs to.
  BaseObject* GetCacheParent() const;
  // True when the generator's cache must be rebuilt (its data, matrix or children changed).
  Bool CheckCache(const HierarchyHelp* hh = nullptr) const;
  // Installs a cache (takes ownership; frees the old one).
  void SetCache(BaseObject* cache);
  // Whether the object's matrix (DIRTYFLAGS_MATRIX) or data (DIRTYFLAGS_DATA) changed since
  // its cache was last installed.
  Bool IsDirty(Int32 flags) const;

  // A generator's dependence list: the objects its cache is built from. A new list is
  // filled with AddDependence; CompareDependenceList answers true when the objects and their
  // changes are those of the list last touched; TouchDependenceList keeps the new list as
  // the one to compare with.
  void NewDependenceList();
  void AddDependence(const HierarchyHelp* hh, BaseObject* op);
  Bool CompareDependenceList() const;
  void TouchDependenceList();
  void SetDeformCache(BaseObject* cache);

  // The index of the object's handle under the mouse in the view, or -1.
  Int32 GetHighlightHandle(BaseDraw* bd) const;

  // The bounding box from the plug-in's GetDimension or the points of the object.
  Vector GetMp() const;
  Vector GetRad() const;

protected:
  BaseObject(Int32 type);
  ~BaseObject() override;
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  void OnDirty(Int32 flags) override;
  Bool GetBuiltinParameter(Int32 id, GeData& data) const override;
  Bool SetBuiltinParameter(Int32 id, const GeData& data) override;
  void GetDimension(Vector& mp, Vector& rad) const;
  void ConvertPhotometricIntensity(Int32 unit);
  static void FreeCacheChain(BaseObject* first);

  // Made again from position, rotation and scale at each change of them: the matrices are read
  // far more often than written (every evaluation and every change test walks them).
  void UpdateLocalMatrix();

  Vector _pos, _rot, _scale{1, 1, 1};
  Matrix _ml;
  ROTATIONORDER _rotationOrder = ROTATIONORDER_DEFAULT;
  MODE _renderMode = MODE_UNDEF;
  MODE _editorMode = MODE_UNDEF;
  std::unique_ptr<GeListHead> _tags;
  BaseObject* _cache = nullptr;
  BaseObject* _deformCache = nullptr;
  BaseObject* _cacheParent = nullptr;
  UInt32 _cacheStamp = 0;   // dirty sum when the cache was built
  UInt32 _deformStamp = 0;  // dirty sum when the deform cache was built
  UInt32 _cacheDataDirty = 0;    // data dirty count when the cache was installed
  UInt32 _cacheMatrixDirty = 0;  // matrix dirty count when the cache was installed
  struct Dependence {
    BaseLink link;
    UInt32 dirty = 0;
  };
  std::vector<Dependence> _dependences;
  std::vector<Dependence> _touchedDependences;

  friend class ElementFactory;
  friend class DocumentEvaluator;
};

// A polygon corner index record; triangles have c == d.
struct CPolygon {
  Int32 a = 0, b = 0, c = 0, d = 0;
  CPolygon() = default;
  CPolygon(Int32 a_, Int32 b_, Int32 c_) : a(a_), b(b_), c(c_), d(c_) {}
  CPolygon(Int32 a_, Int32 b_, Int32 c_, Int32 d_) : a(a_), b(b_), c(c_), d(d_) {}
  Bool IsTriangle() const { return c == d; }
  Int32& operator[](Int32 i) { return i == 0 ? a : (i == 1 ? b : (i == 2 ? c : d)); }
  Int32 operator[](Int32 i) const { return i == 0 ? a : (i == 1 ? b : (i == 2 ? c : d)); }
  friend Bool operator==(const CPolygon& x, const CPolygon& y) { return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d; }
};

// An object made of points (splines, polygon objects).
class PointObject : public BaseObject {
public:
  Int32 GetPointCount() const { return static_cast<Int32>(_points.size()); }
  const Vector* GetPointR() const { return _points.data(); }
  Vector* GetPointW() {
    NoteMeshWrite();
    return _points.data();
  }
  // Resizes the point array (new points at the origin).
  Bool ResizePoints(Int32 count);

protected:
  PointObject(Int32 type) : BaseObject(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  // Every hand-out of writable points or polygons counts as a change of the mesh, for what the
  // host keeps of it (its Phong normals): writes through those pointers set no dirty count.
  void NoteMeshWrite() { _meshWrites.fetch_add(1, std::memory_order_relaxed); }
  UInt32 MeshWrites() const { return _meshWrites.load(std::memory_order_relaxed); }
  std::vector<Vector> _points;
  std::atomic<UInt32> _meshWrites{0};
  friend class ElementFactory;
};

// A particle group of the host's particle system (Oparticlegroup, Oparticlemultigroup): its
// points are the particles; the particle library answers their ids.
class ParticleGroupObject : public PointObject {
public:
  const std::vector<Int32>& GetParticleIds() const { return _ids; }
  // Building the group (the host's simulation does this; tests too): one id per point.
  void SetParticleIds(const std::vector<Int32>& ids);

protected:
  ParticleGroupObject(Int32 type) : PointObject(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  std::vector<Int32> _ids;
  friend class ElementFactory;
};

class PolygonObject : public PointObject {
public:
  // A polygon object (type 5100) with the given counts.
  static PolygonObject* Alloc(Int32 pointCount, Int32 polygonCount);

  Int32 GetPolygonCount() const { return static_cast<Int32>(_polygons.size()); }
  const CPolygon* GetPolygonR() const { return _polygons.data(); }
  CPolygon* GetPolygonW() {
    NoteMeshWrite();
    return _polygons.data();
  }
  Bool ResizeObject(Int32 pointCount, Int32 polygonCount);
  // Normals of each polygon corner (four per polygon) from the Phong tag's rules; face normals
  // when there is no Phong tag. Null when the object has no polygons; free with DeleteMem.
  // The object keeps the last normals it made until its mesh or its Phong tag changes.
  Vector32* CreatePhongNormals() const;
  // The same normals read in place from what the object keeps (made first when it keeps none
  // for its mesh as it is): no copy, nothing for the caller to free. Null when the object has
  // no polygons or no memory for them. They hold while the mesh and its Phong tag stay as
  // they are and the object lives; threads asking at once all get the same ones.
  const Vector32* GetPhongNormalsR() const;
  ~PolygonObject() override;

protected:
  PolygonObject(Int32 type);
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  std::vector<CPolygon> _polygons;
  // The normals kept for the mesh as it is, made when none are; null as CreatePhongNormals.
  std::shared_ptr<const Vector32> KeptPhongNormals() const;
  std::unique_ptr<PhongNormalsCache> _phongNormals;
  friend class ElementFactory;
};

// One segment of a spline: its point count and whether it closes.
struct Segment {
  Int32 cnt = 0;
  Bool closed = false;
};

// Splines (5101) and line objects (5137): points, optional segments (the segment tag 5672;
// without it every point belongs to one segment), the interpolation (SPLINEOBJECT_TYPE) and
// the closed switch (SPLINEOBJECT_CLOSED) in the container.
class SplineObject : public PointObject {
public:
  Int32 GetSegmentCount() const;
  // The segment records, or null without segment tag.
  const Segment* GetSegmentR() const;
  // Gives the spline count segments of the given sizes (a segment tag).
  Bool SetSegments(const std::vector<Segment>& segments);
  Int32 GetInterpolationType() const;
  Bool IsClosed() const;
  // The point of a segment at parameter t in [0, 1], evenly spaced over its points: linear
  // between neighbouring points (a closed segment runs back to its first point).
  Vector GetSplinePoint(Float t, Int32 segment = 0) const;

protected:
  SplineObject(Int32 type) : PointObject(type) {}
  friend class ElementFactory;
};

// The camera (5103): projection, focal length, sensor width and zoom in its container.
class CameraObject : public BaseObject {
public:
  static CameraObject* Alloc();
  Int32 GetProjection() const;
  void SetProjection(Int32 projection);
  // Focal length in millimetres.
  Float GetFocus() const;
  void SetFocus(Float focus);
  // Sensor (film aperture) width in millimetres.
  Float GetAperture() const;
  void SetAperture(Float aperture);
  // Zoom of parallel projections.
  Float GetZoom() const;
  void SetZoom(Float zoom);
  // CAMERA_STEREO_ mode.
  Int32 GetStereoMode() const;
  void SetStereoMode(Int32 mode);
  // Number of stereoscopic eyes this camera renders through: 0 in mono mode, 2 (left and
  // right) in the stereoscopic modes. The view and the render settings are those the render
  // uses; the count does not depend on them here.
  Int32 GetStereoCameraCount(const BaseDocument* doc, const BaseDraw* view, const RenderData* renderData) const;
  // One eye of a stereoscopic camera (0 left, 1 right): its global matrix, moved half the eye
  // separation along the camera's x axis (and, on axis, turned towards the zero-parallax
  // point), the film offsets that make the off-axis eyes converge there, and its name. False
  // for an index outside the count (the outputs are left alone).
  struct StereoEye {
    Matrix m;
    Float filmOffsetX = 0.0;
    Float filmOffsetY = 0.0;
    String name;
  };
  Bool GetStereoEye(const BaseDocument* doc, const BaseDraw* view, const RenderData* renderData, Int32 index,
                    StereoEye& eye) const;

protected:
  CameraObject(Int32 type) : BaseObject(type) {}
  friend class ElementFactory;
};

// The level-of-detail object (431000174): shows one level of its children at a time. Mode
// (LODOBJECT_MODE) 0 takes each child as a level, 1 the object lists of manual groups, 2
// simplified copies of all children; the current level is the manual level setting, limited
// to the levels there are.
class LodObject : public BaseObject {
public:
  Int32 GetCurrentLevel() const;
  Int32 GetLevelCount() const;
  // Parameter ids of a level's show switch (Bool) and of its object list (in/exclude list).
  Int32 GetShowSwitchId(Int32 level) const;
  Int32 GetObjectListId(Int32 level) const;

protected:
  LodObject(Int32 type) : BaseObject(type) {}
  friend class ElementFactory;
};

// The particle emitter (5109). Its particles are listed by its particle tag (Tparticle: one
// flag word per particle, PARTICLEFLAGS_*) and each has a placement matrix.
enum : Int32 { PARTICLEFLAGS_ALIVE = 1, PARTICLEFLAGS_VISIBLE = 2 };
class ParticleObject : public BaseObject {
public:
  // Thirteen doubles per particle of the particle tag: the matrix (offset, then the three
  // axes) and the particle's age in seconds. Memory from NewMemClear that the caller frees
  // with DeleteMem; null when the emitter has no particles.
  Float64* GetParticleMatrices(const BaseDocument* doc) const;
  // Building the particles (the host's simulation does this; tests too): one flag word and
  // one matrix per particle; the particle tag is made when missing.
  void SetParticles(const std::vector<UInt32>& flags, const std::vector<Matrix>& matrices);

protected:
  ParticleObject(Int32 type) : BaseObject(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  std::vector<Matrix> _matrices;
  friend class ElementFactory;
};

// The instance object (5126): shows the object linked under INSTANCEOBJECT_LINK. Its cache,
// built when the document is evaluated, is a copy of that object with its children. As a
// multi-instance (INSTANCEOBJECT_MODE 2) it shows the object once per instance matrix, each
// instance with a colour.
class InstanceObject : public BaseObject {
public:
  Bool IsMultiInstance() const;
  Int32 GetInstanceCount() const { return static_cast<Int32>(_matrices.size()); }
  Matrix GetInstanceMatrix(Int32 index) const;
  Vector GetInstanceColor(Int32 index) const;
  // Replaces the instances (colours default to white).
  void SetInstances(const std::vector<Matrix>& matrices, const std::vector<Vector>& colors = {});

protected:
  InstanceObject(Int32 type) : BaseObject(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  std::vector<Matrix> _matrices;
  std::vector<Vector> _colors;
  friend class ElementFactory;
};
#pragma GCC visibility pop
