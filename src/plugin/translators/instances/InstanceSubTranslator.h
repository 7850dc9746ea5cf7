// One further "ginstance" node of an instance object: a shape of the referenced hierarchy
// other than the referenced object itself, placed at the owner's matrix times the record's.
// Made only by an InstanceTranslator, never dirty by itself, replaced at each owner Init.
#pragma once
#include "plugin/translators/instances/InstanceTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class InstanceSubTranslator : public InstanceTranslator {
public:
  InstanceSubTranslator(InstanceTranslator* owner, const InstanceRecord& record, BaseList2D* element,
                        RenderContext* context);
  ~InstanceSubTranslator() override;

  // Only the material assignment: everything else belongs to the owner.
  void Init() override;
  void BuildMaterialAssignment(MaterialAssignment& record, bool firstBuild, bool report) override;
  void RemoveLinked(AbstractTranslator* translator) override;
  Matrix GetGlobalMatrix() override;
  bool IsDirty() override { return false; }
  void OnQueuedForRemoval() override;
  const char* GetNodeEntryName() override { return EntryNames::kGinstance; }
  String GetElementName() override;

  bool IsPrimaryInstance() override { return false; }
  BaseObject* GetInstancedObject() override;
  AbstractTranslator* GetInstancedTranslator() override { return instancedTranslator; }
  const InstancedLightLinks* GetInstanceLightLinks(AbstractLightTranslator* light) override {
    return ownerInstance ? ownerInstance->GetInstanceLightLinks(light) : nullptr;
  }

private:
  InstanceTranslator* ownerInstance;
  AbstractTranslator* instancedTranslator;
  Matrix recordMatrix;
  std::vector<std::pair<BaseObject*, BaseObject*>> recordPath;
};
