/*
 * Shared export and change detection for lights: writes matrix keys, colour, temperature, filters
 * and light group to the light's renderer node, and can turn a mesh into an emitter. Helper nodes
 * for temperature and colour correction sit between the colour's source and the light, stay alive
 * across exports, and are looked through on a re-export to find the real source. Colour and
 * intensity are read from the node and changed in place, so the caller must write them afresh
 * before each export. When both helpers are used on the colour, the correction has to be exported
 * before the temperature. Dirty tests compare the current document with what the last snapshot
 * stored.
 */
#include "plugin/translators/lights/AbstractLightTranslator.h"

#include <cmath>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "c4d_thread.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/display/RenderContext.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/translators/framework/PolygonShapeTranslator.h"
#include "plugin/util/colour/ColorTemperature.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/documents/ShaderLinkIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RayVisibility.h"
#include "plugin/util/documents/LightSettingIds.h"

namespace {

// Renderer parameter names, made once per process.
struct LightNames {
  OtString intensity{ParamNames::kIntensity}, color{ParamNames::kColor}, filters{"filters"}, aov{"aov"};
  OtString matrix{ParamNames::kMatrix}, motionStart{ParamNames::kMotionStart}, motionEnd{ParamNames::kMotionEnd};
  OtString input1{ParamNames::kInput1}, input2{ParamNames::kInput2};
};
// A function-local static, so the strings are made on the first call and not during static
// initialisation.
const LightNames& Names() {
  static const LightNames names;
  return names;
}

// The output name of a colour link's component index ("r" .. "a"; empty for the whole colour).
const char* OutputComponentName(int component) { return GetComponentSuffix(GetLinkComponent(OX_TYPE_RGBA, component)); }

UInt32 SelectionDirtyCount(BaseList2D* element) {
  // The selection object's list edits count as data changes.
  return element ? element->GetDirty(DIRTYFLAGS_DATA) : 0;
}

}  // namespace

AbstractLightTranslator::AbstractLightTranslator(const char* className, BaseList2D* element, RenderContext* context)
    : AbstractTranslator("AbstractLightTranslator", element, context) {
  AddClassName(className);
}

BaseDocument* AbstractLightTranslator::LightDocument() const {
  RenderContext* context = GetRenderContext();
  return context ? context->GetDocument() : nullptr;
}

BaseContainer* AbstractLightTranslator::GetLightData() {
  BaseList2D* object = GetLightObject();
  return object ? object->GetDataInstance() : nullptr;
}

// Null when there is no light object or no filter list; callers treat both as having no filters.
InExcludeData* AbstractLightTranslator::GetLightFilterList() {
  BaseContainer* data = GetLightData();
  if (!data) return nullptr;
  return static_cast<InExcludeData*>(data->GetCustomDataType(LIGHT_FILTERS, CUSTOMDATATYPE_INEXCLUDE_LIST));
}

// A mesh light also follows its mesh: if the mesh's translator is disabled, so is the light. A
// mesh that has no translator does not disable it.
bool AbstractLightTranslator::IsEnabled() {
  if (!AbstractTranslator::IsEnabled()) return false;
  BaseList2D* object = GetLightObject();
  if (!object || !object->IsInstanceOf(Obase) || !IsObjectRenderable(static_cast<BaseObject*>(object))) return false;
  if (IsMeshLight()) {
    BaseObject* mesh = GetMeshLightObject(false);
    AbstractTranslator* meshTranslator = mesh && GetRenderContext() ? GetRenderContext()->FindTranslator(mesh) : nullptr;
    return meshTranslator ? meshTranslator->IsEnabled() : true;
  }
  return true;
}

// The filters' translators are requested here because ExportLightFilters only looks translators up
// and leaves out a filter that has none.
void AbstractLightTranslator::Init() {
  if (!GetLightData()) return;
  if (InExcludeData* filters = GetLightFilterList()) {
    BaseDocument* doc = LightDocument();
    for (Int32 i = 0; i < filters->GetObjectCount(); ++i)
      if (BaseList2D* filter = filters->ObjectFromIndex(doc, i)) AcquireLinkedTranslator(filter, false);
  }
  AbstractTranslator::Init();
}

