/*
 * Connects the translator framework to an owned instancer, which holds the instances and their
 * node. ClearLinked and Init test the same rebuild bit: the first resets the instancer, the second
 * gathers count and prototypes from the subclass again. Export then passes on the subclass's
 * properties for each step. Node creation, removal and collection are forwarded, since the primary
 * node stays null.
 */
#include "plugin/translators/instances/AbstractInstancerTranslator.h"

#include "c4d_baseobject.h"
#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/translators/geometry/OstrelInstancer.h"

AbstractInstancerTranslator::AbstractInstancerTranslator(const char* className, BaseList2D* element,
                                                         RenderContext* context)
    : AbstractGeometryTranslator("AbstractInstancerTranslator", element, context) {
  AddClassName(className);
  _instancer = std::make_unique<OstrelInstancer>(this);
}

// Defined here, where OstrelInstancer is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
AbstractInstancerTranslator::~AbstractInstancerTranslator() = default;

bool AbstractInstancerTranslator::ShouldExportChild(BaseList2D*) {
  BaseList2D* element = GetElement();
  // An object without the generator flag counts as enabled, so its children are held back; with no
  // element they are exported.
  return !element || !element->GetDataInstance()->GetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
}

void AbstractInstancerTranslator::CollectNodeIds(std::set<Int32>& ids) { _instancer->CollectNodeIds(ids); }

bool AbstractInstancerTranslator::NeedsInstanceRebuild() {
  return (GetUpdateFlags() & OstrelInstancer::kRebuildInstances) != 0;
}

void AbstractInstancerTranslator::Init() {
  AbstractGeometryTranslator::Init();
  if (!NeedsInstanceRebuild()) {
    _instancer->RelinkTranslators();
    return;
  }
  const Int32 count = GetInstanceCount();
  // Owns only the array of pointers, not the objects in it, and frees it with delete[] once the
  // instancer has gathered them.
  std::unique_ptr<BaseObject*[]> prototypes(GetInstancePrototypes());
  _instancer->CollectInstanceNodes(count, prototypes.get());
}

void AbstractInstancerTranslator::ClearLinked() {
  if (NeedsInstanceRebuild()) _instancer->Reset(true);
  AbstractGeometryTranslator::ClearLinked();
}

OtNode* AbstractInstancerTranslator::CreateNode() {
  _instancer->CreateNode();
  return nullptr;
}

void AbstractInstancerTranslator::DisconnectNode() { _instancer->DestroyNode(); }

// The primary node stays null, so the framework's test of it never removed the instancer of a
// switched-off owner: its children, rendering themselves then, came out twice.
void AbstractInstancerTranslator::EnsureNode() {
  if (IsEnabled())
    CreateNode();
  else
    DisconnectNode();
}

void AbstractInstancerTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  if (!GetElement()) return;
  // The base's bits are read back, handed to the instancer to add its own, and stored again;
  // without the final store the instancer's changes would be lost.
  Int32 dirty = GetDirtyFlags();
  _instancer->ComputeDirtyFlags(dirty, GetInstanceCount());
  SetDirtyFlags(dirty);
}

void AbstractInstancerTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  _instancer->SetMotionKeyCount(keyCount);
}

void AbstractInstancerTranslator::Export(Int32 step) {
  if (!GetElement()) return;
  std::unique_ptr<OstrelInstanceProperties> properties = GetInstanceProperties(step);
  // Null skips the step, whereas an empty set is still handed to the instancer.
  if (properties) _instancer->Export(step, *properties);
}

// The framework's default hands over the primary node, null here, and none of the instancer's.
void AbstractInstancerTranslator::CollectNodes(std::set<OtNode*>* nodes) { _instancer->CollectNodes(nodes); }
