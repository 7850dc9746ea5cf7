// Node lists and searches of the graph-view layer. "Connected inputs" are input ports with
// an incoming connection, in the node's port order; their sources are what a walk follows.
#include <algorithm>
#include <deque>
#include <set>

#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderEntryLookup.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/shader/graph/NodeGraphUtils.h"

namespace {

// The sources of a node's connected inputs, in port order; with portId >= 0 only that port.
std::vector<GvNode*> InputSources(GvNode* node, Int32 portId = -1) {
  // A source wired into two ports of the node is listed twice, so a caller that must handle it
  // once keeps its own set or list. The node itself must not be null.
  std::vector<GvNode*> sources;
  for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
    GvPort* port = node->GetInPort(i);
    if (portId >= 0 && port->GetMainID() != portId) continue;
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    if (port->GetIncomingSource(source, sourcePort) && source) sources.push_back(source);
  }
  return sources;
}

// Both ids have to agree: nodes of one operator can stand for different shader types, so the
// operator id alone does not identify a shader.
bool Matches(const GvNode* node, Int32 gvPluginId, Int32 typeId) {
  return node->GetOperatorID() == gvPluginId && OstrelShaderNetwork::GetGvNodeTypeId(node) == typeId;
}

// A linear scan, used where the order of the list matters; the walks that need no order keep a
// std::set instead.
bool Contains(const std::vector<GvNode*>& list, const GvNode* node) {
  return std::find(list.begin(), list.end(), node) != list.end();
}

// Declared ahead because the two functions call each other: RootShaderFlags guards the chain and
// hands over to RootShaderFlagsOf, which comes back here for each reference node it classifies.
Int32 RootShaderFlagsOf(GvNodeMaster* master, Int32 rootPortId, Int32 mask, std::vector<const GvNodeMaster*>& chain);

// The masters of the reference chain being followed, outermost first: meeting one of them
// again is a cycle, which answers 0 with one error line.
Int32 RootShaderFlags(GvNodeMaster* master, Int32 rootPortId, Int32 mask, std::vector<const GvNodeMaster*>& chain) {
  // A reference with no material behind it, or one whose material has no node master, ends up here
  // and counts as unclassified.
  if (!master) return 0;
  if (std::find(chain.begin(), chain.end(), master) != chain.end()) {
    const BaseList2D* owner = master->GetOwner();
    LogError("Material references itself through other materials: %s",
             owner ? owner->GetName().GetUtf8().c_str() : "");
    return 0;
  }
  chain.push_back(master);
  const Int32 flags = RootShaderFlagsOf(master, rootPortId, mask, chain);
  // Taking the master off again keeps the chain to the materials still open. If A refers to B from
  // two places, B is entered, left and entered again without being taken for a cycle; A reached
  // from inside B is one.
  chain.pop_back();
  return flags;
}

