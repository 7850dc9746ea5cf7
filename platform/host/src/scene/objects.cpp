// Objects: matrices, modes, tags, caches, point and polygon data.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include "c4d_basematerial.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "elements/element_internal.h"
#include "elements/registry_internal.h"
#include "scene/phong_normals_cache_internal.h"
#include "document_info_internal.h"

BaseObject::BaseObject(Int32 type) : BaseList2D(type, Obase), _tags(std::make_unique<GeListHead>(this, nullptr, HDIRTYFLAGS_TAG)) {}

BaseObject::~BaseObject() {
  ReleaseNodeData();
  // The cache may be a chain of siblings and is freed as one, while the deform cache is always a
  // single object.
  FreeCacheChain(_cache);
  delete _deformCache;
  _tags.reset();
}

BaseObject* BaseObject::Alloc(Int32 type) {
  // The type may belong to an element that is no object, such as a tag. Such an element is deleted
  // and the caller gets nullptr, as it does when nothing was created.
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
  // An unregistered type has no info bits, so tests such as the one for OBJECT_INPUT in CacheKey
  // come out false.
  return reg ? reg->info : 0;
}

Matrix BaseObject::GetMl() const { return _ml; }

// Scale acts first, then rotation, then the move. With position (10, 0, 0), scale 2 and no
// rotation, the point (1, 0, 0) lands at (12, 0, 0). Any change of the three parts must be
// followed by this call, or GetMl returns the old matrix.
void BaseObject::UpdateLocalMatrix() { _ml = MatrixMove(_pos) * HPBToMatrix(_rot) * MatrixScale(_scale); }

// The matrix is split into position, scale and rotation and rebuilt from them, so GetMl and the
// relative values agree. What those parts cannot express, such as shear, is not kept.
void BaseObject::SetMl(const Matrix& m) {
  _pos = m.off;
  _scale = m.GetScale();
  _rot = MatrixToHPB(m);
  UpdateLocalMatrix();
  SetDirty(DIRTYFLAGS_MATRIX);
}

Matrix BaseObject::GetUpMg() const {
  // A real parent takes precedence. Only the top objects of a cache rely on _cacheParent; deeper
  // ones reach the generator by climbing through their parents.
  if (GetUp()) return GetUp()->GetMg();
  if (_cacheParent) return _cacheParent->GetMg();
  return Matrix();
}

Matrix BaseObject::GetMg() const { return GetUpMg() * GetMl(); }

// The inverse of the parent's matrix turns the global placement into a local one. Under an
// unrotated, unscaled parent at x = 100, a wanted global x of 130 gives a local x of 30.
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
  // nr is counted down only on tags of the wanted type, because && skips the decrement for the
  // others. With nr = 1 the second tag of that type is returned.
  for (BaseTag* t = GetFirstTag(); t; t = t->GetNext())
    if (t->GetType() == type && nr-- == 0) return t;
  return nullptr;
}

void BaseObject::InsertTag(BaseTag* tag, BaseTag* pred) {
  if (!tag) return;
  _tags->InsertAfter(tag, pred);
  // As the host does: a tag that lands on another object than before hears of it.
  const bool moved = tag->_lastObject && tag->_lastObject != this;
  // The new owner is recorded before the message goes out, so a handler already sees it. A tag
  // inserted for the first time has no earlier object and gets no MSG_UPDATE.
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
  // Only the top objects of a cache carry _cacheParent, so the search climbs to the root first.
  // The result is nullptr for an object outside any cache.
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
  // The extra 1 makes the presence of a Phong tag count even while its own counter is 0, so adding
  // or removing one changes the key. A data count of 5 and a Phong count of 2 give 8.
  if (const BaseTag* phong = op->GetTag(Tphong)) key += phong->GetDirty(DIRTYFLAGS_DATA) + 1;
  if (op->GetInfo() & OBJECT_INPUT)
    for (const BaseObject* c = op->GetDown(); c; c = c->GetNext()) key += c->GetHDirty(HDIRTYFLAGS_ALL) + c->GetDirty(DIRTYFLAGS_ALL);
  return key;
}
}  // namespace

// True means the cache has to be built again. Without a cache the answer is always true, so a
// generator that produced nothing is asked again each time.
Bool BaseObject::CheckCache(const HierarchyHelp*) const { return !_cache || CacheKey(this) != _cacheStamp; }

// A cache may hold several top-level objects as a chain of siblings.
void BaseObject::FreeCacheChain(BaseObject* first) {
  while (first) {
    // The successor is read before the links are cleared. Clearing them detaches the object first,
    // so its destruction does not reach into siblings that are freed separately.
    BaseObject* next = first->GetNext();
    first->_next = first->_prev = nullptr;
    delete first;
    first = next;
  }
}

void BaseObject::SetCache(BaseObject* cache) {
  // Setting the same cache again does nothing at all; the stamps below are not refreshed either.
  if (cache == _cache) return;
  FreeCacheChain(_cache);
  _cache = cache;
  if (_cache) {
    // Only a cache that sits in some hierarchy or list is taken out of it. The head of a free
    // chain fails all three tests and keeps its siblings, which Remove would cut off.
    if (_cache->GetUp() || _cache->GetListHead() || _cache->GetPred()) _cache->Remove();
    for (BaseObject* top = _cache; top; top = top->GetNext()) top->_cacheParent = this;
  }
  // The stamps record the state this cache stands for, and CheckCache and IsDirty compare against
  // them later. The cache flag raised below is not among the flags CacheKey reads from this
  // object, so it does not outdate the new cache.
  _cacheStamp = CacheKey(this);
  _cacheDataDirty = GetDirty(DIRTYFLAGS_DATA);
  _cacheMatrixDirty = GetDirty(DIRTYFLAGS_MATRIX);
  SetDirty(DIRTYFLAGS_CACHE);
}