void AbstractLightTranslator::EnsureNode() {
  // A mesh light's node depends on its mesh's node, which may have been rebuilt.
  if (IsMeshLight())
    RecreateNode();
  else
    AbstractTranslator::EnsureNode();
}

// Reserves one matrix with keyCount motion keys, zeroed until the export steps fill it. The key
// count is narrowed to 8 bits, so it must not exceed 255.
void AbstractLightTranslator::PrepareMotionKeys(Int32 keyCount) {
  OtNode* node = GetNode();
  if (!node || !GetElement() || keyCount < 1) return;
  OxNodeSetArray(node, Names().matrix, CreateZeroedOxArray(1, static_cast<uint8_t>(keyCount), OX_TYPE_MATRIX));
}

void AbstractLightTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseList2D* object = GetLightObject();
  if (!node || !object) return;
  // Later motion steps add only their matrix. The rest is written once at step 0, which also keeps
  // the in-place intensity scaling below from being applied once per key.
  if (step != 0) {
    GetStepMatrix(step);
    return;
  }
  const LightNames& n = Names();
  // A hidden object keeps its node but gives no light; the unit scaling further down leaves the
  // zero as it is.
  if (!object->IsInstanceOf(Obase) || !IsObjectRenderable(static_cast<BaseObject*>(object)))
    OxNodeSetFlt(node, n.intensity, 0.0f);
  ExportTemperature(GetLightData());
  ExportLightFilters();
  RenderContext* context = GetRenderContext();
  if (context && IsMotionBlurred()) {
    OxNodeSetFlt(node, n.motionStart, static_cast<float>(context->GetShutterStart()));
    OxNodeSetFlt(node, n.motionEnd, static_cast<float>(context->GetShutterEnd()));
  }
  // Lights whose intensity falls off with distance are authored for centimetre scenes; a
  // scene in other units would come out brighter or darker by the square of the scale.
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  C4DOxLights* lights = C4DOxLights::GetInstance(true);
  auto* info = entry && lights
                   ? static_cast<C4DOxLightInfo*>(lights->FindByName(OxNodeEntryGetName(entry).c_str(), true))
                   : nullptr;
  if (info && info->distantDependent && context) {
    // A unit scale of 0.01 gives factor 1 and leaves the intensity alone; a scale of 0.1 gives
    // factor 10 and multiplies it by 100. The result replaces the node's value, so a second run
    // without a fresh intensity would scale it again.
    const double factor = 100.0 * context->GetUnitScale();
    OxNodeSetFlt(node, n.intensity, OxNodeGetFlt(node, n.intensity) * static_cast<float>(factor * factor));
  }
  GetStepMatrix(0);
}

// Anything still linked to the helper must be relinked or unlinked first. Clearing the pointer
// makes repeated calls do nothing and lets a later export create a new helper.
void AbstractLightTranslator::DestroyMultiplyNode() {
  if (!_multiplyNode) return;
  OxNodeDestroy(_multiplyNode);
  _multiplyNode = nullptr;
}