Int32 RootShaderFlagsOf(GvNodeMaster* master, Int32 rootPortId, Int32 mask, std::vector<const GvNodeMaster*>& chain) {
  GvNode* first = OstrelShaderNetwork::GetGvRootInputNode(master, rootPortId);
  if (!first) return 0;
  // A node queued once is not queued again: a connection cycle of generic shaders ends the walk.
  std::set<GvNode*> queued{first};
  std::deque<GvNode*> queue{first};
  while (!queue.empty()) {
    GvNode* node = queue.front();
    queue.pop_front();
    // Every kind of node is reduced to one flags value, which is judged in one place after the
    // switch. An unknown shader returns 0 at once, even if other nodes are still queued.
    Int32 flags = 0;
    switch (node->GetOperatorID()) {
      case kReferenceGvOperatorId: {
        // The referenced material is asked about the same root port, so a displacement query stays
        // a displacement query across materials. Its answer already has the mask applied, and
        // applying it again below changes nothing.
        BaseList2D* referenced = node->GetOpContainerInstance()->GetLink(REFERENCE_NODE_MATERIAL, node->GetDocument());
        flags = RootShaderFlags(OstrelShaderNetwork::GetNodeMaster(referenced), rootPortId, mask, chain);
        break;
      }
      case ID_C4D_SHADER_GV_OPERATOR: {
        const C4DShaderEntry* row = OstrelShaderNetwork::FindC4DShaderEntry(OstrelShaderNetwork::GetGvC4DShaderId(node));
        if (!row) return 0;
        flags = row->flags;
        break;
      }
      default: {
        // Type id 0 means there is no shader type to look up, and it gets the same answer as a
        // type the table does not have.
        const Int32 typeId = OstrelShaderNetwork::GetGvShaderTypeId(node);
        const auto entry = typeId != 0 ? FindShaderEntry(typeId) : std::nullopt;
        if (!entry) return 0;
        flags = entry->classification;
        break;
      }
    }
    // The walk goes on only if the remaining flags are exactly SHADER_CLASS_GENERIC. Generic plus
    // another bit is returned whole. 0 is returned too, so a mask that contains the generic bit
    // makes a purely generic shader end the walk with 0 instead of passing it on to its inputs.
    const Int32 value = mask != 0 ? (flags & ~mask) : flags;
    if (value != SHADER_CLASS_GENERIC) return value;
    for (GvNode* source : InputSources(node))
      if (queued.insert(source).second) queue.push_back(source);
  }
  // Reached when each node walked was purely generic and no further source was left to ask.
  return 0;
}

}  // namespace

// Lists a node before its children and those before its next sibling. The siblings after the given
// node are included, so callers pass the first child of the level they want.
void OstrelShaderNetwork::CollectGvNodesRecursive(GvNode* node, std::vector<GvNode*>& list) {
  // Iterative over siblings so that long flat networks do not deepen the stack.
  for (; node; node = node->GetNext()) {
    list.push_back(node);
    CollectGvNodesRecursive(node->GetDown(), list);
  }
}

void OstrelShaderNetwork::CollectGvNodes(GvNodeMaster* master, std::vector<GvNode*>& list) {
  // The walk starts below the root, so the root node itself is not part of the list.
  if (!master || !master->GetRoot()) return;
  CollectGvNodesRecursive(master->GetRoot()->GetDown(), list);
}

void OstrelShaderNetwork::GetGvNodes(BaseList2D* object, std::vector<GvNode*>& list) {
  CollectGvNodes(GetNodeMaster(object), list);
}

// The index is a position in the order of CollectGvNodes, so it shifts when nodes are added,
// removed or moved. With three nodes 0 to 2 are valid; -1 and 3 give null. Each call builds the
// whole list again, which makes a loop over indices costly.
GvNode* OstrelShaderNetwork::GetGvNodeByIndex(GvNodeMaster* master, Int32 index) {
  std::vector<GvNode*> nodes;
  CollectGvNodes(master, nodes);
  return index >= 0 && index < static_cast<Int32>(nodes.size()) ? nodes[static_cast<size_t>(index)] : nullptr;
}

void OstrelShaderNetwork::CollectSelectedGvNodes(GvNode* node, std::vector<GvNode*>& list) {
  for (; node; node = node->GetNext()) {
    if (node->GetSelectState()) list.push_back(node);
    // Descends whether or not the node is selected, so a selected node inside an unselected group
    // is found, and a selected group is listed along with its selected children.
    CollectSelectedGvNodes(node->GetDown(), list);
  }
}

// Lists selected nodes, not all children, and at any depth. A given node takes precedence over the
// master, which may then be null; the selection state of the starting node itself is not looked
// at.
void OstrelShaderNetwork::CollectGvChildNodes(GvNodeMaster* master, std::vector<GvNode*>& list, GvNode* node) {
  if (!node) node = master ? master->GetRoot() : nullptr;
  if (node) CollectSelectedGvNodes(node->GetDown(), list);
}

