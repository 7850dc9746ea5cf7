// Objects: matrices, modes, tags, caches, point and polygon data.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include "c4d_basematerial.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_thread.h"
#include "base/memory_internal.h"
#include "elements/element_internal.h"
#include "elements/registry_internal.h"

namespace host_scene {
void SendDocumentInfo(BaseDocument* doc, Int32 kind, BaseList2D* element, const Filename& file);
}

namespace host_elements {
Bool CopyListInto(const GeListHead* from, GeListHead* to, Int32 flags, AliasTrans* trans);
}

BaseObject::BaseObject(Int32 type) : BaseList2D(type, Obase), _tags(std::make_unique<GeListHead>(this, nullptr, HDIRTYFLAGS_TAG)) {}

BaseObject::~BaseObject() {
  ReleaseNodeData();
  FreeCacheChain(_cache);
  delete _deformCache;
  _tags.reset();
}

BaseObject* BaseObject::Alloc(Int32 type) {
  BaseList2D* element = ElementFactory::Create(type, false);
  if (auto* op = dynamic_cast<BaseObject*>(element)) return op;
  delete element;
  return nullptr;
}

void BaseObject::Free(BaseObject*& object) {
  BaseList2D* e = object;
  BaseList2D::Free(e);
  object = nullptr;
}

Int32 BaseObject::GetInfo() const {
  const PluginRegistration* reg = host_registry::FindElementType(_type);
  return reg ? reg->info : 0;
}

Matrix BaseObject::GetMl() const { return _ml; }

void BaseObject::UpdateLocalMatrix() { _ml = MatrixMove(_pos) * HPBToMatrix(_rot) * MatrixScale(_scale); }

void BaseObject::SetMl(const Matrix& m) {
  _pos = m.off;
  _scale = m.GetScale();
  _rot = MatrixToHPB(m);
  UpdateLocalMatrix();
  SetDirty(DIRTYFLAGS_MATRIX);
}

Matrix BaseObject::GetUpMg() const {
  if (GetUp()) return GetUp()->GetMg();
  if (_cacheParent) return _cacheParent->GetMg();
  return Matrix();
}

Matrix BaseObject::GetMg() const { return GetUpMg() * GetMl(); }

void BaseObject::SetMg(const Matrix& m) { SetMl(~GetUpMg() * m); }

void BaseObject::SetRelPos(const Vector& v) {
  _pos = v;
  UpdateLocalMatrix();
  SetDirty(DIRTYFLAGS_MATRIX);
}
void BaseObject::SetRelRot(const Vector& v) {
  _rot = v;
  UpdateLocalMatrix();
  SetDirty(DIRTYFLAGS_MATRIX);
}
void BaseObject::SetRelScale(const Vector& v) {
  _scale = v;
  UpdateLocalMatrix();
  SetDirty(DIRTYFLAGS_MATRIX);
}

void BaseObject::SetRenderMode(MODE mode) { _renderMode = mode; SetDirty(DIRTYFLAGS_DATA); }
void BaseObject::SetEditorMode(MODE mode) { _editorMode = mode; SetDirty(DIRTYFLAGS_DATA); }

BaseTag* BaseObject::GetFirstTag() const { return static_cast<BaseTag*>(_tags->GetFirst()); }
BaseTag* BaseObject::GetLastTag() const { return static_cast<BaseTag*>(_tags->GetLast()); }

BaseTag* BaseObject::GetTag(Int32 type, Int32 nr) const {
  for (BaseTag* t = GetFirstTag(); t; t = t->GetNext())
    if (t->GetType() == type && nr-- == 0) return t;
  return nullptr;
}

void BaseObject::InsertTag(BaseTag* tag, BaseTag* pred) {
  if (!tag) return;
  _tags->InsertAfter(tag, pred);
  // As the host does: a tag that lands on another object than before hears of it.
  const bool moved = tag->_lastObject && tag->_lastObject != this;
  tag->_lastObject = this;
  if (moved) tag->Message(MSG_UPDATE, nullptr);
  // The document's scene hooks hear of a tag that goes into it.
  if (BaseDocument* doc = GetDocument())
    host_scene::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_TAG_INSERT, tag, Filename());
}

BaseTag* BaseObject::MakeTag(Int32 type, BaseTag* pred) {
  BaseTag* tag = BaseTag::Alloc(type);
  if (tag) InsertTag(tag, pred);
  return tag;
}