// Three outcomes: temperature off restores the colour's own source; multiplying with a linked
// colour goes through a helper node; every other case bakes a constant colour into the light.
void AbstractLightTranslator::ExportTemperature(const BaseContainer* data) {
  OtNode* node = GetNode();
  if (!node) return;
  const LightNames& n = Names();
  if (!data || !data->GetBool(LIGHT_USE_TEMPERATURE)) {
    // The light's colour goes back to its own source when the helper disappears.
    if (_multiplyNode && OxNodeGetLink(node, n.color) == _multiplyNode) {
      // The link may come from a single channel of the source, so the component is carried over
      // along with the node. This has to happen before the helper is destroyed, since its input is
      // the only place read here for the source.
      int component = 0;
      OtNode* source = OxNodeGetLink(_multiplyNode, n.input1, &component);
      if (source)
        OxNodeLinkOutput(source, OutputComponentName(component), node, n.color);
      else
        OxNodeUnlink(node, n.color);
    }
    DestroyMultiplyNode();
    return;
  }
  const bool multiply = data->GetBool(LIGHT_TEMPERATURE_MULTIPLY);
  // Read before any link or value changes, because both the helper's input and the baked product
  // below need the light's own colour.
  const OtRGB color = OxNodeGetRGB(node, n.color);
  // Despite its name, this holds the RGB colour of the chosen temperature.
  const Vector32 black = TemperatureToRGB(static_cast<Float32>(data->GetFloat(LIGHT_TEMPERATURE)));
  if (multiply && OxNodeIsLinked(node, n.color)) {
    int component = 0;
    OtNode* source = OxNodeGetLink(node, n.color, &component);
    // On a re-export the colour is fed by the helper itself: its own input holds the source.
    if (source == _multiplyNode && _multiplyNode) source = OxNodeGetLink(_multiplyNode, n.input1, &component);
    // Created on the first export that needs it and reused afterwards, so the scene keeps one
    // helper per light.
    if (!_multiplyNode) {
      const std::string name = std::string(OxNodeGetName(node).c_str()) + "_mult";
      _multiplyNode = OxNode(GetRenderContext()->GetUniverse(), EntryNames::kMultiply, name.c_str());
    }
    if (!_multiplyNode) return;
    OxNodeSetRGB(_multiplyNode, n.input1, color.r, color.g, color.b);
    // On a re-export the helper's input may have no source left. The input is then unlinked and
    // the constant set just above is what gets multiplied.
    if (source && source != _multiplyNode)
      OxNodeLinkOutput(source, OutputComponentName(component), _multiplyNode, n.input1);
    else
      OxNodeUnlink(_multiplyNode, n.input1);
    OxNodeSetRGB(_multiplyNode, n.input2, black.x, black.y, black.z);
    OxNodeLink(_multiplyNode, n.color, node);
    return;
  }
  // Without multiplying, the temperature replaces the light's colour, even a linked one. With it,
  // channels are multiplied: temperature (1, 0.8, 0.6) and colour (0.5, 0.5, 1) give (0.5, 0.4,
  // 0.6).
  Vector32 result = black;
  if (multiply) result = Vector32(black.x * color.r, black.y * color.g, black.z * color.b);
  // Unlinking comes before DestroyMultiplyNode, so the light is never left pointing at a destroyed
  // helper.
  OxNodeUnlink(node, n.color);
  OxNodeSetRGB(node, n.color, result.x, result.y, result.z);
  DestroyMultiplyNode();
}

// The kept filters stay in the order of the object's list. The array is written on every run, so a
// filter removed from the list also disappears from the node.
void AbstractLightTranslator::ExportLightFilters() {
  OtNode* node = GetNode();
  if (!node) return;
  std::vector<AbstractTranslator*> kept;
  if (InExcludeData* list = GetLightFilterList()) {
    BaseDocument* doc = LightDocument();
    RenderContext* context = GetRenderContext();
    for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
      BaseList2D* element = list->ObjectFromIndex(doc, i);
      AbstractTranslator* translator = element && context ? context->FindTranslator(element) : nullptr;
      if (!translator) continue;
      if (!translator->HasShaderClassification(SHADER_CLASS_LIGHT_FILTER)) {
        RendererLogWarning("%s is not a valid light filter", StringToStdString(element->GetName()).c_str());
        continue;
      }
      // Translators are gathered first because the array needs its final size, which is known only
      // after the unusable entries are dropped.
      kept.push_back(translator);
    }
  }
  // No filter: an empty list (the parameter is an array, which takes no plain null).
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(kept.size()), 1, OX_TYPE_NODE);
  for (size_t i = 0; i < kept.size(); ++i) OxArraySetPtr(array, static_cast<uint32_t>(i), kept[i]->GetNode());
  OxNodeSetArray(node, Names().filters, array);
}

void AbstractLightTranslator::ExportAovLightGroup(BaseList2D* element) {
  OtNode* node = GetNode();
  if (!element || !node) return;
  const BaseContainer* data = element->GetDataInstance();
  const std::string group = data ? StringToStdString(data->GetString(LIGHT_GROUP)) : std::string();
  char buffer[128];
  // Cutting the name to 127 bytes leaves room for the terminator in the 128-byte buffer.
  SanitizeNodeName(group.substr(0, 127).c_str(), buffer, sizeof buffer);
  OxNodeSetStr(node, Names().aov, buffer);
}

