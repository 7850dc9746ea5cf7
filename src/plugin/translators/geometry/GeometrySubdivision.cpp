// What a polygon mesh adds to its "polymesh" beyond topology: the renderer's subdivision of
// a subdivision surface above it with the creases of its weight tag, the volume settings of
// a mesh rendered as a volume, the object tag's per-object values ("sss_setname",
// "sidedness", "disp_height"), the choice of exported vertex maps and per-face-vertex
// colours.
#include <algorithm>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/translators/geometry/PolygonBlocks.h"
#include "plugin/translators/geometry/PolygonWinding.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/core/MappedOxArray.h"
#include "plugin/util/documents/MeshVolumeTagIds.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The surface's enabled switch, as the host answers for it (not a container value).
bool IsEnabledSurface(BaseObject* surface) {
  static const DescID kEnabled(ID_BASEOBJECT_GENERATOR_FLAG);
  GeData enabled;
  return surface && surface->GetParameter(kEnabled, enabled) && enabled.GetBool();
}

}  // namespace

bool GeometryTranslator::IsSubdivided() {
  if (IsEnabledSurface(FindSubdivisionSurface())) return true;
  const BaseContainer* settings = GetHostObjectData();
  return settings && settings->GetInt32(ParamIds::kPolymeshSubdivType, 0) > 0;
}

bool GeometryTranslator::IsSmoothSubdivided() {
  BaseObject* surface = FindSubdivisionSurface();
  if (IsEnabledSurface(surface)) return surface->GetDataInstance()->GetInt32(SDSOBJECT_TYPE, 0) != SDSOBJECT_TYPE_BILINEAR;
  const BaseContainer* settings = GetHostObjectData();
  if (!settings) return false;
  const Int32 type = settings->GetInt32(ParamIds::kPolymeshSubdivType, 0);
  return type != 0 && type != 2;
}

void GeometryTranslator::ExportSubdivision() {
  static const OtString kSubdivType("subdiv_type");
  static const OtString kSubdivIterations("subdiv_iterations");
  static const OtString kUvSmoothing("subdiv_uv_smoothing");
  static const OtString kCreaseIdxs("crease_idxs");
  static const OtString kCreaseSharpness("crease_sharpness");
  OtNode* node = GetNode();
  BaseObject* surface = FindSubdivisionSurface();
  if (!node || !IsEnabledSurface(surface)) return;
  // An enabled translator of the surface exports the host's subdivided cache instead.
  RenderContext* context = GetRenderContext();
  AbstractTranslator* surfaceTranslator = context ? context->FindTranslator(surface) : nullptr;
  if (surfaceTranslator && surfaceTranslator->IsEnabled()) return;
  const BaseContainer* settings = surface->GetDataInstance();
  OxNodeSetInt(node, kSubdivType, settings->GetInt32(SDSOBJECT_TYPE, 0) == SDSOBJECT_TYPE_BILINEAR ? 2 : 1);
  const Int32 iterations = settings->GetInt32(SDSOBJECT_SUBRAY, 0);
  OxNodeSetByte(node, kSubdivIterations, static_cast<uint8_t>(iterations & 0xff));
  const Int32 uvMode = settings->GetInt32(SDSOBJECT_SUBDIVIDE_UV, 0);
  OxNodeSetInt(node, kUvSmoothing,
               uvMode == SDSOBJECT_SUBDIVIDE_UV_BOUNDARY ? 1 : uvMode == SDSOBJECT_SUBDIVIDE_UV_EDGE ? 3 : 0);

  BaseObject* geometry = GetGeometryObject();
  BaseTag* weightTag = geometry ? geometry->GetTag(Tsdsweight) : nullptr;
  if (!weightTag) return;
  SubdivisionWeights weights;
  if (!weightTag->Message(MSG_GETSUBDIVISIONWEIGHTS, &weights)) return;
  // The tag may hold more points or polygons than the mesh: only those of the mesh count,
  // so that no crease names a point past "vlist" and no polygon is read past the mesh.
  const Int32 points = std::min(weights.pointCount, _pointCount);
  const Int32 polygons = std::min(weights.polygonCount, _polygonCount);
  std::vector<uint32_t> pairs;
  std::vector<float> sharpness;
  const float scale = static_cast<float>(iterations) + 1.0f;
  auto add = [&](Int32 a, Int32 b, float weight) {
    pairs.push_back(static_cast<uint32_t>(a));
    pairs.push_back(static_cast<uint32_t>(b));
    sharpness.push_back(scale * weight * weight);
  };
  for (Int32 j = 0; weights.pointWeights && j < points; ++j)
    if (weights.pointWeights[j] != 0.0f) add(j, j, weights.pointWeights[j]);
  for (Int32 k = 0; weights.edgeWeights && _polygons && k < polygons; ++k) {
    const CPolygon& p = _polygons[k];
    const Float32* e = weights.edgeWeights + static_cast<size_t>(k) * 4;
    if (e[0] != 0.0f) add(p.a, p.b, e[0]);
    if (e[1] != 0.0f) add(p.b, p.c, e[1]);
    if (!IsTriangle(p) && e[2] != 0.0f) add(p.c, p.d, e[2]);
    if (e[3] != 0.0f) add(p.d, p.a, e[3]);
  }
  OtArray* idxs = OxArrayAllocate(static_cast<uint32_t>(pairs.size()), 1, OX_TYPE_UINT);
  OtArray* sharp = OxArrayAllocate(static_cast<uint32_t>(sharpness.size()), 1, OX_TYPE_FLOAT);
  for (size_t i = 0; idxs && i < pairs.size(); ++i) OxArraySetUInt(idxs, static_cast<uint32_t>(i), pairs[i]);
  for (size_t i = 0; sharp && i < sharpness.size(); ++i) OxArraySetFlt(sharp, static_cast<uint32_t>(i), sharpness[i]);
  OxNodeSetArray(node, kCreaseIdxs, idxs);
  OxNodeSetArray(node, kCreaseSharpness, sharp);
  const BaseContainer* weightSettings = weightTag->GetDataInstance();
  if (weightSettings->GetBool(SDSWEIGHT_OVERRIDE_ITERATIONS, false))
    OxNodeSetByte(node, kSubdivIterations, static_cast<uint8_t>(weightSettings->GetInt32(SDSWEIGHT_ITERATIONS, 0) & 0xff));
}

