#include "plugin/translators/geometry/GeometryTranslator.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <system_error>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/geometry/GeoPointsTranslator.h"
#include "plugin/translators/geometry/PolygonBlocks.h"
#include "plugin/translators/geometry/PolygonWinding.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/geometry/UvSetBuilder.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/MappedOxArray.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Longest object and UV set names that reach messages and parameter names.
constexpr size_t kMaxObjectNameLength = 127;
constexpr size_t kMaxUvSetNameLength = 63;

std::string ObjectName(const BaseList2D* element) {
  std::string name = element ? StringToUtf8(element->GetName()) : std::string();
  if (name.size() > kMaxObjectNameLength) name.resize(kMaxObjectNameLength);
  return name;
}

// The host's normals of `source` (four per polygon) into one key of "nlist", in the
// renderer's winding, z negated (directions are never scaled). A mesh that grew since
// PrepareMotionKeys has more polygons than the key holds, so every write is checked against
// the key's end. The number of normals written, -1 when the host gave none.
int64_t CopyPhongNormals(const PolygonObject* source, const CPolygon* polygons, const PolygonBlocks& allBlocks,
                         OtVector* data, uint32_t n) {
  // Read where the host keeps them: a copy of its own would be tens of megabytes of new pages
  // on a big mesh, made and freed on every export.
  const Vector32* normals = source->GetPhongNormalsR();
  if (!normals) return -1;
  // A block at a time on the host's workers, in the blocks of all the polygons unless the
  // host's normals cover fewer of them.
  std::optional<PolygonBlocks> fewer;
  if (source->GetPolygonCount() < allBlocks.PolygonCount()) fewer.emplace(polygons, source->GetPolygonCount());
  const PolygonBlocks& blocks = fewer ? *fewer : allBlocks;
  blocks.ForEach([&](Int32 first, Int32 end, uint64_t start) {
    if (start >= n) return;
    auto at = static_cast<uint32_t>(start);
    auto put = [&](const Vector32& normal) { data[at++] = OtVector{normal.x, normal.y, -normal.z}; };
    for (Int32 i = first; i < end && at < n; ++i) {
      const Vector32* corner = normals + static_cast<size_t>(i) * 4;
      // Room for every corner: no test per corner, the winding written out.
      if (at + 4 <= n) {
        PutWound(polygons[i], corner, put);
        continue;
      }
      int slots[4];
      const int corners = WoundSlots(polygons[i], slots);
      for (int k = 0; k < corners && at < n; ++k) put(corner[slots[k]]);
    }
  });
  return static_cast<int64_t>(std::min<uint64_t>(blocks.FaceVertices(), n));
}

}  // namespace

GeometryTranslator::GeometryTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("GeometryTranslator", element, context) {
  if (element && element->GetType() == Opolygon) _polygonObject = static_cast<PolygonObject*>(element);
}

GeometryTranslator::~GeometryTranslator() { ReleaseMotionVectorSource(); }

bool GeometryTranslator::HasTagUpCacheChain(Int32 type) const {
  BaseList2D* element = GetElement();
  if (!element || !element->IsInstanceOf(Obase)) return false;
  for (BaseObject* o = static_cast<BaseObject*>(element); o; o = o->GetCacheParent())
    if (o->GetTag(type)) return true;
  return false;
}

bool GeometryTranslator::IsRenderedAsPoints() {
  // Asked by several steps of every dirty test (the node, the entry's name): the document
  // holds still during a change scan, so the answer for the element is kept for the scan.
  const uint64_t scan = GetRenderContext() ? GetRenderContext()->GetChangeScan() : 0;
  if (scan != 0 && scan == _pointsModeScan && GetElement() == _pointsModeElement) return _pointsModeInScan;
  const bool points = HasTagUpCacheChain(kMeshParticlesTagId);
  if (scan != 0) {
    _pointsModeScan = scan;
    _pointsModeElement = GetElement();
    _pointsModeInScan = points;
  }
  return points;
}

bool GeometryTranslator::IsVolume() const { return HasTagUpCacheChain(kMeshVolumeTagId); }