void BaseObject::KillTag(Int32 type, Int32 nr) {
  BaseTag* tag = GetTag(type, nr);
  BaseTag::Free(tag);
}

BaseObject* BaseObject::GetCacheParent() const {
  const BaseObject* root = this;
  while (root->GetUp()) root = root->GetUp();
  return root->_cacheParent;
}

namespace {
// What a generator's cache depends on: its data, its Phong tag (which the primitives copy
// into their caches) and, for generators that take their children as input, everything
// below it.
UInt32 CacheKey(const BaseObject* op) {
  UInt32 key = op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_CHILDREN);
  if (const BaseTag* phong = op->GetTag(Tphong)) key += phong->GetDirty(DIRTYFLAGS_DATA) + 1;
  if (op->GetInfo() & OBJECT_INPUT)
    for (const BaseObject* c = op->GetDown(); c; c = c->GetNext()) key += c->GetHDirty(HDIRTYFLAGS_ALL) + c->GetDirty(DIRTYFLAGS_ALL);
  return key;
}
}  // namespace

Bool BaseObject::CheckCache(const HierarchyHelp*) const { return !_cache || CacheKey(this) != _cacheStamp; }

// A cache may hold several top-level objects as a chain of siblings.
void BaseObject::FreeCacheChain(BaseObject* first) {
  while (first) {
    BaseObject* next = first->GetNext();
    first->_next = first->_prev = nullptr;
    delete first;
    first = next;
  }
}

void BaseObject::SetCache(BaseObject* cache) {
  if (cache == _cache) return;
  FreeCacheChain(_cache);
  _cache = cache;
  if (_cache) {
    if (_cache->GetUp() || _cache->GetListHead() || _cache->GetPred()) _cache->Remove();
    for (BaseObject* top = _cache; top; top = top->GetNext()) top->_cacheParent = this;
  }
  _cacheStamp = CacheKey(this);
  _cacheDataDirty = GetDirty(DIRTYFLAGS_DATA);
  _cacheMatrixDirty = GetDirty(DIRTYFLAGS_MATRIX);
  SetDirty(DIRTYFLAGS_CACHE);
}

Bool BaseObject::IsDirty(Int32 flags) const {
  if ((flags & DIRTYFLAGS_DATA) && GetDirty(DIRTYFLAGS_DATA) != _cacheDataDirty) return true;
  if ((flags & DIRTYFLAGS_MATRIX) && GetDirty(DIRTYFLAGS_MATRIX) != _cacheMatrixDirty) return true;
  return false;
}

void BaseObject::NewDependenceList() { _dependences.clear(); }

void BaseObject::AddDependence(const HierarchyHelp*, BaseObject* op) {
  if (!op) return;
  Dependence dependence;
  dependence.link.SetLink(op);
  dependence.dirty = op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX | DIRTYFLAGS_CHILDREN);
  _dependences.push_back(std::move(dependence));
}

Bool BaseObject::CompareDependenceList() const {
  if (_dependences.size() != _touchedDependences.size()) return false;
  for (size_t i = 0; i < _dependences.size(); ++i) {
    const BaseList2D* now = _dependences[i].link.GetLink(nullptr);
    if (!now || now != _touchedDependences[i].link.GetLink(nullptr) || _dependences[i].dirty != _touchedDependences[i].dirty)
      return false;
  }
  return true;
}

void BaseObject::TouchDependenceList() { _touchedDependences = _dependences; }

void BaseObject::SetDeformCache(BaseObject* cache) {
  if (cache == _deformCache) return;
  delete _deformCache;
  _deformCache = cache;
  if (_deformCache) {
    _deformCache->Remove();
    _deformCache->_cacheParent = this;
  }
  SetDirty(DIRTYFLAGS_CACHE);
}

void BaseObject::GetDimension(Vector& mp, Vector& rad) const {
  mp = rad = Vector();
  if (auto* od = dynamic_cast<ObjectData*>(GetNodeData())) {
    od->GetDimension(this, &mp, &rad);
    return;
  }
  const BaseObject* source = _deformCache ? _deformCache : (_cache ? _cache : this);
  const auto* points = dynamic_cast<const PointObject*>(source);
  if (points && points->GetPointCount() > 0) {
    Vector lo(std::numeric_limits<Float>::max()), hi(-std::numeric_limits<Float>::max());
    for (Int32 i = 0; i < points->GetPointCount(); ++i) {
      const Vector& p = points->GetPointR()[i];
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    }
    mp = (lo + hi) * 0.5;
    rad = (hi - lo) * 0.5;
  } else if (source != this) {
    source->GetDimension(mp, rad);
  }
}

