// Base of translators whose object stands for many copies of other objects: the subclass
// says how many instances there are, which prototype object each shows and, per motion key,
// the instances' properties; the owned OstrelInstancer gathers the prototypes (private
// clones translated by linked translators) and writes the renderer's "instancer" node. The
// translator's own node stays null.
//
// Dirty state: the geometry base's bits, plus the instancer's (OstrelInstancer::kRebuildInstances
// gathers the instances again at the next Init, after ClearLinked resets the instancer and
// destroys its node).
// Motion keys: one matrix per instance and key.
#pragma once
#include <memory>

#include "plugin/translators/geometry/AbstractGeometryTranslator.h"

class OstrelInstancer;
class OstrelInstanceProperties;

class AbstractInstancerTranslator : public AbstractGeometryTranslator {
public:
  AbstractInstancerTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ~AbstractInstancerTranslator() override;

  // While the object is enabled its children render only as instances.
  bool ShouldExportChild(BaseList2D* child) override;
  void CollectNodeIds(std::set<Int32>& ids) override;
  void Init() override;
  void ClearLinked() override;
  OtNode* CreateNode() override;
  void DisconnectNode() override;
  void EnsureNode() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return ""; }
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  void CollectNodes(std::set<OtNode*>* nodes) override;

  virtual Int32 GetInstanceCount() = 0;
  // One prototype object per instance, made with the array form of new (null: none); the
  // caller frees the array with the array form of delete.
  virtual BaseObject** GetInstancePrototypes() = 0;
  // The instances' properties for a motion key.
  virtual std::unique_ptr<OstrelInstanceProperties> GetInstanceProperties(Int32 key) = 0;
  bool NeedsInstanceRebuild();

  OstrelInstancer* GetInstancer() const { return _instancer.get(); }

private:
  std::unique_ptr<OstrelInstancer> _instancer;
};