bool GeometryTranslator::IsEnabled() {
  if (!AbstractGeometryTranslator::IsEnabled()) return false;
  BaseObject* object = GetGeometryObject();
  if (!object) return false;
  if (object->GetType() != Opolygon) return true;
  const auto* polygonObject = static_cast<PolygonObject*>(object);
  return polygonObject->GetPointCount() != 0 && polygonObject->GetPolygonCount() != 0;
}

void GeometryTranslator::Init() {
  if (!IsRenderedAsPoints()) {
    AbstractGeometryTranslator::Init();
    return;
  }
  BaseObject* geometry = GetGeometryObject();
  if (_pointsNodeName.empty()) {
    _pointsNodeName = DefaultNodeName();
    _pointsBaseName = _pointsNodeName.substr(1);
  }
  if (!_pointsTranslators) _pointsTranslators = std::make_unique<std::map<BaseTag*, GeoPointsTranslator*>>();
  // The tags of the object, else of the nearest generator whose cache holds it.
  std::vector<BaseTag*> tags;
  for (BaseObject* owner = geometry; owner && tags.empty(); owner = owner->GetCacheParent())
    for (BaseTag* tag = owner->GetFirstTag(); tag; tag = tag->GetNext())
      if (tag->GetType() == kMeshParticlesTagId) tags.push_back(tag);
  std::map<BaseTag*, GeoPointsTranslator*> previous;
  previous.swap(*_pointsTranslators);
  for (BaseTag* tag : tags) {
    // Points of a matrix object come in fours, each group encoding one matrix.
    const bool quadruples = tag->GetObject() && tag->GetObject()->GetType() == Omatrix;
    auto it = previous.find(tag);
    GeoPointsTranslator* child = it != previous.end() ? it->second : nullptr;
    if (child) {
      child->SetPointQuadruples(quadruples);
    } else {
      child = new GeoPointsTranslator(geometry, tag, GetRenderContext());
      child->SetExplicitName((_pointsBaseName + "|points").c_str());
      child->SetPointQuadruples(quadruples);
      child->SetRegistered(false);
      // Known before its Init: the shapes it gathers there ask this translator (through their
      // ancestors) whether they render on their own, which the points translator answers.
      (*_pointsTranslators)[tag] = child;
      child->Init();
    }
    AddLink(child, true);
    (*_pointsTranslators)[tag] = child;
  }
}

void GeometryTranslator::ClearLinked() {
  if (!IsRenderedAsPoints()) _pointsTranslators.reset();
  AbstractGeometryTranslator::ClearLinked();
}

bool GeometryTranslator::ShouldExportChild(BaseList2D* child) {
  if (!IsRenderedAsPoints()) return AbstractGeometryTranslator::ShouldExportChild(child);
  if (_pointsTranslators)
    for (const auto& entry : *_pointsTranslators)
      if (entry.second && !entry.second->ShouldExportChild(child)) return false;
  return true;
}

bool GeometryTranslator::RefreshElement() {
  const bool changed = AbstractGeometryTranslator::RefreshElement();
  if (changed) {
    ReleaseConvertedPolygonObject();
    _polygonObject = ResolvePolygonObject();
  }
  return changed;
}

void GeometryTranslator::ClearOverrideObject() {
  AbstractGeometryTranslator::ClearOverrideObject();
  ReleaseConvertedPolygonObject();
  _polygonObject = ResolvePolygonObject();
}

bool GeometryTranslator::IsMotionBlurred() {
  if (!AbstractGeometryTranslator::IsMotionBlurred()) return false;
  BaseTag* tag = GetHostObject(false);
  return !tag || tag->GetDataInstance()->GetBool(OSTREL_TAG_MOTION_BLUR, false);
}

bool GeometryTranslator::UsesMotionVectors() {
  BaseContainer* settings = GetHostObjectData();
  return settings && settings->GetBool(ParamIds::kPolymeshUseMotionVector, false);
}

std::string GeometryTranslator::GetNameSuffix() {
  if (!IsRenderedAsPoints()) return AbstractGeometryTranslator::GetNameSuffix();
  if (_pointsNodeName.empty()) _pointsNodeName = DefaultNodeName();
  return _pointsNodeName;
}

OtNode* GeometryTranslator::GetNode() const {
  if (const_cast<GeometryTranslator*>(this)->IsRenderedAsPoints()) return nullptr;
  return AbstractGeometryTranslator::GetNode();
}