void BaseObject::GetColorProperties(ObjectColorProperties* properties) const {
  if (!properties) return;
  *properties = ObjectColorProperties();
  properties->usecolor = _data.GetInt32(ID_BASEOBJECT_USECOLOR, ID_BASEOBJECT_USECOLOR_OFF);
  properties->color = _data.GetVector(ID_BASEOBJECT_COLOR, properties->color);
}

Vector BaseObject::GetMp() const { Vector mp, rad; GetDimension(mp, rad); return mp; }
Vector BaseObject::GetRad() const { Vector mp, rad; GetDimension(mp, rad); return rad; }

void BaseObject::CollectBranches(std::vector<GeListHead*>& out) const {
  BaseList2D::CollectBranches(out);
  out.push_back(_tags.get());
}

Bool BaseObject::GetBuiltinParameter(Int32 id, GeData& data) const {
  switch (id) {
    case ID_BASEOBJECT_VISIBILITY_EDITOR: data = GeData(Int32(_editorMode)); return true;
    case ID_BASEOBJECT_VISIBILITY_RENDER: data = GeData(Int32(_renderMode)); return true;
    case ID_BASEOBJECT_REL_POSITION: data = GeData(_pos); return true;
    case ID_BASEOBJECT_REL_ROTATION: data = GeData(_rot); return true;
    case ID_BASEOBJECT_REL_SCALE: data = GeData(_scale); return true;
    default: return BaseList2D::GetBuiltinParameter(id, data);
  }
}

Bool BaseObject::SetBuiltinParameter(Int32 id, const GeData& data) {
  switch (id) {
    case ID_BASEOBJECT_VISIBILITY_EDITOR: _editorMode = MODE(data.GetInt32()); return true;
    case ID_BASEOBJECT_VISIBILITY_RENDER: _renderMode = MODE(data.GetInt32()); return true;
    case ID_BASEOBJECT_REL_POSITION: SetRelPos(data.GetVector()); return true;
    case ID_BASEOBJECT_REL_ROTATION: SetRelRot(data.GetVector()); return true;
    case ID_BASEOBJECT_REL_SCALE: SetRelScale(data.GetVector()); return true;
    case LIGHT_PHOTOMETRIC_UNITS:
      if (GetType() != Olight) return BaseList2D::SetBuiltinParameter(id, data);
      ConvertPhotometricIntensity(data.GetInt32());
      return true;
    default: return BaseList2D::SetBuiltinParameter(id, data);
  }
}

// A light's photometric intensity follows its unit: 0 candela, 1 lumen. The flux of an
// isotropic source is 4 pi times its intensity.
void BaseObject::ConvertPhotometricIntensity(Int32 unit) {
  BaseContainer* settings = GetDataInstance();
  const Int32 previous = settings->GetInt32(LIGHT_PHOTOMETRIC_UNITS);
  constexpr Float kFluxPerIntensity = 4.0 * 3.14159265358979323846;
  const Float value = settings->GetFloat(LIGHT_PHOTOMETRIC_INTENSITY);
  if (previous == 0 && unit == 1) settings->SetFloat(LIGHT_PHOTOMETRIC_INTENSITY, value * kFluxPerIntensity);
  if (previous == 1 && unit == 0) settings->SetFloat(LIGHT_PHOTOMETRIC_INTENSITY, value / kFluxPerIntensity);
  settings->SetInt32(LIGHT_PHOTOMETRIC_UNITS, unit);
}

void BaseObject::OnDirty(Int32 flags) {
  if (BaseDocument* doc = GetDocument()) doc->BumpHDirty(flags & DIRTYFLAGS_MATRIX ? HDIRTYFLAGS_OBJECT_MATRIX : HDIRTYFLAGS_OBJECT);
  BaseList2D::OnDirty(flags);
}