// Caches the mesh-light answer: negative means not asked yet, 0 no, 1 yes. It stays fixed until
// InvalidateDirtyState resets it, so a change of light type shows up only after that call.
bool AbstractLightTranslator::IsMeshLightForDirtyTest() {
  if (_meshLightAnswer < 0) _meshLightAnswer = IsMeshLight() ? 1 : 0;
  return _meshLightAnswer == 1;
}

void AbstractLightTranslator::InvalidateDirtyState() {
  AbstractTranslator::InvalidateDirtyState();
  _meshLightAnswer = -1;
}

void AbstractLightTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  // Cleared first so that selections no longer in the link list drop out. Only selection objects
  // are counted; other linked elements are ignored here and in ComputeDirtyFlags.
  _linkCounts.clear();
  if (InExcludeData* list = GetLightLinkList()) {
    BaseDocument* doc = LightDocument();
    for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
      BaseList2D* element = list->ObjectFromIndex(doc, i);
      if (element && element->GetType() == Oselection) _linkCounts[element] = SelectionDirtyCount(element);
    }
  }
  BaseList2D* object = GetLightObject();
  _needsPolling = object && object->IsInstanceOf(Obase) && static_cast<BaseObject*>(object)->GetTag(Tpolling);
}

// Adds the light's own reasons to the flags the base class has just computed. The stored counts
// are not updated, so a change keeps being reported until StoreDirtySnapshot runs.
void AbstractLightTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  Int32& flags = _dirtyFlags;
  BaseDocument* doc = LightDocument();
  if (InExcludeData* list = GetLightLinkList()) {
    for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
      BaseList2D* element = list->ObjectFromIndex(doc, i);
      if (!element || element->GetType() != Oselection) continue;
      UInt32& stored = _linkCounts[element];  // a new entry starts at 0
      // A stored count of 5 against a current 7 marks the data. A selection added since the
      // snapshot is compared with 0, so it marks the light as soon as its own count is above 0.
      if (stored != SelectionDirtyCount(element)) flags |= kDirtyData;
    }
  }
  if (!(flags & kDirtyMatrix) && GetGlobalMatrix() != GetSnapshotMatrix()) flags |= kDirtyMatrix;
  // Filters: a vanished entry marks the light and leaves the list, so that it marks it once.
  // Off the main thread (the IPR's own scene update) the list stays: editing the document
  // there raced the main thread's edits.
  if (InExcludeData* filters = GetLightFilterList()) {
    RenderContext* context = GetRenderContext();
    const bool mayEdit = GeIsMainThread();
    // Runs backwards so that deleting entry i shifts only entries already visited.
    for (Int32 i = filters->GetObjectCount() - 1; i >= 0; --i) {
      BaseList2D* element = filters->ObjectFromIndex(doc, i);
      if (!element) {
        flags |= kDirtyData;
        // While the entry cannot be deleted, each pass that reaches it marks the light again.
        if (mayEdit) filters->DeleteObject(i);
        continue;
      }
      AbstractTranslator* translator = context ? context->FindTranslator(element) : nullptr;
      // The light's filter array holds node pointers, so a filter whose node is to be made anew
      // forces the light to be exported again.
      if (translator && (translator->NeedsRebuild() || translator->IsDirtyFor(kDirtySelection))) {
        flags |= kDirtyData;
        // One changed filter is enough. Entries with a lower index are not looked at in this pass,
        // so vanished ones among them wait for a later one.
        break;
      }
    }
  }
}

// ---- colour correction ----

namespace {


// The host ids of the "color_correct" entry's parameters.
std::vector<Int32> ColorCorrectIds() {
  // The on/off switch comes first and is present even when the entry's parameters are not found.
  std::vector<Int32> ids{LIGHT_COLOR_CORRECT};
  if (const C4DOxParamSet* params = SharedTranslatorUtil()->GetEntryParameters(EntryNames::kColorCorrect))
    for (const C4DOxParam* param : params->GetParams()) ids.push_back(param->hostId);
  return ids;
}

}  // namespace

