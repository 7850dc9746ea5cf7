// The node tree of the operator network editor: one entry per renderer operator shown in
// the editor (its display name, its entry id, the operator graph node, its menu path).
#pragma once
#include "plugin/dialog/OstrelNodeTreeGui.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelOperatorTreeGui : public OstrelNodeTreeGui {
public:
  void FillEntries(std::vector<NodeTreeEntry*>& entries) override;
};
