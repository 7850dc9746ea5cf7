/*
 * Fills the editor's node tree from the operator registry, leaving out entries not meant to be
 * visible.
 */
#include "plugin/operator/editor/OstrelOperatorTreeGui.h"

#include "plugin/registry/C4DOxNodeRegistries.h"

void OstrelOperatorTreeGui::FillEntries(std::vector<NodeTreeEntry*>& entries) {
  C4DOxOperators::GetInstance(true)->ForEach([&entries](const NodeEntryInfo* info) {
    const auto* operatorInfo = dynamic_cast<const C4DOxOperatorInfo*>(info);
    if (!operatorInfo || !operatorInfo->visibleInEditor) return;
    NodeTreeEntry* entry = TreeItem::Alloc<NodeTreeEntry>();
    if (!entry) return;
    entry->name = String(info->GetDisplayName());
    entry->nodeTypeId = info->id;
    // The same graph node id serves each entry; nodeTypeId is what tells the operators apart.
    entry->gvOperatorId = kOstrelOperatorNodeId;
    entry->categoryPath = operatorInfo->menu;
    entry->deprecated = info->deprecated;
    entries.push_back(entry);
  });
}