Bool BaseObject::CopyInto(C4DAtom* destAtom, Int32 flags, AliasTrans* trans) const {
  auto* dest = static_cast<BaseObject*>(destAtom);
  if (!BaseList2D::CopyInto(dest, flags, trans)) return false;
  dest->_pos = _pos;
  dest->_rot = _rot;
  dest->_scale = _scale;
  dest->_ml = _ml;
  dest->_rotationOrder = _rotationOrder;
  dest->_renderMode = _renderMode;
  dest->_editorMode = _editorMode;
  if (flags & COPYFLAGS_NO_BRANCHES) return true;
  return host_elements::CopyListInto(_tags.get(), dest->_tags.get(), flags, trans);
}

// ---- point and polygon objects

Bool PointObject::ResizePoints(Int32 count) {
  if (count < 0) return false;
  _points.resize(static_cast<size_t>(count));
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

Bool PointObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseObject::CopyInto(dest, flags, trans)) return false;
  static_cast<PointObject*>(dest)->_points = _points;
  return true;
}

PolygonObject* PolygonObject::Alloc(Int32 pointCount, Int32 polygonCount) {
  BaseObject* op = BaseObject::Alloc(Opolygon);
  auto* poly = dynamic_cast<PolygonObject*>(op);
  if (!poly || !poly->ResizeObject(pointCount, polygonCount)) {
    BaseObject::Free(op);
    return nullptr;
  }
  return poly;
}

Bool PolygonObject::ResizeObject(Int32 pointCount, Int32 polygonCount) {
  if (pointCount < 0 || polygonCount < 0) return false;
  _points.resize(static_cast<size_t>(pointCount));
  _polygons.resize(static_cast<size_t>(polygonCount));
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

Bool PolygonObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!PointObject::CopyInto(dest, flags, trans)) return false;
  static_cast<PolygonObject*>(dest)->_polygons = _polygons;
  return true;
}

namespace {
// The unit normal of a polygon (zero for a degenerate one); a corner that names no point
// counts as the origin.
inline Vector FaceNormal(const Vector* points, size_t pointCount, const CPolygon& p) {
  static const Vector kOrigin;
  // Read in place (a copy of a point would pass through the stack); a negative index turns
  // into one past every point.
  auto at = [&](Int32 i) -> const Vector& { return static_cast<UInt32>(i) < pointCount ? points[i] : kOrigin; };
  const Vector& a = at(p.a);
  const Vector& b = at(p.b);
  const Vector& c = at(p.c);
  const Vector n = p.IsTriangle() ? Cross(b - a, c - a) : Cross(b - at(p.d), c - a);
  const Float length = n.GetLength();
  return length > 0 ? n * (1.0 / length) : Vector();
}

// A point of the mesh while Phong normals are made. While the faces are gathered: the first
// face's normal, and the least cosine between it and any face at the point (kNoFace before
// the first). Then, for a point whose faces all lie within half the angle limit of the first
// one, and so within the limit of each other: the normalised sum of its faces (kCancelled
// where they sum to nothing). The sum of the faces lies beside them, so that a corner's
// update reads and writes one place.
struct PhongPoint {
  Vector sum;
  Vector32 normal;
  Float32 leastCosine;
};
constexpr Float32 kNoFace = 2.0f;
constexpr Float32 kCancelled = -4.0f;

// A face's normal while Phong normals are made, kept in the place of the polygon's four
// corners until they are written.
struct PhongFace {
  Vector normal;
  Vector32 normal32;
};
static_assert(sizeof(PhongFace) <= 4 * sizeof(Vector32));
// Polygons or points per piece of work of the passes run on the host's workers.
constexpr size_t kPhongBlock = 16384;

// Whether every corner of the polygon names a point (a triangle's d is its c).
inline bool CornersInside(const CPolygon& p, size_t pointCount) {
  return (static_cast<UInt32>(p.a) < pointCount) & (static_cast<UInt32>(p.b) < pointCount) &
         (static_cast<UInt32>(p.c) < pointCount) & (static_cast<UInt32>(p.d) < pointCount);
}

// FaceNormal of a polygon whose corners all name points: the same sums, without a test per
// corner.
inline Vector FaceNormalInside(const Vector* points, const CPolygon& p) {
  const Vector& a = points[p.a];
  const Vector& b = points[p.b];
  const Vector& c = points[p.c];
  const Vector n = p.IsTriangle() ? Cross(b - a, c - a) : Cross(b - points[p.d], c - a);
  const Float length = n.GetLength();
  return length > 0 ? n * (1.0 / length) : Vector();
}

// One face at a point while the faces are gathered.
inline void GatherFace(PhongPoint& point, const Vector& face, const Vector32& face32) {
  if (point.leastCosine == kNoFace) {
    point.sum = face;
    point.normal = face32;
    // A degenerate face lies within no limit of another below 90 degrees.
    point.leastCosine = face.IsZero() ? -1.0f : 1.0f;
  } else {
    point.sum += face;
    point.leastCosine = std::min(point.leastCosine, Dot(face32, point.normal));
  }
}

// The corners of a polygon; their count (3 for a triangle).
inline int CornersOf(const CPolygon& polygon, Int32 (&corner)[4]) {
  corner[0] = polygon.a;
  corner[1] = polygon.b;
  corner[2] = polygon.c;
  corner[3] = polygon.d;
  return polygon.IsTriangle() ? 3 : 4;
}

// The first and one past the last element of a block of work.
inline std::pair<size_t, size_t> PhongBlockOf(Int block, size_t total) {
  const size_t first = static_cast<size_t>(block) * kPhongBlock;
  return {first, std::min(total, first + kPhongBlock)};
}

inline Int PhongBlocks(size_t total) { return static_cast<Int>((total + kPhongBlock - 1) / kPhongBlock); }

// Flat shading: every corner takes its face's normal.
void WriteFlatNormals(const Vector* points, size_t pointCount, const CPolygon* polygons, size_t count,
                      Vector32* normals) {
  ParallelForDynamic(0, PhongBlocks(count), [&](Int block) {
    const auto [first, last] = PhongBlockOf(block, count);
    for (size_t i = first; i < last; ++i) {
      const Vector32 face(FaceNormal(points, pointCount, polygons[i]));
      for (size_t k = 0; k < 4; ++k) normals[i * 4 + k] = face;
    }
  });
}

// The passes of smooth shading over one mesh, in the order CreatePhongNormals runs them.
class PhongPasses {
public:
  PhongPasses(const Vector* points, size_t pointCount, const CPolygon* polygons, size_t count, Vector32* normals,
              Float limit)
      : points_(points), pointCount_(pointCount), polygons_(polygons), count_(count), normals_(normals),
        threshold_(std::cos(limit) - 1e-12),
        // Two faces within half the limit of a third direction are within the limit of each
        // other; the margin covers the rounding of the float normals and their cosines.
        coneCosine_(limit >= PI ? -2.0f : static_cast<Float32>(std::cos(limit * 0.5) + 2e-6)) {}

