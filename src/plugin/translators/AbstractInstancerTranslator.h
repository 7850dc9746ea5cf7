// Base of translators whose object places instances of other objects: the subclass says how
// many instances there are, which host object each shows and, per motion step, the
// instances' property arrays; this base gathers the instanced objects' translators and
// writes the renderer's "instancer" node (OstrelInstancer) from them.
//
// Dirty state: the geometry base's bits, plus OstrelInstancer's rebuild bit when the
// instance count changed. Motion keys: one matrix per instance and key.
#pragma once
#include <memory>

#include "plugin/translators/AbstractGeometryTranslator.h"

class OstrelInstancer;
class OstrelInstanceProperties;

class AbstractInstancerTranslator : public AbstractGeometryTranslator {
public:
  AbstractInstancerTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ~AbstractInstancerTranslator() override;

  // Gathers the translators of the instanced objects (GetInstanceCount, GetInstanceObjects;
  // the object array is freed with the array form of delete).
  void Init() override;
  void EnsureNode() override;
  void ComputeDirtyFlags() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  // Writes the instancer node from GetInstanceProperties of the step.
  void Export(Int32 step) override;
  void CollectNodes(std::set<OtNode*>* nodes) override;

  virtual Int32 GetInstanceCount() { return 0; }
  // One host object per instance, made with the array form of new (null: none).
  virtual BaseObject** GetInstanceObjects() { return nullptr; }
  // The instances' property arrays for a motion step; null when there are none.
  virtual std::unique_ptr<OstrelInstanceProperties> GetInstanceProperties(Int32 step);

  OstrelInstancer* GetInstancer() const { return _instancer.get(); }

private:
  std::unique_ptr<OstrelInstancer> _instancer;
};