// Puts a correction node between the given parameter and its source. On the light's colour it must
// run before ExportTemperature: it links the correction straight to the light, which would bypass
// a multiply helper already in place.
void AbstractLightTranslator::ExportColorCorrect(const char* param) {
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  if (!node || !element || !param) return;
  static const OtString kInput(ParamNames::kInput);
  if (!_colorCorrectNode) {
    const std::string name = std::string(OxNodeGetName(node).c_str()) + "_color_correct";
    _colorCorrectNode = OxNode(GetRenderContext()->GetUniverse(), EntryNames::kColorCorrect, name.c_str());
    if (!_colorCorrectNode) return;
  }
  // The light object carries the entry's settings under "color_correct.<name>".
  ExportEntryParametersTo(GetTranslatorUtil(), _colorCorrectNode, element->GetDataInstance(), 0);
  const OtString name(param);
  const OtRGB color = OxNodeGetRGB(node, name);
  // The light's colour has no alpha, so the correction's RGBA input gets 1.
  OxNodeSetRGBA(_colorCorrectNode, kInput, color.r, color.g, color.b, 1.0f);
  OtNode* source = OxNodeGetLink(node, name);
  // On a re-export the colour is fed by this light's own helpers (the correction, or the
  // temperature's multiply after it): their inputs hold the real source.
  for (int hop = 0; hop < 2 && source && (source == _colorCorrectNode || source == _multiplyNode); ++hop)
    source = OxNodeGetLink(source, source == _colorCorrectNode ? kInput : Names().input1);
  // With both helpers in the chain, the first hop goes from the multiply to the correction and the
  // second from the correction to the real source. The test keeps a helper from being linked to
  // itself; with no source left, the constant input set above is used.
  if (source && source != _colorCorrectNode && source != _multiplyNode)
    OxNodeLink(source, kInput, _colorCorrectNode);
  else
    OxNodeUnlink(_colorCorrectNode, kInput);
  OxNodeLink(_colorCorrectNode, name, node);
}

// Relies on ComputeDirtyFlags having run, since without the data bit it answers false at once.
// Switching the correction on or off counts as a change; edits to its settings while it stays off
// do not.
bool AbstractLightTranslator::IsColorCorrectChanged() {
  if (!(_dirtyFlags & kDirtyData)) return false;
  BaseList2D* object = GetLightObject();
  if (!object) return false;
  const BaseContainer* data = object->GetDataInstance();
  const bool enabled = data->GetBool(LIGHT_COLOR_CORRECT);
  if (enabled != _colorCorrectSnapshot.GetBool(LIGHT_COLOR_CORRECT)) return true;
  if (!enabled) return false;
  for (Int32 id : ColorCorrectIds())
    if (!(data->GetData(id) == _colorCorrectSnapshot.GetData(id))) return true;
  return false;
}

void AbstractLightTranslator::StoreColorCorrectSnapshot() {
  // Emptied before the object is checked, so a missing object leaves an empty snapshot and not an
  // outdated one.
  _colorCorrectSnapshot.FlushAll();
  BaseList2D* object = GetLightObject();
  if (!object) return;
  const BaseContainer* data = object->GetDataInstance();
  for (Int32 id : ColorCorrectIds()) _colorCorrectSnapshot.SetData(id, data->GetData(id));
}

// Returns the shader or material linked to one parameter. Link records are stored per parameter id
// in a sub-container of the object; a missing record or any other link mode gives null.
BaseList2D* AbstractLightTranslator::GetLightParameterShader(BaseList2D* object, Int32 paramId) {
  if (!object) return nullptr;
  const BaseContainer* links = object->GetDataInstance()->GetContainerInstance(kShaderLinkContainerId);
  const BaseContainer* record = links ? links->GetContainerInstance(paramId) : nullptr;
  if (!record) return nullptr;
  const Int32 kind = record->GetInt32(SHADERLINK_MODE);
  if (kind != SHADERLINK_MODE_TEXTURE && kind != SHADERLINK_MODE_MATERIAL) return nullptr;
  BaseList2D* linked =
      record->GetLink(kind == SHADERLINK_MODE_TEXTURE ? SHADERLINK_SHADER : SHADERLINK_MATERIAL, object->GetDocument());
  return linked;
}