const char* GeometryTranslator::GetNodeEntryName() { return IsRenderedAsPoints() ? "" : EntryNames::kPolymesh; }

Int32 GeometryTranslator::GetTagNodeEntryId() {
  return IsRenderedAsPoints() ? 0 : AbstractGeometryTranslator::GetTagNodeEntryId();
}

OtNode* GeometryTranslator::CreateNode() {
  _polygonObject = ResolvePolygonObject();
  if (!_polygonObject) {
    RendererLogWarning("Failed to setup polygon object of node %s", ObjectName(GetElement()).c_str());
    return nullptr;
  }
  return AbstractGeometryTranslator::CreateNode();
}

void GeometryTranslator::EnsureNode() {
  if (IsRenderedAsPoints()) {
    // The points children export the object; a node of an earlier mesh form goes.
    if (AbstractGeometryTranslator::GetNode()) DisconnectNode();
    return;
  }
  if (GetUpdateFlags() & kGeometryRebuildMask) RecreateNode();
}

Matrix GeometryTranslator::GetGlobalMatrix() {
  // The geometry of a deformed or generated polygon form sits in that object's own space.
  if (_polygonObject) {
    if (GetDeformedPolygonObject() == _polygonObject) return _polygonObject->GetMg();
    BaseObject* source = GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
    if (source && source->GetCache() == _polygonObject) return _polygonObject->GetMg();
  }
  return AbstractGeometryTranslator::GetGlobalMatrix();
}

BaseObject* GeometryTranslator::FindSubdivisionSurface() { return FindAncestorOfType(Osds); }

void GeometryTranslator::ReadPolygonData() {
  _points = nullptr;
  _polygons = nullptr;
  _polygonBlocks.reset();
  _pointCount = _polygonCount = _faceVertexCount = 0;
  if (!_polygonObject) return;
  _points = _polygonObject->GetPointR();
  _polygons = _polygonObject->GetPolygonR();
  _pointCount = _polygonObject->GetPointCount();
  _polygonCount = _polygonObject->GetPolygonCount();
  _polygonBlocks = std::make_unique<const PolygonBlocks>(_polygons, _polygonCount);
  _faceVertexCount = static_cast<Int32>(_polygonBlocks->FaceVertices());
}

void GeometryTranslator::PrepareMotionKeys(Int32 keyCount) {
  static const OtString kVlist(ParamNames::kVlist);
  static const OtString kNlist("nlist");
  if (IsRenderedAsPoints()) return;
  OtNode* node = GetNode();
  if (!node || !_polygonObject) return;
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  _topologyWarned = false;
  _motionVectorMapWarned = false;
  if (!(GetUpdateFlags() & kGeometryRebuildMask)) return;
  const uint8_t deformKeys = static_cast<uint8_t>(HasDeformationMotion() ? std::max<Int32>(keyCount, 1) : 1);
  ReadPolygonData();
  _preparedPointCount = _pointCount;
  _preparedFaceVertexCount = _faceVertexCount;
  _preparedPolygonCount = _polygonCount;
  // Smooth subdivision makes its own normals.
  _preparedNormalCount = IsSmoothSubdivided() ? 0 : static_cast<uint32_t>(_faceVertexCount);
  _preparedKeys = deformKeys;
  // The arrays of these sizes come with the export, which writes them whole: clearing tens of
  // megabytes first would cost as much again. Until then the node holds empty ones, so that a
  // render stopped before the export reads a mesh without points, never undefined values.
  _preparedArraysPending = true;
  OxNodeSetArray(node, kVlist, OxArrayAllocate(0, deformKeys, OX_TYPE_VECTOR));
  OxNodeSetArray(node, kNlist, OxArrayAllocate(0, deformKeys, OX_TYPE_VECTOR));
  // Vector motion blur: every key moves this copy of the object at the frame time, so a mesh
  // whose topology changes within the shutter still blurs.
  ReleaseMotionVectorSource();
  const Int32 transformKeys = HasTransformMotion() ? keyCount : 1;
  if (transformKeys > 1 && UsesMotionVectors()) {
    _motionVectorSource.reset(static_cast<PolygonObject*>(_polygonObject->GetClone(COPYFLAGS_NONE)));
    if (_motionVectorSource) _motionVectorOrigin = _polygonObject;
  }
}

