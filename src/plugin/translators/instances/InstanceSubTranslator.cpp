/*
 * Gives one shape of a referenced hierarchy its own node on behalf of an owning instance
 * translator. Translator, matrix and path are copied out of the record, so the owner may clear its
 * records without touching them. The queries work from these copies and turn to the owner only for
 * its placement and light links. The pointer to the instanced translator is dropped as soon as
 * that translator or this one goes.
 */
#include "plugin/translators/instances/InstanceSubTranslator.h"

#include "c4d_baseobject.h"

InstanceSubTranslator::InstanceSubTranslator(InstanceTranslator* owner, const InstanceRecord& record,
                                             BaseList2D* element, RenderContext* context)
    : InstanceTranslator("InstanceSubTranslator", element, context),
      ownerInstance(owner),
      instancedTranslator(record.translator),
      recordMatrix(record.matrix),
      recordPath(record.path) {
  // The element is the owner's own, so this translator is not registered for it a second time.
  SetRegistered(false);
  if (instancedTranslator) AddLink(instancedTranslator, false);
  SetDirtyTracking(false);
  SetRebuildTracking(false);
}

InstanceSubTranslator::~InstanceSubTranslator() { instancedTranslator = nullptr; }

void InstanceSubTranslator::RemoveLinked(AbstractTranslator* translator) {
  if (translator == instancedTranslator) instancedTranslator = nullptr;
  InstanceTranslator::RemoveLinked(translator);
}

void InstanceSubTranslator::OnQueuedForRemoval() {
  instancedTranslator = nullptr;
  InstanceTranslator::OnQueuedForRemoval();
}

// The record already holds the instanced translator's own scale; the owner adds its place only
// (its own scale belongs to the object it references, not to the rest of the hierarchy).
Matrix InstanceSubTranslator::GetGlobalMatrix() {
  return ownerInstance ? ownerInstance->GetPlacementMatrix() * recordMatrix : recordMatrix;
}

String InstanceSubTranslator::GetElementName() {
  return String(InstanceTranslator::GetElementName().GetUtf8() + " (sub)");
}

BaseObject* InstanceSubTranslator::GetInstancedObject() {
  // A source that awaits its rebuild counts as having no object; materials are then looked up
  // without selection names.
  if (!instancedTranslator || instancedTranslator->NeedsRebuild()) return nullptr;
  if (instancedTranslator->IsA("InstanceTranslator"))
    return static_cast<InstanceTranslator*>(instancedTranslator)->GetInstancedObject();
  if (instancedTranslator->HasCachedObject()) instancedTranslator->RefreshElement();
  BaseList2D* element = instancedTranslator->GetElement();
  return element && element->IsInstanceOf(Obase) ? static_cast<BaseObject*>(element) : nullptr;
}

void InstanceSubTranslator::Init() {
  MaterialAssignment record;
  BuildMaterialAssignment(record, true, true);
  GetMaterialAssignment() = record;
}

void InstanceSubTranslator::BuildMaterialAssignment(MaterialAssignment& record, bool firstBuild, bool report) {
  (void)firstBuild;
  record.Clear();
  BaseObject* instanced = GetInstancedObject();
  std::vector<std::string> names;
  if (instanced) CollectSelectionNames(instanced, names);
  // The path runs from the innermost level outwards: the shape up to its root, then each nested
  // instance up to its own. The first level with a shader wins.
  for (const auto& [object, root] : recordPath)
    if (AssignUpTo(object, root, record, names, instanced)) return;
  AssignFromInstance(record, names, report, instanced);
}