void GeometryTranslator::ExportVolumeSettings() {
  static const OtString kStepSize(ParamNames::kStepSize);
  static const OtString kVolumePadding(ParamNames::kVolumePadding);
  OtNode* node = GetNode();
  BaseObject* geometry = GetGeometryObject();
  if (!node || !geometry || !IsVolume()) return;
  BaseTag* tag = geometry->GetTag(kMeshVolumeTagId);
  for (BaseObject* parent = geometry->GetCacheParent(); !tag && parent; parent = parent->GetCacheParent())
    tag = parent->GetTag(kMeshVolumeTagId);
  if (!tag) return;
  RenderContext* context = GetRenderContext();
  const Float scale = context ? context->GetUnitScale() : 1.0;
  const BaseContainer* settings = tag->GetDataInstance();
  OxNodeSetFlt(node, kStepSize, static_cast<float>(settings->GetFloat(MESH_VOLUME_STEP_SIZE, 0.0) * scale));
  OxNodeSetFlt(node, kVolumePadding, static_cast<float>(settings->GetFloat(MESH_VOLUME_PADDING, 0.0) * scale));
}

void GeometryTranslator::ExportUserIds(Int32 key) {
  static const OtString kSssSetName("sss_setname");
  static const OtString kDispHeight("disp_height");
  AbstractGeometryTranslator::ExportUserIds(key);
  OtNode* node = GetNode();
  if (key != 0 || !node) return;
  if (BaseTag* tag = GetHostObject(false)) {
    const std::string setName = tag->GetDataInstance()->GetString(OSTREL_TAG_SSS_SET_NAME).GetUtf8();
    if (!setName.empty()) {
      if (!OxNodeLookUpUserParameter(node, kSssSetName)) OxNodeDeclare(node, kSssSetName, "constant STRING");
      OxNodeSetStr(node, kSssSetName, OtString(setName.c_str()));
    }
    // The tag's two-sided switch (on in every new tag, shown nowhere) off makes the mesh
    // one-sided; on, the tag's "sidedness" mask stands, as the user gave it with the entry's
    // other values.
    if (!tag->GetDataInstance()->GetBool(OSTREL_TAG_TWO_SIDED, true)) ExportSidedness(tag, OSTREL_TAG_TWO_SIDED);
    return;
  }
  // Without the tag, the entry's default height (a length) in renderer units.
  TranslatorUtil* util = GetTranslatorUtil();
  C4DOxParamSet* params = util ? util->GetEntryParameters(EntryNames::kPolymesh) : nullptr;
  const C4DOxParam* height = params ? params->FindParamByName(kDispHeight) : nullptr;
  if (!height) return;
  RenderContext* context = GetRenderContext();
  const Float scale = context ? context->GetUnitScale() : 1.0;
  OxNodeSetFlt(node, kDispHeight, static_cast<float>(height->defaultValue.GetFloat() * scale));
}