void GeometryTranslator::HostObjectFree::operator()(PolygonObject* object) const {
  BaseObject* doomed = object;
  BaseObject::Free(doomed);
}

void GeometryTranslator::ReleaseMotionVectorSource() {
  if (!_motionVectorSource) return;
  if (_polygonObject == _motionVectorSource.get()) _polygonObject = _motionVectorOrigin;
  _motionVectorSource.reset();
  _motionVectorOrigin = nullptr;
}

bool GeometryTranslator::PlacePreparedArrays(Int32 step) {
  static const OtString kVlist(ParamNames::kVlist);
  static const OtString kNlist("nlist");
  _pointsWritten = _normalsWritten = 0;
  OtNode* node = GetNode();
  if (!node || step < 0) return false;
  if (!_preparedArraysPending) return true;
  _preparedArraysPending = false;
  for (const auto& [name, count] : {std::pair{&kVlist, static_cast<uint32_t>(std::max<Int32>(_preparedPointCount, 0))},
                                    std::pair{&kNlist, _preparedNormalCount}}) {
    OtArray* array = OxArrayAllocate(count, _preparedKeys, OX_TYPE_VECTOR);
    if (!array) continue;
    // This step writes its key (CompletePreparedKey zeroes what it cannot); the keys of the
    // later steps of a motion-blurred mesh are zeroed now, in case the export stops before them.
    if (_preparedKeys > 1) {
      MappedOxArray mapped(array);
      OtVector* data = mapped.As<OtVector>();
      for (uint32_t key = 0; key < _preparedKeys; ++key)
        if (static_cast<Int32>(key) != step) std::fill_n(data + static_cast<size_t>(key) * count, count, OtVector{});
    }
    OxNodeSetArray(node, *name, array);
  }
  return true;
}

void GeometryTranslator::CompletePreparedKey(const OtString& name, Int32 step, uint32_t written) {
  OtArray* array = OxNodeGetArray(GetNode(), name);
  if (!array || step < 0 || step >= OxArrayGetNumKeys(array)) return;
  const uint32_t n = OxArrayGetNumElements(array);
  if (written >= n) return;
  MappedOxArray mapped(array);
  OtVector* key = mapped.As<OtVector>() + static_cast<size_t>(step) * n;
  std::fill(key + written, key + n, OtVector{});
}

void GeometryTranslator::Export(Int32 step) {
  static const OtString kVlist(ParamNames::kVlist);
  static const OtString kNlist("nlist");
  const uint64_t started = OxProfileCounter();
  bool placed = false;
  [&] {
    if (IsRenderedAsPoints() || !GetNode() || !GetGeometryObject()) return;
    AbstractGeometryTranslator::Export(step);
    const Int32 update = GetUpdateFlags();
    if (update & kGeometryRebuildMask) {
      placed = PlacePreparedArrays(step);
      _polygonObject = _motionVectorSource && UsesMotionVectors() ? _motionVectorSource.get() : ResolvePolygonObject();
      if (!_polygonObject) return;
      ReadPolygonData();
      if (_polygonCount == 0) return;
      if (step == 0) BuildShaderIndices();
      ExportGeometry(step);
      if (step == 0) {
        static const OtString kSmoothing("smoothing");
        static const OtString kStepSize(ParamNames::kStepSize);
        ExportVertexMaps();
        ExportStickTexturePref();
        ExportReferencePose();
        OxNodeSetBool(GetNode(), kSmoothing, true);
        // A surface unless the object tag gives a step size (or a mesh-volume tag, below).
        if (!GetHostObject(false) && OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(GetNode()), kStepSize))
          OxNodeSetFlt(GetNode(), kStepSize, 0.0f);
        if (IsVolume()) ExportVolumeSettings();
        ExportSubdivision();
      }
    } else {
      // The creases read the polygons, which may have moved since the last full export.
      if (step == 0 && FindSubdivisionSurface()) {
        _polygonObject = ResolvePolygonObject();
        ReadPolygonData();
        ExportSubdivision();
      }
      // A world-space "Pref" follows the object.
      if (step == 0 && (update & kDirtyMatrix) && _prefWorldSpace) {
        _polygonObject = ResolvePolygonObject();
        ReadPolygonData();
        ExportReferencePose();
      }
      ExportUVSets(false, true);
    }
  }();
  // What this step could not fill of its keys (a mesh that shrank, a step without normals or
  // that stopped early) reads 0.
  if (placed) {
    CompletePreparedKey(kVlist, step, _pointsWritten);
    CompletePreparedKey(kNlist, step, _normalsWritten);
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void GeometryTranslator::Export(int)", GetNode());
}