  // The faces' normals, into the polygons' places; whether every polygon's corners name points
  // (so that the last pass need not test the corners again).
  bool WriteFaceNormals() {
    std::atomic<bool> allInside{true};
    ParallelForDynamic(0, PhongBlocks(count_), [&](Int block) {
      const auto [first, last] = PhongBlockOf(block, count_);
      bool inside = true;
      for (size_t i = first; i < last; ++i) {
        PhongFace face;
        if (CornersInside(polygons_[i], pointCount_)) {
          face.normal = FaceNormalInside(points_, polygons_[i]);
        } else {
          face.normal = FaceNormal(points_, pointCount_, polygons_[i]);
          inside = false;
        }
        face.normal32 = Vector32(face.normal);
        std::memcpy(static_cast<void*>(normals_ + i * 4), &face, sizeof(face));
      }
      if (!inside) allInside.store(false, std::memory_order_relaxed);
    });
    return allInside.load();
  }

  // Each point's faces, in polygon order on one thread. A point's sum starts with its first
  // face, so only the point kinds need a start value.
  void GatherPointFaces() {
    state_ = std::make_unique_for_overwrite<PhongPoint[]>(pointCount_);
    for (size_t p = 0; p < pointCount_; ++p) state_[p].leastCosine = kNoFace;
    for (size_t i = 0; i < count_; ++i) {
      const CPolygon& polygon = polygons_[i];
      const PhongFace face = FaceAt(i);
      if (CornersInside(polygon, pointCount_)) {
        GatherFace(state_[static_cast<size_t>(polygon.a)], face.normal, face.normal32);
        GatherFace(state_[static_cast<size_t>(polygon.b)], face.normal, face.normal32);
        GatherFace(state_[static_cast<size_t>(polygon.c)], face.normal, face.normal32);
        if (!polygon.IsTriangle()) GatherFace(state_[static_cast<size_t>(polygon.d)], face.normal, face.normal32);
        continue;
      }
      Int32 corner[4];
      for (int k = 0, n = CornersOf(polygon, corner); k < n; ++k)
        if (Valid(corner[k])) GatherFace(state_[static_cast<size_t>(corner[k])], face.normal, face.normal32);
    }
  }