// Searches in the order of CollectSelectedGvNodes, so the result is the first entry that function
// would list, without visiting the rest.
GvNode* OstrelShaderNetwork::FindFirstSelectedGvNode(GvNode* node) {
  for (; node; node = node->GetNext()) {
    if (node->GetSelectState()) return node;
    if (GvNode* below = FindFirstSelectedGvNode(node->GetDown())) return below;
  }
  return nullptr;
}

GvNode* OstrelShaderNetwork::GetFirstSelectedGvNode(GvNodeMaster* master) {
  return master && master->GetRoot() ? FindFirstSelectedGvNode(master->GetRoot()->GetDown()) : nullptr;
}

// Appends to the list and leaves it untouched for a null material. The wrappers of the graph-view
// branch are allocated here and handed over as raw pointers, so the caller has to delete them.
void OstrelShaderNetwork::GetSelectedNodes(BaseMaterial* material, std::vector<OstrelShaderNode*>& list) {
  if (!material) return;
  if (IsShaderNetworkMaterial(material)) {
    std::vector<GvNode*> selected;
    CollectGvChildNodes(GetNodeMaster(material), selected, nullptr);
    for (GvNode* node : selected) list.push_back(new OstrelGvShaderNode(node));
    return;
  }
  // A node material's selection is the node editor's: the write-texture and create-reference
  // commands work on it for both kinds of material.
  if (IsOstrelNodeMaterial(material)) {
    // An error counts as true here. It is logged and not passed on, so the caller cannot tell a
    // failed read from an empty selection by the return.
    if (maxon::Error error = CollectSelectedGraphShaders(material, list))
      LogErrorResult(error, "Failed to read the selected nodes of material: %s", material->GetName().GetUtf8().c_str());
    return;
  }
  LogError("Unexpected material type in OstrelShaderNetwork::GetSelectedNodes: %s (%s)",
           material->GetName().GetUtf8().c_str(), material->GetTypeName().GetUtf8().c_str());
}

namespace {

// A node searched once (it led to no match, or the search is still inside it: a connection
// cycle) is not searched again; the first match in depth-first order stays the same.
GvNode* FindUpstreamOfType(GvNode* node, Int32 gvPluginId, Int32 typeId, std::set<GvNode*>& searched) {
  // Marking the node before looking at its inputs is what stops a cycle: with A fed by B and B fed
  // by A, the second visit to A fails to insert and returns null.
  if (!node || !searched.insert(node).second) return nullptr;
  if (Matches(node, gvPluginId, typeId)) return node;
  for (GvNode* source : InputSources(node))
    if (GvNode* hit = FindUpstreamOfType(source, gvPluginId, typeId, searched)) return hit;
  return nullptr;
}

}  // namespace

// The starting node is tested as well, so a node of the wanted type finds itself. A null start
// gives null.
GvNode* OstrelShaderNetwork::FindGvUpstreamNodeOfTypeFrom(GvNode* node, Int32 gvPluginId, Int32 typeId) {
  std::set<GvNode*> searched;
  return FindUpstreamOfType(node, gvPluginId, typeId, searched);
}

GvNode* OstrelShaderNetwork::FindGvUpstreamNodeOfType(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId,
                                                      Int32 rootPortId) {
  return FindGvUpstreamNodeOfTypeFrom(GetGvRootInputNode(master, rootPortId), gvPluginId, typeId);
}

namespace {

// The walk of CollectGvUpstreamNodesOfType with the nodes on the way down from its start: a
// node met again on that way closes a connection cycle, which would otherwise be walked
// without end. A node reached along two separate paths is still listed once per path.
void CollectUpstreamOfType(GvNode* node, Int32 gvPluginId, Int32 typeId, std::vector<GvNode*>& list, Int32 portId,
                           std::vector<GvNode*>& path) {
  if (!node || Contains(path, node)) return;
  path.push_back(node);
  // The node is listed before its sources, and the starting node counts too if it matches.
  if (Matches(node, gvPluginId, typeId)) list.push_back(node);
  // The port restriction holds for the starting node alone; deeper nodes are followed through all
  // their inputs, hence the -1. If A is fed by B and C and both are fed by a matching D, D is
  // listed twice, because the path is back to A when C is entered.
  for (GvNode* source : InputSources(node, portId)) CollectUpstreamOfType(source, gvPluginId, typeId, list, -1, path);
  path.pop_back();
}

}  // namespace

