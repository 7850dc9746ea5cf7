/*
 * Exports a mesh light whose settings sit on a tag while the mesh, the matrix and the enabled
 * state come from the object carrying it. RefreshElement keeps the tag pointer valid when that
 * object is replaced. Init ties this translator to the mesh's translator in the graph,
 * ComputeDirtyFlags turns a change of the mesh into a data change of the light, and Export fills
 * the node. Export also records the mesh's translator in _meshTranslator, which a later Init
 * compares with the current one to let go of a former mesh.
 */
#include "plugin/translators/lights/MeshLightTagTranslator.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/lights/OstrelMeshLightTagTranslatorUtil.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"

namespace {

// A function-local static in Names() holds the strings, so they are built on the first export and
// not while the plugin is being loaded.
struct MeshLightNames {
  OtString mesh{ParamNames::kMesh}, intensity{ParamNames::kIntensity};
  OtString motionStart{ParamNames::kMotionStart}, motionEnd{ParamNames::kMotionEnd};
};
const MeshLightNames& Names() {
  static const MeshLightNames names;
  return names;
}

}  // namespace

// When the element is not a tag, _owner stays null and the link stays empty, so RefreshElement has
// no object to search.
MeshLightTagTranslator::MeshLightTagTranslator(BaseList2D* element, RenderContext* context)
    : AbstractLightTranslator("MeshLightTagTranslator", element, context), _ownerLink(BaseLink::Alloc()) {
  if (!element || !element->IsInstanceOf(Tbase)) return;
  auto* tag = static_cast<BaseTag*>(element);
  _owner = tag->GetObject();
  if (_ownerLink) _ownerLink->SetLink(_owner);
  _tagType = tag->GetType();
  // Counted among the tags of the same type only, as the tag is looked up again by type and
  // position after a replacement of its object.
  _tagIndex = SameTypeTagIndex(tag);
  // Remembered because a link to an object outside a document cannot be resolved through one;
  // RefreshElement then uses ForceGetLink.
  _noDocument = tag->GetDocument() == nullptr;
}

MeshLightTagTranslator::~MeshLightTagTranslator() { BaseLink::Free(_ownerLink); }

bool MeshLightTagTranslator::RefreshElement() {
  const bool changed = AbstractLightTranslator::RefreshElement();
  // The search below is only for a lost tag: it is skipped when a cached object is in use, when
  // the base class has just found a new element, or when the link could not be allocated.
  if (HasCachedObject() || (changed && GetElement()) || !_ownerLink) return changed;
  RenderContext* context = GetRenderContext();
  BaseDocument* document = context ? context->GetDocument() : nullptr;
  BaseList2D* linked = _noDocument ? _ownerLink->ForceGetLink() : _ownerLink->GetLink(document);
  BaseObject* current = linked && linked->IsInstanceOf(Obase) ? static_cast<BaseObject*>(linked) : nullptr;
  if (current == _owner) return changed;
  // The position counts from zero, so _tagIndex 1 picks the second tag of this type on the new
  // object. With too few such tags the result is null and the translator is left without an
  // element.
  BaseTag* tag = current ? current->GetTag(_tagType, _tagIndex) : nullptr;
  if (tag != GetElement()) {
    TranslationGraph* graph = GetGraph();
    // Must run before SetElement, because GetElement() still has to return the old tag, the key
    // under which the graph knows this translator.
    if (IsElementMapped() && graph) graph->RemapElement(GetElement(), tag, this);
    SetElement(tag);
  }
  _owner = current;
  // If the owner is gone the link is kept as it was, so a later refresh can still find the object
  // when it comes back.
  if (current) _ownerLink->SetLink(current);
  return true;
}

BaseObject* MeshLightTagTranslator::GetMeshLightObject(bool useOverride) {
  if (useOverride && GetOverrideObject()) return GetOverrideObject();
  BaseList2D* element = GetElement();
  return element && element->IsInstanceOf(Tbase) ? static_cast<BaseTag*>(element)->GetObject() : nullptr;
}

BaseContainer* MeshLightTagTranslator::GetLightData() {
  BaseList2D* element = GetElement();
  return element ? element->GetDataInstance() : nullptr;
}

Int32 MeshLightTagTranslator::GetLightLinkMode() {
  BaseContainer* data = GetLightData();
  return data ? data->GetInt32(LIGHT_LINK_MODE) : 0;
}

InExcludeData* MeshLightTagTranslator::GetLightLinkList() {
  BaseContainer* data = GetLightData();
  return data ? static_cast<InExcludeData*>(data->GetCustomDataType(LIGHT_LINKS, CUSTOMDATATYPE_INEXCLUDE_LIST))
              : nullptr;
}

TranslatorUtil* MeshLightTagTranslator::GetTranslatorUtil() { return SharedMeshLightTagTranslatorUtil(); }