bool GeometryTranslator::ExportNormals(Int32 step) {
  static const OtString kNlist("nlist");
  PolygonObject* object = _polygonObject;
  OtArray* nlist = OxNodeGetArray(GetNode(), kNlist);
  if (!nlist || OxArrayGetNumElements(nlist) == 0 || !object || step < 0 || step >= OxArrayGetNumKeys(nlist))
    return false;
  // An object without a phong tag gets its normals from a clone smoothed everywhere, so that
  // the user's object is never changed.
  const PolygonObject* source = object;
  std::unique_ptr<PolygonObject, HostObjectFree> clone;
  if (!object->GetTag(Tphong)) {
    clone.reset(static_cast<PolygonObject*>(object->GetClone(COPYFLAGS_NONE)));
    if (!clone) return false;
    if (BaseTag* phong = clone->MakeTag(Tphong)) {
      phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
      phong->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, 0.0);
    }
    source = clone.get();
  }
  const uint32_t n = OxArrayGetNumElements(nlist);
  MappedOxArray mapped(nlist);
  OtVector* data = mapped.As<OtVector>() + static_cast<size_t>(step) * n;
  try {
    if (!_polygonBlocks) return false;
    const int64_t written = CopyPhongNormals(source, _polygons, *_polygonBlocks, data, n);
    _normalsWritten = static_cast<uint32_t>(std::max<int64_t>(written, 0));
    return written >= 0;
  } catch (const std::exception&) {
    return false;  // no memory for the host's normals: the mesh goes without
  }
}