void OstrelShaderNetwork::CollectGvUpstreamNodesOfType(GvNode* node, Int32 gvPluginId, Int32 typeId,
                                                       std::vector<GvNode*>& list, Int32 portId) {
  std::vector<GvNode*> path;
  CollectUpstreamOfType(node, gvPluginId, typeId, list, portId, path);
}

void OstrelShaderNetwork::CollectGvUpstreamNodesOfTypeFromRoot(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId,
                                                               Int32 rootPortId, std::vector<GvNode*>& list) {
  if (GvNode* start = GetGvRootInputNode(master, rootPortId))
    CollectGvUpstreamNodesOfType(start, gvPluginId, typeId, list, -1);
}

// The list serves as result and as record of visited nodes: a node that is already in it on entry
// is neither added nor walked into. The starting node is not added unless a connection cycle leads
// back to it.
void OstrelShaderNetwork::CollectGvInputNodes(GvNode* node, std::vector<GvNode*>& list) {
  if (!node) return;
  for (GvNode* source : InputSources(node)) {
    if (Contains(list, source)) continue;
    list.push_back(source);
    CollectGvInputNodes(source, list);
  }
}

// Like CollectGvInputNodes but without an order. Entries the caller left in the set stop the walk
// at those nodes, so a fresh set is needed for a complete answer.
void OstrelShaderNetwork::CollectGvInputNodeSet(GvNode* node, std::set<GvNode*>& set) {
  if (!node) return;
  // A node already in the set has been walked: connection cycles end here.
  for (GvNode* source : InputSources(node))
    if (set.insert(source).second) CollectGvInputNodeSet(source, set);
}

void OstrelShaderNetwork::CollectGvUpstream(const void* context, std::set<GvNode*>& set, GvNode* node) {
  // The context is only tested for null and otherwise has no effect on the walk.
  if (context && node) CollectGvInputNodeSet(node, set);
}

void OstrelShaderNetwork::CollectGvUpstream(std::set<GvNode*>& set, GvNode* node) {
  if (node) CollectGvInputNodeSet(node, set);
}

void OstrelShaderNetwork::CollectGvDownstreamNodes(GvNode* node, std::set<GvNode*>& set) {
  if (!node) return;
  GvNodeMaster* master = node->GetNodeMaster();
  GvNode* root = master ? master->GetRoot() : nullptr;
  for (Int32 i = 0; i < node->GetOutPortCount(); ++i) {
    GvPort* port = node->GetOutPort(i);
    // One output can feed several inputs, so every connection of the port is visited. The root is
    // left out, which keeps the result to nodes inside the network.
    for (Int32 c = 0; c < port->GetNrOfConnections(); ++c) {
      GvNode* target = nullptr;
      GvPort* targetPort = nullptr;
      if (!port->GetOutgoing(target, targetPort, c) || !target || target == root) continue;
      // A node already in the set has been walked: connection cycles end here.
      if (set.insert(target).second) CollectGvDownstreamNodes(target, set);
    }
  }
}

void OstrelShaderNetwork::CollectGvDownstreamNodes(GvNodeMaster* master, GvNode* node, std::set<GvNode*>& set) {
  if (master && node) CollectGvDownstreamNodes(node, set);
}

void OstrelShaderNetwork::CollectGvUpstreamNodes(GvNodeMaster* master, std::set<GvNode*>& set, Int32 rootPortId) {
  GvNode* root = master ? master->GetRoot() : nullptr;
  if (!root) return;
  // The outputs of the material are output ports of the root node, and what feeds them from inside
  // the network is their incoming source. A negative port id takes all of them.
  for (Int32 i = 0; i < root->GetOutPortCount(); ++i) {
    GvPort* port = root->GetOutPort(i);
    if (rootPortId >= 0 && port->GetMainID() != rootPortId) continue;
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    if (!port->GetIncomingSource(source, sourcePort) || !source) continue;
    // The source is added by hand because CollectGvInputNodeSet adds the inputs of a node, not the
    // node itself.
    set.insert(source);
    CollectGvInputNodeSet(source, set);
  }
}

