/*
 * Answers whether a shader's parameter sits in a description group that node-space nodes leave
 * out. The walk gathers the group ids to skip from the table it is given, then browses the entry's
 * resource description and grows that set as it meets nested groups. Any failure to get the
 * description counts as "not left out". The table is built once and only read; the growing set
 * belongs to a single call.
 */
#include "plugin/shader/graph/ShaderNodeExclusions.h"

#include <memory>

#include "c4d_description.h"
#include "plugin/registry/AbstractOxNodeEntries.h"

const ExcludedHostParamIds& ShaderNodeExcludedIds() {
  // The walk joins the sets of key 0 and of the entry's own id, so an image entry skips 2102 as
  // well as the four common groups.
  static const ExcludedHostParamIds excluded = {{0, {110050, 1000992, 1000993, 831}}, {EntryIds::kImage, {2102}}};
  return excluded;
}

bool IsLeftOutOfShaderNode(NodeEntryInfo* entry, Int32 hostId, const ExcludedHostParamIds& skipTable) {
  if (!entry) return false;
  // A copy for this call, because sub-groups found on the way are added and must not leak into the
  // shared table.
  std::set<Int32> skip;
  for (const Int32 key : {0, entry->id})
    if (const auto it = skipTable.find(key); it != skipTable.end()) skip.insert(it->second.begin(), it->second.end());
  const Int32 descriptionId = entry->GetDescriptionId();
  std::unique_ptr<Description, void (*)(Description*)> description(Description::Alloc(),
                                                                  [](Description* d) { Description::Free(d); });
  // Leaves before BrowseInit, so no browse handle is open on this path.
  if (skip.empty() || !description || descriptionId == -1 || !description->LoadDescription(descriptionId)) return false;
  void* browse = description->BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID descId, parent;
  bool leftOut = false;
  // The same walk as the description's replay: a skipped group takes its sub-groups along.
  while (description->GetNext(browse, &settings, descId, parent)) {
    // An empty id has no first level, and descId[0] is read below.
    if (descId.GetDepth() == 0) continue;
    const Int32 elementId = descId[0].id;
    // An element without a parent counts as a child of the root, so it is skipped only if the set
    // holds the root id.
    const Int32 parentId = parent.GetDepth() > 0 ? parent[0].id : kDescriptionRootId;
    // Only the parent is tested: a parameter whose own id is in the set still stays unless its
    // group is skipped.
    if (!skip.count(parentId)) continue;
    // This relies on a group coming before its children. If group 50 lies under skipped 2102, 50
    // joins the set, and a parameter under 50 is then found to be left out.
    if (descId[0].dtype == DTYPE_GROUP) skip.insert(elementId);
    if (elementId == hostId) {
      // Breaks rather than returns, so that the browse handle is still freed below.
      leftOut = true;
      break;
    }
  }
  description->BrowseFree(browse);
  return leftOut;
}