void GeometryTranslator::ExportGeometry(Int32 step) {
  static const OtString kNsides(ParamNames::kNsides);
  static const OtString kVidxs(ParamNames::kVidxs);
  static const OtString kShidxs("shidxs");
  static const OtString kVlist(ParamNames::kVlist);
  if (step > 0 && !HasDeformationMotion()) return;
  OtNode* node = GetNode();
  ExportPoints(step);
  const bool hasNormals = ExportNormals(step);

  if ((_pointCount != _preparedPointCount || _faceVertexCount != _preparedFaceVertexCount ||
       _polygonCount != _preparedPolygonCount) &&
      !_topologyWarned) {
    bool warn = !UsesMotionVectors();
    if (warn) {
      const BaseContainer* settings = GetRenderContext() ? GetRenderContext()->GetVideoPostSettings() : nullptr;
      const Int32 position = settings ? settings->GetInt32(RS_SHUTTER_POSITION, 1) : 1;
      const Float length = settings ? settings->GetFloat(RS_SHUTTER_LENGTH, 0.5) : 0.5;
      if ((position == 0 || position == 2) && length < 1.0) warn = false;
    }
    if (warn)
      RendererLogWarning(
          "%s has changing topology which could result in wrong motion blur; try using vector motion blur if "
          "possible or start / end frame motion blur with length < 1",
          ObjectName(GetGeometryObject()).c_str());
    _topologyWarned = true;
  }
  if (step > 0) return;

  OtArray* nsides = OxArrayAllocate(static_cast<uint32_t>(_polygonCount), 1, OX_TYPE_UINT);
  OtArray* vidxs = OxArrayAllocate(static_cast<uint32_t>(_faceVertexCount), 1, OX_TYPE_UINT);
  const OtArray* vlist = OxNodeGetArray(node, kVlist);
  const uint32_t pointLimit = vlist ? OxArrayGetNumElements(vlist) : 0;
  {
    MappedOxArray sides(nsides), indices(vidxs);
    uint32_t* sideData = sides.As<uint32_t>();
    uint32_t* indexData = indices.As<uint32_t>();
    uint32_t at = 0;
    // An index past the points of "vlist" (a corrupt or growing mesh) is clamped to the last
    // point; a negative one to the first.
    const uint32_t lastPoint = pointLimit ? pointLimit - 1 : 0;
    auto put = [&](Int32 corner) { indexData[at++] = std::min(static_cast<uint32_t>(std::max(corner, 0)), lastPoint); };
    for (Int32 i = 0; i < _polygonCount; ++i) {
      // The corners in the renderer's winding (PolygonWinding.h), written out.
      const CPolygon& polygon = _polygons[i];
      if (IsTriangle(polygon)) {
        sideData[i] = 3;
        put(polygon.c);
        put(polygon.b);
        put(polygon.a);
      } else {
        sideData[i] = 4;
        put(polygon.a);
        put(polygon.d);
        put(polygon.c);
        put(polygon.b);
      }
    }
  }
  OxNodeSetArray(node, kNsides, nsides);
  OxNodeSetArray(node, kVidxs, vidxs);

  if (hasNormals) {
    // Face vertex i takes normal i; any past the normals (a mesh that grew) the last one.
    static const OtString kNlist("nlist");
    static const OtString kNidxs("nidxs");
    const uint32_t normalCount = OxArrayGetNumElements(OxNodeGetArray(node, kNlist));
    const auto faceVertices = static_cast<uint32_t>(std::max<Int32>(_faceVertexCount, 0));
    if (OtArray* nidxs = OxArrayAllocate(faceVertices, 1, OX_TYPE_UINT)) {
      {
        MappedOxArray mapped(nidxs);
        uint32_t* indices = mapped.As<uint32_t>();
        const uint32_t within = std::min(faceVertices, normalCount);
        for (uint32_t i = 0; i < within; ++i) indices[i] = i;
        for (uint32_t i = within; i < faceVertices; ++i) indices[i] = normalCount - 1;
      }
      OxNodeSetArray(node, kNidxs, nidxs);
    }
  }

  if (_shaderIndices) {
    // "shidxs" holds bytes: a selection entry past 255 cannot be addressed and would take
    // another entry's shader; such polygons keep the main shader, with one warning.
    OtArray* shidxs = OxArrayAllocate(static_cast<uint32_t>(_polygonCount), 1, OX_TYPE_BYTE);
    bool overflow = false;
    {
      MappedOxArray mapped(shidxs);
      uint8_t* data = mapped.As<uint8_t>();
      for (Int32 i = 0; i < _polygonCount; ++i) {
        const Int32 index = (*_shaderIndices)[static_cast<size_t>(i)];
        if (index > 255) overflow = true;
        data[i] = index >= 0 && index <= 255 ? static_cast<uint8_t>(index) : 0;
      }
    }
    OxNodeSetArray(node, kShidxs, shidxs);
    if (overflow)
      RendererLogWarning("%s has more than 255 shaded selections; polygons of the further ones get the main shader",
                         ObjectName(GetGeometryObject()).c_str());
  }
  ExportUVSets(true, true);
}

void GeometryTranslator::ExportPoints(Int32 step) {
  static const OtString kVlist(ParamNames::kVlist);
  if (_motionVectorSource && UsesMotionVectors()) {
    ExportMotionVectorPoints(step);
    return;
  }
  OtArray* vlist = OxNodeGetArray(GetNode(), kVlist);
  if (!vlist || !_points || step < 0 || step >= OxArrayGetNumKeys(vlist)) return;
  const uint32_t n = OxArrayGetNumElements(vlist);
  const Float scale = GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0;
  MappedOxArray mapped(vlist);
  OtVector* data = mapped.As<OtVector>() + static_cast<size_t>(step) * n;
  const uint32_t count = std::min(n, static_cast<uint32_t>(std::max<Int32>(_pointCount, 0)));
  for (uint32_t i = 0; i < count; ++i) ConvertVectorToOx(_points[i], data[i], true, scale);
  _pointsWritten = count;
}

void GeometryTranslator::ExportUVSets(bool main, bool extra) {
  if (!_polygonObject) return;
  UVWTag* mainTag = nullptr;
  std::vector<UVWTag*> extraTags;
  for (BaseTag* tag = _polygonObject->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Tuvw) continue;
    if (!mainTag)
      mainTag = static_cast<UVWTag*>(tag);
    else
      extraTags.push_back(static_cast<UVWTag*>(tag));
  }
  if (main) {
    UVWTag* generated = GenerateProjectionUvs();
    ExportUVSet(generated ? generated : mainTag, true, std::string());
    if (generated) {
      BaseTag* doomed = generated;
      BaseTag::Free(doomed);
    }
  }
  if (!extra) return;
  std::set<std::string> exported;
  for (UVWTag* tag : extraTags) {
    std::string name = StringToUtf8(tag->GetName());
    if (name.size() > kMaxUvSetNameLength) name.resize(kMaxUvSetNameLength);
    name = SanitizeNodeName(name);
    if (!exported.insert(name).second) {
      RendererLogWarning("UV set %s of object %s is skipped because an UV set has been already exported with this name",
                         name.c_str(), ObjectName(GetGeometryObject()).c_str());
      continue;
    }
    ExportUVSet(tag, false, name);
  }
}