void OstrelShaderNetwork::CollectGvUpstreamNodes(BaseList2D* object, std::set<GvNode*>& set, Int32 rootPortId) {
  CollectGvUpstreamNodes(GetNodeMaster(object), set, rootPortId);
}

void OstrelShaderNetwork::GetGvNodesRootFirst(GvNodeMaster* master, std::vector<GvNode*>& list) {
  GvNode* root = master ? master->GetRoot() : nullptr;
  if (!root) return;
  for (Int32 i = 0; i < root->GetOutPortCount(); ++i) {
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    if (!root->GetOutPort(i)->GetIncomingSource(source, sourcePort) || !source) continue;
    if (!Contains(list, source)) list.push_back(source);
    // The shared list lets a branch that hangs on two root ports keep the place it got from the
    // first one.
    CollectGvInputNodes(source, list);
  }
  // Nodes that feed no root port follow last, in tree order. With tree order X, B, A, the root fed
  // by A and A fed by B, an empty list becomes A, B, X.
  std::vector<GvNode*> all;
  CollectGvNodes(master, all);
  for (GvNode* node : all)
    if (!Contains(list, node)) list.push_back(node);
}

void OstrelShaderNetwork::GetGvNodesRootFirst(BaseList2D* object, std::vector<GvNode*>& list) {
  GetGvNodesRootFirst(GetNodeMaster(object), list);
}

// Breadth-first, so the selected node with the fewest connections to the start wins, and port
// order decides between equals. The start itself is tested first.
GvNode* OstrelShaderNetwork::FindSelectedGvUpstreamNode(GvNode* node) {
  if (!node) return nullptr;
  std::set<GvNode*> queued{node};  // a connection cycle queues its nodes once
  std::deque<GvNode*> queue{node};
  while (!queue.empty()) {
    GvNode* current = queue.front();
    queue.pop_front();
    if (current->GetSelectState()) return current;
    for (GvNode* source : InputSources(current))
      if (queued.insert(source).second) queue.push_back(source);
  }
  return nullptr;
}

GvNode* OstrelShaderNetwork::FindSelectedGvUpstreamNodeFromRoot(GvNodeMaster* master, Int32 rootPortId) {
  return FindSelectedGvUpstreamNode(GetGvRootInputNode(master, rootPortId));
}

bool OstrelShaderNetwork::IsUpstreamOfGvRootPort(GvNodeMaster* master, GvNode* node, Int32 rootPortId) {
  GvNode* source = GetGvRootInputNode(master, rootPortId);
  if (!source || !node) return false;
  // Answered up front because the layers below gather the inputs of the source and not the source
  // itself.
  if (source == node) return true;
  std::vector<GvNode*> gathered;
  std::vector<GvNode*> layer{source};
  while (!layer.empty()) {
    std::vector<GvNode*> next;
    for (GvNode* n : layer)
      for (GvNode* input : InputSources(n)) {
        // Skipping gathered nodes leaves the next layer empty at some point even in a connection
        // cycle, which is what ends the loop.
        if (Contains(gathered, input)) continue;
        gathered.push_back(input);
        next.push_back(input);
      }
    layer.swap(next);
  }
  return Contains(gathered, node);
}

Int32 OstrelShaderNetwork::GetGvRootShaderFlags(GvNodeMaster* master, Int32 rootPortId, Int32 mask) {
  // Each call starts with an empty chain, so cycles are recognised among the masters entered from
  // this call on.
  std::vector<const GvNodeMaster*> chain;
  return RootShaderFlags(master, rootPortId, mask, chain);
}