void GeometryTranslator::CollectVertexMaps(std::vector<BaseTag*>& tags) {
  BaseObject* object = _polygonObject ? _polygonObject : GetGeometryObject();
  if (!object) return;
  BaseTag* tag = GetHostObject(false);
  const BaseContainer* settings = tag ? tag->GetDataInstance() : nullptr;
  if (!settings) {
    CollectVertexMapTags(object, tags);
    return;
  }
  const Int32 mode = settings->GetInt32(ParamIds::kPolymeshVertexmapExport, 0);
  if (mode == 2) {
    CollectVertexMapTags(object, tags);
  } else if (mode == 1) {
    const auto* list =
        static_cast<const InExcludeData*>(settings->GetCustomDataType(ParamIds::kPolymeshVertexmaps, CUSTOMDATATYPE_INEXCLUDE_LIST));
    RenderContext* context = GetRenderContext();
    for (Int32 i = 0; list && i < list->GetObjectCount(); ++i) {
      BaseList2D* listed = list->ObjectFromIndex(context ? context->GetDocument() : nullptr, i);
      if (listed && (listed->GetType() == Tvertexmap || listed->GetType() == Tvertexcolor))
        tags.push_back(static_cast<BaseTag*>(listed));
    }
  }
}

void GeometryTranslator::ExportUserDataChannel(BaseTag* tag, const std::string& name) {
  AbstractGeometryTranslator::ExportUserDataChannel(tag, name);
  OtNode* node = GetNode();
  if (!node || !tag || tag->GetType() != Tvertexcolor) return;
  const auto* colors = static_cast<const VertexColorTag*>(tag);
  if (colors->IsPerPointColor() || !_polygons || !_polygonBlocks) return;
  // Four colours per polygon: one per face vertex, in the mesh's winding.
  const auto count = static_cast<uint32_t>(_faceVertexCount);
  OtArray* indices = OxArrayAllocate(count, 1, OX_TYPE_UINT);
  OtArray* values = OxArrayAllocate(count, 1, OX_TYPE_RGBA);
  if (!indices || !values) {
    if (indices) OxArrayDestroy(indices);
    if (values) OxArrayDestroy(values);
    return;
  }
  // The tag's storage is read in place when it holds the corner colours as GetPolygonColor
  // hands them out; corners past its end are black and transparent either way.
  const auto* stored = colors->GetDataSize() == static_cast<Int32>(sizeof(ColorA32))
                           ? static_cast<const ColorA32*>(colors->GetLowlevelDataAddressR())
                           : nullptr;
  const size_t storedCount = static_cast<size_t>(std::max<Int32>(colors->GetDataCount(), 0));
  auto corner = [&](Int32 polygon, int slot) {
    if (!stored) return colors->GetPolygonColor(polygon, slot);
    const size_t at = static_cast<size_t>(polygon) * 4 + static_cast<size_t>(slot);
    return at < storedCount ? stored[at] : ColorA32();
  };
  {
    MappedOxArray mappedIndices(indices), mappedValues(values);
    uint32_t* index = mappedIndices.As<uint32_t>();
    OtRGBA* value = mappedValues.As<OtRGBA>();
    // A block of polygons at a time on the host's workers: both arrays are new memory.
    _polygonBlocks->ForEach([&](Int32 first, Int32 end, uint64_t start) {
      if (start >= count) return;
      auto position = static_cast<uint32_t>(start);
      for (Int32 i = first; i < end && position < count; ++i) {
        int slots[4];
        const int corners = WoundSlots(_polygons[i], slots);
        const size_t firstCorner = static_cast<size_t>(i) * 4;
        if (stored && firstCorner + 4 <= storedCount && position + 4 <= count) {
          // The common case, read straight from the tag: every corner stored, room for all, the
          // winding written out.
          const ColorA32* polygon = stored + firstCorner;
          auto put = [&](const ColorA32& c) {
            index[position] = position;
            value[position++] = OtRGBA{c.x, c.y, c.z, c.w};
          };
          PutWound(_polygons[i], polygon, put);
          continue;
        }
        for (int k = 0; k < corners && position < count; ++k, ++position) {
          const ColorA32 c = corner(i, slots[k]);
          index[position] = position;
          value[position] = OtRGBA{c.x, c.y, c.z, c.w};
        }
      }
    });
  }
  OxNodeDeclare(node, name.c_str(), "indexed RGBA");
  OxNodeSetArray(node, OtString((name + "idxs").c_str()), indices);
  OxNodeSetArray(node, OtString(name.c_str()), values);
}