UVWTag* GeometryTranslator::GenerateProjectionUvs() {
  BaseContainer* settings = GetHostObjectData();
  BaseObject* geometry = GetGeometryObject();
  if (!settings || !geometry || !settings->GetBool(ParamIds::kPolymeshGenerateUvs, false)) return nullptr;
  BaseDocument* doc = GetRenderContext() ? GetRenderContext()->GetDocument() : geometry->GetDocument();
  BaseList2D* linked = settings->GetLink(ParamIds::kPolymeshGenerateUvsTag, doc);
  if (!linked || !linked->IsInstanceOf(Ttexture)) return nullptr;
  // The undeformed object's points, so that the projection sticks to a deforming mesh; a
  // generator has no points of its own and projects its polygon form.
  const BaseObject* projected = geometry->IsInstanceOf(Opolygon) ? geometry : _polygonObject;
  const Matrix placement = geometry->GetMg();
  return GenerateUVW(projected, placement, static_cast<TextureTag*>(linked), placement,
                     doc ? doc->GetRenderBaseDraw() : nullptr);
}

void GeometryTranslator::ExportUVSet(UVWTag* tag, bool main, const std::string& name) {
  OtNode* node = GetNode();
  if (!tag || !node || _faceVertexCount <= 0) return;
  const Int32 tagCount = tag->GetDataCount();
  // The tag's storage is read in place when it holds the polygons' UVWStructs as GetSlow
  // hands them out (a call and a 96-byte copy less per polygon).
  const auto* stored = tag->GetDataSize() == static_cast<Int32>(sizeof(UVWStruct))
                           ? static_cast<const UVWStruct*>(tag->GetLowlevelDataAddressR())
                           : nullptr;
  // The indices are worked out in their own array: no buffer of the builder's per face vertex.
  OtArray* indexArray = OxArrayAllocate(static_cast<uint32_t>(_faceVertexCount), 1, OX_TYPE_UINT);
  if (!indexArray) return;
  OtArray* coordinates = nullptr;
  {
    MappedOxArray mappedIndices(indexArray);
    uint32_t* indices = mappedIndices.As<uint32_t>();
    UvSetBuilder builder(static_cast<uint32_t>(_faceVertexCount), static_cast<uint32_t>(std::max<Int32>(_pointCount, 0)),
                         indices);
    // Made once: clearing 96 bytes for every polygon costs more than reading them.
    static const UVWStruct kNoUvw;
    const CPolygon* const polygons = _polygons;
    const Int32 polygonCount = _polygonCount;
    uint32_t at = builder.SetInOrder([&](const auto& set) {
      UVWStruct copy;
      // The renderer's v runs the other way. Face vertices of one point mostly share a pair.
      auto put = [&](Int32 point, const Vector& uv) {
        set(static_cast<uint32_t>(point), static_cast<float>(uv.x), static_cast<float>(1.0 - uv.y));
      };
      for (Int32 i = 0; i < polygonCount; ++i) {
        const CPolygon& polygon = polygons[i];
        // A tag shorter than the mesh leaves the further polygons at (0, 1).
        const UVWStruct* uvw = &kNoUvw;
        if (i < tagCount) {
          if (stored) {
            uvw = stored + i;
            // 96 bytes a polygon: the reads run ahead of the hardware's own prefetching.
            __builtin_prefetch(stored + std::min(i + 16, tagCount - 1));
          } else {
            copy = tag->GetSlow(i);
            uvw = &copy;
          }
        }
        // The corners in the renderer's winding (PolygonWinding.h), written out.
        if (IsTriangle(polygon)) {
          put(polygon.c, uvw->c);
          put(polygon.b, uvw->b);
          put(polygon.a, uvw->a);
        } else {
          put(polygon.a, uvw->a);
          put(polygon.d, uvw->d);
          put(polygon.c, uvw->c);
          put(polygon.b, uvw->b);
        }
      }
    });
    // Every face vertex has a pair (the counts come from the same polygons); should they ever
    // differ, the rest are (0, 1) rather than undefined.
    while (at < static_cast<uint32_t>(_faceVertexCount)) builder.Set(at++, 0.0f, 1.0f);
    builder.Build();
    builder.FillIndices(indices);
    coordinates = OxArrayAllocate(builder.UniqueCount(), 1, OX_TYPE_VECTOR2);
    MappedOxArray mappedCoordinates(coordinates);
    builder.FillUnique(mappedCoordinates.As<OtVector2>());
  }
  if (main) {
    static const OtString kUvidxs("uvidxs");
    static const OtString kUvlist(ParamNames::kUvlist);
    OxNodeSetArray(node, kUvidxs, indexArray);
    OxNodeSetArray(node, kUvlist, coordinates);
    return;
  }
  OxNodeDeclare(node, name, "indexed VECTOR2");
  OxNodeSetArray(node, name + "idxs", indexArray);
  OxNodeSetArray(node, name, coordinates);
}

