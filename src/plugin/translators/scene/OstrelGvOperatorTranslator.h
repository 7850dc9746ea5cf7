// Translator of one operator graph node: a renderer operator of the node's kind with the
// entry's parameters, its enable switch, its selection expression, the kind's own values
// ("assignment" and "enable_assignment", "look", "target", "matrix") and its inputs linked
// in port order. Its owner, the operators object's translator, names it under the object.
#pragma once
#include <vector>

#include "plugin/translators/framework/AbstractTranslator.h"

class GvNode;
class OxOperatorTranslator;

class OstrelGvOperatorTranslator : public AbstractTranslator {
public:
  OstrelGvOperatorTranslator(BaseList2D* element, RenderContext* context);

  bool IsEnabled() override;
  void Init() override;
  // "<suffix>|<node name>", or the node's name without a suffix.
  String GetElementPath() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  // The registered operator entry of the node's kind; null for an unknown kind.
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  // Relinks the operator's inputs from the graph's connections, in port order.
  void ConnectOperatorInputs();
  // The selection expression of the node's selection settings.
  std::string GetSelectionExpression();

  void SetPathSuffix(const String& suffix) { pathSuffix = suffix; }
  void SetOwner(OxOperatorTranslator* translator) { owner = translator; }
  GvNode* GetGraphNode() const;

private:
  std::string NodeListSelection(const BaseContainer& data);
  void ExportTransformMatrix(const BaseContainer& data, Int32 step);
  // Whether the object links named by the node's settings changed since the last snapshot.
  bool LinkStampsChanged();

  String pathSuffix;
  OxOperatorTranslator* owner = nullptr;
  Int32 selectionStamp = 0;
  std::vector<Int32> assignmentStamps;
  Int32 proceduralStamp = 0;
  Int32 targetStamp = 0;
};
