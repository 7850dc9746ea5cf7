// Translator of the "Ostrel Operators" object. It makes no renderer node of its own: it
// reads the object's operator graph, acquires one translator per graph node (named under
// the object's node name) and stands for the operator connected to the graph's root, so
// that whatever links the object receives the graph's final operator.
#pragma once
#include <string>
#include <vector>

#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/translators/framework/AbstractTranslator.h"

class OxOperatorTranslator : public AbstractTranslator {
public:
  OxOperatorTranslator(BaseList2D* element, RenderContext* context);

  bool IsEnabled() override;
  void Init() override;
  // The object's node name ("/" and its path, unique in the job).
  std::string GetNameSuffix() override { return nodeName; }
  // The node of the operator connected to the graph's root; null when none is.
  OtNode* GetNode() const override;
  // A child that changed makes the object dirty.
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return nullptr; }

  virtual BaseObject* GetOperatorObject() const;
  const std::vector<AbstractTranslator*>& GetChildren() const { return children; }

private:
  OstrelGvShaderNetwork snapshot;
  std::vector<AbstractTranslator*> children;  // not owned: they live in the job's graph
  std::string nodeName;
  std::string strippedNodeName;
};