// ---- mesh-light emission ----

void AbstractLightTranslator::CreateEmissionShader(OtNode* mesh, bool emit, bool override, Float32 intensity,
                                                   Float32 exposure) {
  OtNode* node = GetNode();
  RenderContext* context = GetRenderContext();
  if (!node || !GetLightObject() || !mesh || !context) return;
  AbstractTranslator* geometry = context->FindGeometryTranslator(mesh);
  const std::string name = std::string(OxNodeGetName(node).c_str()) + "_shader";
  // Looked up by a name derived from the light's node, so a re-export updates the existing shader
  // and does not add another.
  OtNode* shader = OxNodeLookUpByName(context->GetUniverse(), name.c_str());
  if (!shader) shader = OxNode(context->GetUniverse(), EntryNames::kStandardSurface, name.c_str());
  if (!shader) return;
  // Every other contribution named here is set to zero, so that the mesh emits light without also
  // reflecting or transmitting it through these lobes.
  for (const char* off : {"base", "specular", "transmission", "subsurface", "coat", "sheen", "thin_film_thickness"})
    OxNodeSetFlt(shader, off, 0.0f);
  const OtRGB color = OxNodeGetRGB(node, Names().color);
  OxNodeSetRGB(shader, ParamNames::kEmissionColor, color.r, color.g, color.b);
  if (OtNode* source = OxNodeGetLink(node, Names().color))
    OxNodeLink(source, ParamNames::kEmissionColor, shader);
  else
    OxNodeUnlink(shader, ParamNames::kEmissionColor);
  if (emit) {
    // Camera, shadow and specular transmission rays meet an emitting mesh.
    OxNodeSetByte(mesh, ParamNames::kVisibility,
                  RayVisibility::kCamera | RayVisibility::kShadow | RayVisibility::kSpecularTransmit);
    // With override set, the caller's intensity and exposure are used; otherwise the light node's
    // values replace them.
    if (!override) {
      intensity = OxNodeGetFlt(node, Names().intensity);
      exposure = OxNodeGetFlt(node, ParamNames::kExposure);
    }
    const double scale = 100.0 * context->GetUnitScale();
    // Each exposure step doubles the emission. At unit scale 0.01, intensity 2 and exposure 3 give
    // 1 * 2 * 8 = 16.
    float emission = static_cast<float>(scale * scale) * intensity * std::exp2(exposure);
    // A normalized light spreads its power over the surface.
    auto* shape = dynamic_cast<PolygonShapeTranslator*>(geometry);
    PolygonObject* polygons = OxNodeGetBool(node, "normalize") && shape ? shape->ResolvePolygonObject() : nullptr;
    if (polygons) {
      const Float area = PolygonObjectArea(polygons, context->GetUnitScale());
      // An emission of 16 over an area of 4 becomes 4. An empty or degenerate mesh with area 0
      // gets no emission, which avoids a division by zero.
      emission = area > 0.0 ? static_cast<float>(emission / area) : 0.0f;
    }
    OxNodeSetFlt(shader, ParamNames::kEmission, emission);
  } else {
    // A mesh that does not emit is left visible to shadow rays only, and the shader's emission is
    // reset in case an earlier export had set it.
    OxNodeSetByte(mesh, ParamNames::kVisibility, RayVisibility::kShadow);
    OxNodeSetFlt(shader, ParamNames::kEmission, 0.0f);
  }
  // Has to be set before ApplyTagShaders, which wraps the shader assigned here.
  OxNodeSetPtr(mesh, ParamNames::kShader, shader);
  // The mesh's tag shaders (custom AOVs, masks) wrap the emission shader as they wrap any other.
  if (auto* shape = dynamic_cast<PolygonShapeTranslator*>(geometry)) shape->ApplyTagShaders();
}