  // The normal of every point whose faces lie close together; whether any point's spread wider.
  bool NormalizeSmoothPoints() {
    std::atomic<bool> anySpread{false};
    ParallelForDynamic(0, PhongBlocks(pointCount_), [&](Int block) {
      const auto [first, last] = PhongBlockOf(block, pointCount_);
      bool spreads = false;
      for (size_t p = first; p < last; ++p) {
        PhongPoint& point = state_[p];
        if (point.leastCosine == kNoFace) continue;  // on no polygon: never read
        if (point.leastCosine < coneCosine_) {
          spreads = true;
        } else if (point.sum.IsZero()) {
          point.leastCosine = kCancelled;
        } else {
          point.normal = Vector32(point.sum.GetNormalized());
        }
      }
      if (spreads) anySpread.store(true, std::memory_order_relaxed);
    });
    return anySpread.load();
  }

  // The faces at the points that spread wider, one range per point: [start[p - 1], start[p])
  // once filled (start[-1] being 0), in the order of the polygons.
  void CollectSpreadFaces() {
    start_ = std::make_unique<UInt32[]>(pointCount_ + 1);
    for (size_t i = 0; i < count_; ++i) {
      Int32 corner[4];
      for (int k = 0, n = CornersOf(polygons_[i], corner); k < n; ++k)
        if (Valid(corner[k]) && Spread(static_cast<size_t>(corner[k]))) ++start_[static_cast<size_t>(corner[k]) + 1];
    }
    for (size_t p = 0; p < pointCount_; ++p) start_[p + 1] += start_[p];
    around_ = std::make_unique_for_overwrite<Vector[]>(start_[pointCount_]);
    for (size_t i = 0; i < count_; ++i) {
      Int32 corner[4];
      const int n = CornersOf(polygons_[i], corner);
      bool made = false;
      Vector face;
      for (int k = 0; k < n; ++k) {
        if (!Valid(corner[k]) || !Spread(static_cast<size_t>(corner[k]))) continue;
        if (!made) {
          face = FaceAt(i).normal;
          made = true;
        }
        around_[start_[static_cast<size_t>(corner[k])]++] = face;
      }
    }
  }

  // Every corner's normal, in the polygons' places.
  void WriteCorners(bool everyInside) {
    ParallelForDynamic(0, PhongBlocks(count_), [&](Int block) {
      const auto [first, last] = PhongBlockOf(block, count_);
      for (size_t i = first; i < last; ++i) {
        const CPolygon& polygon = polygons_[i];
        Vector32* out = normals_ + i * 4;
        if ((everyInside || CornersInside(polygon, pointCount_)) && CopySmoothCorners(polygon, out)) continue;
        WriteCornersOfFace(i, polygon, out);
      }
    });
  }

private:
  bool Valid(Int32 idx) const { return static_cast<UInt32>(idx) < pointCount_; }
  bool Smooth(size_t p) const { return state_[p].leastCosine >= coneCosine_; }
  bool Spread(size_t p) const { return state_[p].leastCosine < coneCosine_ && state_[p].leastCosine != kCancelled; }
  PhongFace FaceAt(size_t i) const {
    PhongFace face;
    std::memcpy(&face, static_cast<const void*>(normals_ + i * 4), sizeof(face));
    return face;
  }

  // A polygon whose corners all name points and are all smooth copies its points' normals.
  bool CopySmoothCorners(const CPolygon& polygon, Vector32* out) const {
    const PhongPoint& a = state_[static_cast<size_t>(polygon.a)];
    const PhongPoint& b = state_[static_cast<size_t>(polygon.b)];
    const PhongPoint& c = state_[static_cast<size_t>(polygon.c)];
    const PhongPoint& d = state_[static_cast<size_t>(polygon.d)];  // c again for a triangle
    if (!((a.leastCosine >= coneCosine_) & (b.leastCosine >= coneCosine_) & (c.leastCosine >= coneCosine_) &
          (d.leastCosine >= coneCosine_)))
      return false;
    out[0] = a.normal;
    out[1] = b.normal;
    out[2] = c.normal;
    out[3] = d.normal;
    return true;
  }