Bool BaseObject::IsDirty(Int32 flags) const {
  // Dirty here means changed since the last SetCache. Flags other than data and matrix are not
  // examined and give false.
  if ((flags & DIRTYFLAGS_DATA) && GetDirty(DIRTYFLAGS_DATA) != _cacheDataDirty) return true;
  if ((flags & DIRTYFLAGS_MATRIX) && GetDirty(DIRTYFLAGS_MATRIX) != _cacheMatrixDirty) return true;
  return false;
}

// A generator clears the list, adds each object it reads, and compares with the list of its last
// build. After rebuilding it calls TouchDependenceList, which makes the current list the one to
// compare with.
void BaseObject::NewDependenceList() { _dependences.clear(); }

void BaseObject::AddDependence(const HierarchyHelp*, BaseObject* op) {
  if (!op) return;
  Dependence dependence;
  dependence.link.SetLink(op);
  // The counter is taken at the moment of adding, so a later change of op shows only once the list
  // is collected anew.
  dependence.dirty = op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX | DIRTYFLAGS_CHILDREN);
  _dependences.push_back(std::move(dependence));
}

Bool BaseObject::CompareDependenceList() const {
  if (_dependences.size() != _touchedDependences.size()) return false;
  for (size_t i = 0; i < _dependences.size(); ++i) {
    // Entries are compared by position, so the same objects in another order count as a change. A
    // link that no longer resolves also counts as one. Two empty lists are equal.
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
    // Remove is unconditional, since a deform cache is one object and not a chain as in SetCache.
    _deformCache->Remove();
    _deformCache->_cacheParent = this;
  }
  SetDirty(DIRTYFLAGS_CACHE);
}

void BaseObject::GetDimension(Vector& mp, Vector& rad) const {
  mp = rad = Vector();
  // An object with ObjectData leaves the answer wholly to it; caches and points are consulted only
  // for the others.
  if (auto* od = dynamic_cast<ObjectData*>(GetNodeData())) {
    od->GetDimension(this, &mp, &rad);
    return;
  }
  const BaseObject* source = _deformCache ? _deformCache : (_cache ? _cache : this);
  const auto* points = dynamic_cast<const PointObject*>(source);
  if (points && points->GetPointCount() > 0) {
    // The bounds start inverted so that the first point replaces both. For x between -50 and 150
    // the center becomes 50 and the radius 100.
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
    // A cache without points of its own is asked in turn, which follows nested caches down. If
    // nothing has points, both results stay at zero.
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
  // These values live in members and not in the container, so they are answered here before the
  // base class sees the id.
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
    // Position, rotation and scale go through their setters because the local matrix has to be
    // rebuilt with them.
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
  // The old unit must be read before it is overwritten at the end, as it decides the conversion.
  // Going from 0 to 1 turns 100 into about 1256.64, and going back restores 100. Any other change
  // of unit leaves the intensity as it is.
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
  // Tags are a branch, so this flag leaves the copy without them. Caches are not copied in either
  // case; the copy has to build its own.
  if (flags & COPYFLAGS_NO_BRANCHES) return true;
  return host_elements::CopyListInto(_tags.get(), dest->_tags.get(), flags, trans);
}

// ---- point and polygon objects

Bool PointObject::ResizePoints(Int32 count) {
  if (count < 0) return false;
  // Existing points up to the new count are kept. Growing may move the storage, so a pointer to
  // the points taken earlier must be fetched again.
  _points.resize(static_cast<size_t>(count));
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

Bool PointObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseObject::CopyInto(dest, flags, trans)) return false;
  static_cast<PointObject*>(dest)->_points = _points;
  static_cast<PointObject*>(dest)->NoteMeshWrite();
  return true;
}

PolygonObject::PolygonObject(Int32 type) : PointObject(type), _phongNormals(std::make_unique<PhongNormalsCache>()) {}

// Defined here, where PhongNormalsCache is a complete type, as the unique_ptr needs when it
// deletes the cache.
PolygonObject::~PolygonObject() = default;

PolygonObject* PolygonObject::Alloc(Int32 pointCount, Int32 polygonCount) {
  BaseObject* op = BaseObject::Alloc(Opolygon);
  auto* poly = dynamic_cast<PolygonObject*>(op);
  if (!poly || !poly->ResizeObject(pointCount, polygonCount)) {
    // op is freed rather than poly, because poly is null when the cast failed. A negative count
    // also ends here, after the object was already created.
    BaseObject::Free(op);
    return nullptr;
  }
  return poly;
}

Bool PolygonObject::ResizeObject(Int32 pointCount, Int32 polygonCount) {
  // Both counts are checked before either list is touched, so a refused call leaves the mesh as it
  // was.
  if (pointCount < 0 || polygonCount < 0) return false;
  _points.resize(static_cast<size_t>(pointCount));
  _polygons.resize(static_cast<size_t>(polygonCount));
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

Bool PolygonObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!PointObject::CopyInto(dest, flags, trans)) return false;
  static_cast<PolygonObject*>(dest)->_polygons = _polygons;
  // The point copy has already noted a write, but the polygons are replaced only after that, so
  // the write is noted again.
  static_cast<PolygonObject*>(dest)->NoteMeshWrite();
  return true;
}
