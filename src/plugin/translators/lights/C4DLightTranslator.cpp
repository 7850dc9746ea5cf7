#include "plugin/translators/lights/C4DLightTranslator.h"

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/ids/PluginIds.h"

C4DLightTranslator::C4DLightTranslator(BaseList2D* element, RenderContext* context)
    : AbstractLightTranslator("C4DLightTranslator", element, context) {
  _exporter = CreateC4DLightExporter(GetLightKind(), this);
}

C4DLightTranslator::~C4DLightTranslator() = default;

Int32 C4DLightTranslator::GetLightKind() {
  BaseList2D* light = GetLightObject();
  if (!light) return kLightKindNone;
  // Asked for every light in every shape's light-link test of a change scan: the ids are
  // made once.
  static const DescID kType(LIGHT_TYPE), kAreaShape(LIGHT_AREADETAILS_SHAPE), kPhotometric(LIGHT_PHOTOMETRIC_DATA);
  auto readInt = [light](const DescID& id) {
    GeData value;
    return light->GetParameter(id, value) ? value.GetInt32() : 0;
  };
  switch (readInt(kType)) {
    case LIGHT_TYPE_OMNI: return kLightKindPoint;
    case LIGHT_TYPE_SPOT: return kLightKindSpot;
    case LIGHT_TYPE_DISTANT: return kLightKindDistant;
    case LIGHT_TYPE_AREA:
      switch (readInt(kAreaShape)) {
        case LIGHT_AREADETAILS_SHAPE_DISC: return kLightKindDisc;
        case LIGHT_AREADETAILS_SHAPE_RECTANGLE: return kLightKindQuad;
        case LIGHT_AREADETAILS_SHAPE_CYLINDER:
        case LIGHT_AREADETAILS_SHAPE_CYLINDER_PERPENDICULAR: return kLightKindCylinder;
        case LIGHT_AREADETAILS_SHAPE_OBJECT: return kLightKindMesh;
        default: return kLightKindNone;
      }
    case LIGHT_TYPE_PHOTOMETRIC: return readInt(kPhotometric) ? kLightKindPhotometric : kLightKindPoint;
    default: return kLightKindNone;
  }
}

BaseContainer* C4DLightTranslator::GetLightData() {
  BaseTag* tag = GetHostObject(false);
  return tag ? tag->GetDataInstance() : nullptr;
}

BaseObject* C4DLightTranslator::GetMeshLightObject(bool useOverride) {
  BaseList2D* source = useOverride && GetOverrideObject() ? GetOverrideObject() : GetLightObject();
  BaseList2D* linked = nullptr;
  if (useOverride && GetOverrideObject()) {
    linked = GetOverrideObject()->GetDataInstance()->GetLink(LIGHT_AREADETAILS_OBJECT, LightDocument());
    if (!linked) source = GetLightObject();
  }
  if (!linked && source) linked = source->GetDataInstance()->GetLink(LIGHT_AREADETAILS_OBJECT, LightDocument());
  return linked && linked->IsInstanceOf(Obase) ? static_cast<BaseObject*>(linked) : nullptr;
}

Int32 C4DLightTranslator::GetLightLinkMode() {
  BaseList2D* light = GetLightObject();
  return light ? light->GetDataInstance()->GetInt32(LIGHT_EXCLUSION_MODE, 0) : 0;
}

InExcludeData* C4DLightTranslator::GetLightLinkList() {
  BaseList2D* light = GetLightObject();
  if (!light) return nullptr;
  return static_cast<InExcludeData*>(
      light->GetDataInstance()->GetCustomDataType(LIGHT_EXCLUSION_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST));
}

const char* C4DLightTranslator::GetNodeEntryName() { return _exporter ? _exporter->GetNodeEntryName() : ""; }

void C4DLightTranslator::Init() {
  if (_exporter) _exporter->Init();
  AbstractLightTranslator::Init();
}

void C4DLightTranslator::EnsureNode() {
  // A changed type, area shape or photometric switch swaps the exporter; the new entry name
  // then makes the framework rebuild the node.
  const Int32 kind = GetLightKind();
  if (!_exporter || _exporter->GetKind() != kind) _exporter = CreateC4DLightExporter(kind, this);
  AbstractLightTranslator::EnsureNode();
}

Matrix C4DLightTranslator::GetGlobalMatrix() {
  const Matrix global = AbstractLightTranslator::GetGlobalMatrix();
  return _exporter ? _exporter->AdjustMatrix(global) : global;
}

void C4DLightTranslator::ComputeDirtyFlags() {
  if (_exporter) _exporter->ComputeDirtyFlags();
  AbstractLightTranslator::ComputeDirtyFlags();
}

void C4DLightTranslator::PropagateUpdateFlags() {
  if (_exporter) _exporter->PropagateUpdateFlags();
  // A mesh light that lets go of its mesh (switched off, another kind, another mesh) hands
  // the geometry back its own export.
  AbstractTranslator* mesh = _exporter ? _exporter->GetMeshTranslator() : nullptr;
  TranslationGraph* graph = GetGraph();
  if (mesh && (!graph || graph->Contains(mesh))) {
    BaseObject* object = GetMeshLightObject(false);
    AbstractTranslator* current = object && GetRenderContext() ? GetRenderContext()->FindTranslator(object) : nullptr;
    const bool meshChanged = mesh != current && !mesh->NeedsRebuild();
    if (GetLightKind() != kLightKindMesh || IsEnabled() != _snapshotEnabled || meshChanged) {
      mesh->SetDirtyFlags(kDirtyAll);
      mesh->PropagateUpdateFlags();
      if (graph) graph->QueueUpdate(mesh);
    }
  }
  AbstractLightTranslator::PropagateUpdateFlags();
}

void C4DLightTranslator::OnQueuedForRemoval() {
  if (_exporter) _exporter->OnQueuedForRemoval();
  AbstractLightTranslator::OnQueuedForRemoval();
}

void C4DLightTranslator::OnUpdated() {
  if (_exporter) _exporter->OnUpdated();
}

void C4DLightTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractLightTranslator::PrepareMotionKeys(keyCount);
  if (GetNode() && keyCount >= 1) ExportObjectTagParameters(static_cast<uint8_t>(keyCount));
}

void C4DLightTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  if (!node || !GetLightObject()) return;
  const uint64_t started = OxProfileCounter();
  // The object tag's parameters come first: what the host light itself sets (its colour,
  // brightness, shadow and shape) is the user's choice and must not be overwritten by the
  // tag's values of the same parameters, which a tag made only for the light group holds
  // at their defaults.
  ExportUserIds(step);
  if (_exporter) _exporter->Export(step);
  AbstractLightTranslator::Export(step);
  if (step == 0) {
    ExportElementValueParameter();
    BaseList2D* light = GetLightObject();
    BaseTag* tag = light->IsInstanceOf(Obase) ? static_cast<BaseObject*>(light)->GetTag(kOstrelObjectTagId) : nullptr;
    if (tag) ExportAovLightGroup(tag);
  }
  OxProfileUpdate(started, OxProfileCounter(), "virtual void C4DLightTranslator::Export(int)", node);
}