  // The corners one by one: a smooth point's normal, the face's, or the sum of the faces at a
  // point that spreads wider within the limit of this face.
  void WriteCornersOfFace(size_t i, const CPolygon& polygon, Vector32* out) const {
    // The face's normal is read before its place takes the corners.
    const Vector face = FaceAt(i).normal;
    Int32 corner[4];
    const int n = CornersOf(polygon, corner);
    for (int k = 0; k < n; ++k) {
      const Int32 idx = corner[k];
      const auto p = static_cast<size_t>(idx);
      if (Valid(idx) && Smooth(p)) {
        out[k] = state_[p].normal;
      } else if (!Valid(idx) || !Spread(p)) {
        out[k] = Vector32(face);
      } else {
        Vector sum;
        for (UInt32 at = p > 0 ? start_[p - 1] : 0; at < start_[p]; ++at)
          if (Dot(around_[at], face) >= threshold_) sum += around_[at];
        out[k] = Vector32(sum.IsZero() ? face : sum.GetNormalized());
      }
    }
    if (n == 3) out[3] = out[2];  // a triangle's d is its c
  }

  const Vector* points_;
  size_t pointCount_;
  const CPolygon* polygons_;
  size_t count_;
  Vector32* normals_;
  Float threshold_;
  Float32 coneCosine_;
  std::unique_ptr<PhongPoint[]> state_;
  std::unique_ptr<UInt32[]> start_;
  std::unique_ptr<Vector[]> around_;
};
}  // namespace

// Every corner's normal is the normalised sum of the faces at its point that lie within the
// angle limit of its own face (the face's normal where that sum vanishes). Where all faces
// at a point lie within the limit of each other, which is nearly every point of a smooth
// mesh, that sum is the same for every corner there and is made once for the point: one
// pass over the polygons makes the faces' normals, one sums each point's faces and measures
// their spread, one over the points normalises, one over the polygons writes the corners.
// Only the corners at points whose faces spread wider sum for themselves, from a list of just
// those points' faces. Polygons whose corners all name points (every polygon of a sound mesh)
// take a path without a test per corner; a polygon whose corners are all smooth copies its
// points' normals straight.
// The passes that need no order run on the host's workers, a block of polygons or points at
// a time; the sums run in polygon order on one thread, so that every point adds its faces in
// the same order whatever the machine. The faces' normals wait in the polygons' own places of
// the new block (its pages are first touched by the workers that way), which each polygon's
// corners then take over.
Vector32* PolygonObject::CreatePhongNormals() const {
  if (_polygons.empty()) return nullptr;
  const size_t count = _polygons.size();
  const size_t pointCount = _points.size();
  // Every corner is written below (a triangle's fourth too): the block is not cleared first.
  Vector32* normals = host_memory::NewUncleared<Vector32>(static_cast<Int>(count * 4));
  if (!normals) return nullptr;

  const BaseTag* phong = GetTag(Tphong);
  Float limit = PI;  // no angle limit: every face at a point counts
  if (phong && phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT, true))
    limit = std::min(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE, DegToRad(80.0)), PI);
  if (!phong || limit <= 0.0) {
    WriteFlatNormals(_points.data(), pointCount, _polygons.data(), count, normals);
    return normals;
  }
  PhongPasses passes(_points.data(), pointCount, _polygons.data(), count, normals, limit);
  const bool everyInside = passes.WriteFaceNormals();
  passes.GatherPointFaces();
  if (passes.NormalizeSmoothPoints()) passes.CollectSpreadFaces();
  passes.WriteCorners(everyInside);
  return normals;
}

// ---- camera

CameraObject* CameraObject::Alloc() {
  BaseObject* op = BaseObject::Alloc(Ocamera);
  if (auto* cam = dynamic_cast<CameraObject*>(op)) return cam;
  BaseObject::Free(op);
  return nullptr;
}