void GeometryTranslator::BuildShaderIndices() {
  _shaderIndices.reset();
  if (!_polygonObject) return;
  const auto& selections = GetMaterialAssignment().selections;
  auto hasShader = [&](Int32 entry) {
    return entry >= 1 && static_cast<size_t>(entry) <= selections.size() &&
           selections[static_cast<size_t>(entry - 1)].shader != nullptr;
  };
  for (BaseTag* tag = _polygonObject->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Tpolygonselection) continue;
    const std::string tagName = StringToUtf8(tag->GetName());
    Int32 match = 0;
    for (size_t k = 0; k < selections.size(); ++k) {
      if (selections[k].hasRecord && selections[k].name == tagName) {
        match = static_cast<Int32>(k + 1);
        break;
      }
    }
    if (match == 0) continue;
    const BaseSelect* selected = static_cast<SelectionTag*>(tag)->GetBaseSelect();
    for (Int32 segment = 0; segment < selected->GetSegments(); ++segment) {
      Int32 first = 0, last = -1;
      if (!selected->GetRange(segment, _polygonCount, &first, &last)) continue;
      for (Int32 k = std::max<Int32>(first, 0); k <= last && k < _polygonCount; ++k) {
        if (!_shaderIndices) _shaderIndices = std::make_unique<std::vector<Int32>>(static_cast<size_t>(_polygonCount), 0);
        Int32& current = (*_shaderIndices)[static_cast<size_t>(k)];
        if (current >= match) continue;
        // A later entry wins, but one without a material never takes polygons from one with.
        if (current == 0 || hasShader(match) || !hasShader(current)) current = match;
      }
    }
  }
  if (!_shaderIndices && !selections.empty())
    _shaderIndices = std::make_unique<std::vector<Int32>>(static_cast<size_t>(_polygonCount), 0);
}

void GeometryTranslator::StoreDirtySnapshot() {
  AbstractGeometryTranslator::StoreDirtySnapshot();
  BaseObject* subdivision = FindSubdivisionSurface();
  _subdivisionDirty = subdivision ? static_cast<Int32>(subdivision->GetDirty(DIRTYFLAGS_DATA)) : 0;
  BaseObject* source = GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
  _cacheStamp.Set(source ? source->GetCache() : nullptr);
  ReleaseMotionVectorSource();
  _shaderIndices.reset();
}

void GeometryTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  Int32 dirty = GetDirtyFlags();
  if (dirty & kDirtyData) return;
  BaseObject* subdivision = FindSubdivisionSurface();
  if ((subdivision ? static_cast<Int32>(subdivision->GetDirty(DIRTYFLAGS_DATA)) : 0) != _subdivisionDirty) {
    SetDirtyFlags(dirty | kDirtyData);
    return;
  }
  BaseObject* source = GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
  ObjectDirtyStamp fresh;
  fresh.Set(source ? source->GetCache() : nullptr);
  if (fresh.Differs(_cacheStamp)) SetDirtyFlags(dirty | kDirtyData);
}
