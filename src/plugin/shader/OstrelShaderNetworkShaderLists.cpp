// Shader lists of materials of either network kind: every shader, the shaders of a type
// upstream of a root, the first one, and the outputs of a selection.
#include <algorithm>
#include <set>

#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/util/logging/Logging.h"

namespace {

std::string NameOf(const BaseList2D* element) { return element->GetName().GetUtf8(); }
std::string TypeNameOf(const BaseList2D* element) { return element->GetTypeName().GetUtf8(); }

// Wraps each node in its own heap object, in the order given. Whoever receives the list deletes
// the wrappers; the graph nodes themselves stay with their network.
void AppendGvNodes(const std::vector<GvNode*>& nodes, std::vector<OstrelShaderNode*>& list) {
  for (GvNode* node : nodes) list.push_back(new OstrelGvShaderNode(node));
}

// Every node upstream of path (the sources of the connections into it, recursively) whose
// type id is typeId, once each.
void CollectUpstreamOfType(const OstrelGraphShaderNetwork& snapshot, const maxon::NodePath& path, Int32 typeId,
                           std::set<maxon::NodePath>& found, std::set<maxon::NodePath>& seen) {
  // Marking the path before going further means a node shared by several branches is visited once
  // and a cycle ends the walk. An empty path stops it at once.
  if (path.IsEmpty() || !seen.insert(path).second) return;
  // The start node is tested like its sources, so a root node that has the wanted type itself is
  // part of the result.
  if (ParamIdOfPortId(path.ToString()) == typeId) found.insert(path);
  for (const OstrelGConnection& connection : snapshot.connections)
    if (connection.targetNode == path) CollectUpstreamOfType(snapshot, connection.sourceNode, typeId, found, seen);
}

}  // namespace

// Appends without clearing, so earlier entries of the list survive. A null material, an unexpected
// material type or a failed read adds nothing. The caller deletes the wrappers.
void OstrelShaderNetwork::GetShaders(BaseMaterial* material, std::vector<OstrelShaderNode*>& list) {
  if (!material) return;
  if (IsShaderNetworkMaterial(material)) {
    std::vector<GvNode*> nodes;
    CollectGvNodes(GetNodeMaster(material), nodes);
    return AppendGvNodes(nodes, list);
  }
  if (!IsOstrelNodeMaterial(material)) {
    LogError("Unexpected material type in OstrelShaderNetwork::GetShaders: %s (%s)", NameOf(material).c_str(),
             TypeNameOf(material).c_str());
    return;
  }
  OstrelGraphShaderNetwork snapshot;
  // Only the node paths are requested, since no connection is followed here. The returned error
  // tests true on failure.
  if (snapshot.Read(material, OstrelGraphShaderNetwork::READ_NODE_PATHS, true, false, false)) {
    LogError("Failed to read shaders from material: %s", NameOf(material).c_str());
    return;
  }
  for (const maxon::NodePath& path : snapshot.nodePaths) {
    const maxon::GraphNode node = snapshot.FindNode(path);
    // A path without a valid node is skipped, so the list can grow by less than the number of
    // paths.
    if (node.IsValid()) list.push_back(new OstrelGraphShaderNode(node, false));
  }
}

// The operator id matters only to a graph-view network; a node material is searched by type id and
// root id alone. As in GetShaders, results are appended and the caller deletes them.
void OstrelShaderNetwork::GetAllShadersByType(BaseMaterial* material, Int32 gvPluginId, Int32 typeId, Int32 rootId,
                                              std::vector<OstrelShaderNode*>& list) {
  if (!material) return;
  if (IsShaderNetworkMaterial(material)) {
    std::vector<GvNode*> nodes;
    CollectGvUpstreamNodesOfTypeFromRoot(GetNodeMaster(material), gvPluginId, typeId, rootId, nodes);
    return AppendGvNodes(nodes, list);
  }
  if (!IsOstrelNodeMaterial(material)) {
    LogError("Unexpected material type in OstrelShaderNetwork::GetAllShadersByType: %s (%s)", NameOf(material).c_str(),
             TypeNameOf(material).c_str());
    return;
  }
  OstrelGraphShaderNetwork snapshot;
  if (snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, true, false, false)) {
    LogError("Failed to read all shaders of type %d from material: %s", static_cast<int>(typeId), NameOf(material).c_str());
    return;
  }
  std::set<maxon::NodePath> found, seen;
  CollectUpstreamOfType(snapshot, snapshot.GetRootNode(rootId), typeId, found, seen);
  // The set is ordered by path, so the wrappers come in path order and not by distance from the
  // root.
  for (const maxon::NodePath& path : found) {
    const maxon::GraphNode node = snapshot.FindNode(path);
    if (node.IsValid()) list.push_back(new OstrelGraphShaderNode(node, false));
  }
}

// Returns a new wrapper that the caller must delete, or null when the material is null or of
// another type, the read fails or no node matches.
OstrelShaderNode* OstrelShaderNetwork::GetFirstShaderByType(BaseMaterial* material, Int32 gvPluginId, Int32 typeId,
                                                            Int32 rootId) {
  if (!material) return nullptr;
  if (IsShaderNetworkMaterial(material)) {
    GvNode* node = FindGvUpstreamNodeOfType(GetNodeMaster(material), gvPluginId, typeId, rootId);
    return node ? new OstrelGvShaderNode(node) : nullptr;
  }
  if (!IsOstrelNodeMaterial(material)) {
    LogError("Unexpected material type in OstrelShaderNetwork::GetFirstShaderByType: %s (%s)", NameOf(material).c_str(),
             TypeNameOf(material).c_str());
    return nullptr;
  }
  // The root connections only: the node on the root port itself, and referenced materials.
  OstrelGraphShaderNetwork snapshot;
  if (snapshot.Read(material, OstrelGraphShaderNetwork::READ_ROOT_PORTS, true, true, true)) {
    LogError("Failed to read first shader of node material: %s", NameOf(material).c_str());
    return nullptr;
  }
  const maxon::GraphNode node = ReadReferenceContent(snapshot, snapshot.GetRootNode(rootId), typeId);
  return node.IsValid() ? new OstrelGraphShaderNode(node, false) : nullptr;
}

// Appends the selected nodes that feed no selected node. Only direct connections count: with A
// feeding B and B feeding C, selecting all three gives C alone, while selecting A and C gives
// both, since A reaches C only through B. A failed read returns its error before the output list
// is touched.
maxon::Error OstrelShaderNetwork::GetSelectionOutputNodes(BaseMaterial* material,
                                                          const std::vector<maxon::GraphNode>& nodes,
                                                          std::vector<maxon::GraphNode>& out) {
  OstrelGraphShaderNetwork snapshot;
  if (maxon::Error error = snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, true, false, false)) return error;
  // The set must be complete before the first test below, because a node may feed one that stands
  // later in the selection.
  std::set<maxon::NodePath> selected;
  for (const maxon::GraphNode& node : nodes) selected.insert(node.GetPath());
  for (const maxon::GraphNode& node : nodes) {
    const maxon::NodePath path = node.GetPath();
    const bool feedsSelection = std::any_of(snapshot.connections.begin(), snapshot.connections.end(),
                                            [&](const OstrelGConnection& c) {
                                              return c.sourceNode == path && selected.count(c.targetNode);
                                            });
    if (!feedsSelection) out.push_back(node);
  }
  return maxon::Error();
}