Int32 CameraObject::GetProjection() const { return _data.GetInt32(CAMERA_PROJECTION, Pperspective); }
void CameraObject::SetProjection(Int32 projection) { SetParameter(DescID(CAMERA_PROJECTION), GeData(projection)); }
Float CameraObject::GetFocus() const { return _data.GetFloat(CAMERA_FOCUS, 36.0); }
void CameraObject::SetFocus(Float focus) { SetParameter(DescID(CAMERA_FOCUS), GeData(focus)); }
Float CameraObject::GetAperture() const { return _data.GetFloat(CAMERAOBJECT_APERTURE, 36.0); }
void CameraObject::SetAperture(Float aperture) { SetParameter(DescID(CAMERAOBJECT_APERTURE), GeData(aperture)); }
Float CameraObject::GetZoom() const { return _data.GetFloat(CAMERA_ZOOM, 1.0); }
void CameraObject::SetZoom(Float zoom) { SetParameter(DescID(CAMERA_ZOOM), GeData(zoom)); }
Int32 CameraObject::GetStereoMode() const { return _data.GetInt32(CAMERAOBJECT_STEREO_MODE, CAMERA_STEREO_MONO); }
void CameraObject::SetStereoMode(Int32 mode) { SetParameter(DescID(CAMERAOBJECT_STEREO_MODE), GeData(mode)); }
Int32 CameraObject::GetStereoCameraCount(const BaseDocument*, const BaseDraw*, const RenderData*) const {
  return GetStereoMode() == CAMERA_STEREO_MONO ? 0 : 2;
}

#include "host_testing_objects.h"

namespace {
// Eyes whose query the tests made fail, by camera and eye index.
std::mutex g_failedEyesMutex;
std::set<std::pair<const void*, Int32>> g_failedEyes;

bool IsEyeFailed(const void* camera, Int32 index) {
  const std::lock_guard lock(g_failedEyesMutex);
  return g_failedEyes.count({camera, index}) != 0;
}
}  // namespace

void hosttest::FailStereoEye(const BaseObject* camera, Int32 index) {
  const std::lock_guard lock(g_failedEyesMutex);
  g_failedEyes.insert({camera, index});
}

void hosttest::ResetStereoEyes() {
  const std::lock_guard lock(g_failedEyesMutex);
  g_failedEyes.clear();
}

Bool CameraObject::GetStereoEye(const BaseDocument* doc, const BaseDraw* view, const RenderData* renderData,
                                Int32 index, StereoEye& eye) const {
  if (index < 0 || index >= GetStereoCameraCount(doc, view, renderData) || IsEyeFailed(this, index)) return false;
  const Float separation = _data.GetFloat(CAMERAOBJECT_STEREO_EYESEPARATION, 6.5);
  const Float zeroParallax = std::max(_data.GetFloat(CAMERAOBJECT_STEREO_ZEROPARALLAX, 500.0), 1e-6);
  const Float side = index == 0 ? -0.5 * separation : 0.5 * separation;
  const Matrix mg = GetMg();
  eye.m = mg;
  eye.m.off = mg.off + mg.v1.GetNormalized() * side;
  eye.filmOffsetX = _data.GetFloat(CAMERAOBJECT_FILM_OFFSET_X);
  eye.filmOffsetY = _data.GetFloat(CAMERAOBJECT_FILM_OFFSET_Y);
  const Int32 mode = GetStereoMode();
  if (mode == CAMERA_STEREO_OFFAXIS) {
    // The eye's frustum slides on the film until both meet at the zero-parallax distance:
    // the shift on the film is side * focal / distance, in film widths.
    const Float aperture = GetAperture();
    if (aperture > 0.0) eye.filmOffsetX -= side * GetFocus() / (zeroParallax * aperture);
  } else if (mode == CAMERA_STEREO_ONAXIS) {
    // Turned about the camera's y axis towards the zero-parallax point.
    const Vector target = mg.off + mg.v3.GetNormalized() * zeroParallax;
    const Vector forward = (target - eye.m.off).GetNormalized();
    const Vector up = mg.v2.GetNormalized();
    eye.m.v3 = forward;
    eye.m.v1 = Cross(up, forward).GetNormalized();
    eye.m.v2 = Cross(forward, eye.m.v1);
  }
  eye.name = String(index == 0 ? "Left" : "Right");
  return true;
}

namespace {
void MarkObjectMaterials(BaseObject* object) {
  for (; object; object = object->GetNext()) {
    object->Message(MSG_MARK_MATERIALS, nullptr);
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) tag->Message(MSG_MARK_MATERIALS, nullptr);
    MarkObjectMaterials(object->GetDown());
  }
}
}  // namespace

void hosttest::MarkDocumentMaterials(BaseDocument* doc) {
  if (!doc) return;
  MarkObjectMaterials(doc->GetFirstObject());
  // Materials pass the message on to their branches (a network's nodes among them).
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    material->MultiMessage(MULTIMSG_ROUTE_BROADCAST, MSG_MARK_MATERIALS, nullptr);
}