// Uses the remembered owner, not the tag's name: an owner called Cube gives Cube_MeshLight.
String MeshLightTagTranslator::GetElementPath() {
  return _owner ? String(_owner->GetName().GetUtf8() + "_MeshLight") : String();
}

void MeshLightTagTranslator::GetStepMatrix(Int32 key) {
  if (BaseObject* owner = GetMeshLightObject(false)) ExportMatrix(owner->GetMg(), key);
}

void MeshLightTagTranslator::Init() {
  RenderContext* context = GetRenderContext();
  TranslationGraph* graph = GetGraph();
  BaseObject* mesh = GetMeshLightObject(false);
  AbstractTranslator* found = context && mesh ? context->FindTranslator(mesh) : nullptr;
  if (graph && found) graph->AddDependencyPair(found, this);
  // In an interactive render the tag may now belong to another mesh than at the last export. The
  // former mesh no longer feeds this light, so its dependency is dropped and it is queued to
  // export again. _meshTranslator itself is replaced later, in Export.
  if (context && context->IsIpr() && graph && _meshTranslator && _meshTranslator != found) {
    graph->RemoveDependencyPair(_meshTranslator, this);
    graph->QueueUpdate(_meshTranslator);
  }
  AbstractLightTranslator::Init();
}

// The mesh pointer and the emission shader are written only by Export, so a mesh that is dirty or
// due for a rebuild has to make the light export its data again.
void MeshLightTagTranslator::ComputeDirtyFlags() {
  AbstractLightTranslator::ComputeDirtyFlags();
  if (IsLinkCheckGuarded()) return;
  BaseObject* mesh = GetMeshLightObject(false);
  RenderContext* context = GetRenderContext();
  AbstractTranslator* meshTranslator = context && mesh ? context->FindTranslator(mesh) : nullptr;
  if (meshTranslator && (meshTranslator->NeedsRebuild() || meshTranslator->IsDirty()))
    SetDirtyFlags(GetDirtyFlags() | kDirtyData);
}

void MeshLightTagTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  OtNode* node = GetNode();
  BaseList2D* tag = GetElement();
  RenderContext* context = GetRenderContext();
  if (node && tag && context) {
    BaseObject* owner = GetMeshLightObject(false);
    _meshTranslator = owner ? context->FindTranslator(owner) : nullptr;
    OtNode* mesh = _meshTranslator ? _meshTranslator->GetNode() : nullptr;
    if (mesh && !OxNodeIs(mesh, EntryNames::kPolymesh)) {
      // Export runs once per motion step; warning at step 0 alone avoids repeating the message for
      // each key.
      if (step == 0) RendererLogWarning("%s: only polymesh is valid in a mesh light!", OxNodeGetName(mesh).c_str());
      mesh = nullptr;
    }
    const BaseContainer* data = tag->GetDataInstance();
    ExportAllParameters(node, tag, step);
    if (step == 0) {
      const MeshLightNames& n = Names();
      OxNodeSetPtr(node, n.mesh, mesh);
      // Has to follow ExportAllParameters, which writes the tag's own values. The unit factor
      // further down multiplies this zero and so keeps the light dark.
      if (!owner || !IsObjectRenderable(owner)) OxNodeSetFlt(node, n.intensity, 0.0f);
      ExportTemperature(data);
      ExportLightFilters();
      if (IsMotionBlurred()) {
        OxNodeSetFlt(node, n.motionStart, static_cast<float>(context->GetShutterStart()));
        OxNodeSetFlt(node, n.motionEnd, static_cast<float>(context->GetShutterEnd()));
      }
      CreateEmissionShader(mesh, data->GetBool(LIGHT_MESH_EMIT), data->GetBool(LIGHT_MESH_OVERRIDE),
                           static_cast<Float32>(data->GetFloat(LIGHT_MESH_INTENSITY)),
                           static_cast<Float32>(data->GetFloat(LIGHT_MESH_EXPOSURE)));
      // Mesh lights are authored for centimetre scenes; other units scale the intensity by
      // the square of the scale, whatever the light registry says about distance.
      const double scale = 100.0 * context->GetUnitScale();
      // A unit scale of 0.01 gives scale 1 and factor 1; a unit scale of 0.1 gives scale 10 and
      // multiplies the intensity by 100.
      const float factor = static_cast<float>(scale * scale);
      OxNodeSetFlt(node, n.intensity, OxNodeGetFlt(node, n.intensity) * factor);
      if (data->GetBool(LIGHT_COLOR_CORRECT)) ExportColorCorrect(ParamNames::kColor);
    }
    // Written at each step, since the matrix is keyed for motion; the rest of the node is
    // completed at step 0.
    GetStepMatrix(step);
    if (step == 0) {
      ExportElementValueParameter();
      ApplyAttributeString(data, LIGHT_ATTRIBUTES);
      ExportAovLightGroup(tag);
    }
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void MeshLightTagTranslator::Export(int)", node);
}
