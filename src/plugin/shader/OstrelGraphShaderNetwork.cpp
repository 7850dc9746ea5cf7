// Reading a node material's graph into a snapshot, the solo pass and the snapshot's root
// and connection queries.
#include "plugin/shader/OstrelGraphShaderNetwork.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "c4d_basematerial.h"
#include "plugin/shader/MaterialRootPorts.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeGraphPorts.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/logging/Logging.h"

namespace {

// Material data entry of a node path (text) that stands in for the soloed node: the
// shader preview writes it into the material it renders to preview one node.
constexpr Int32 kPreviewSoloNodePath = 77777770;

// Any bit set within the flagged byte is enough.
bool IsFlagged(maxon::Wires wires) { return (wires & maxon::WIRES_FLAGGED_BYTE) != 0; }

// A missing index, or one that is not an Int64, counts as 0.
Int64 OrderIndexOf(const maxon::GraphNode& port) {
  const maxon::Result<maxon::Data> index = port.GetValue(maxon::graph_attributes::ORDER_INDEX);
  const Int64* value = index ? index.GetValue().GetTypedPtr<Int64>() : nullptr;
  return value ? *value : Int64();
}

// The one connection into a port; no port when there are none or several.
struct SingleSource {
  maxon::GraphNode port;
  bool flagged = false;
};

// Two incoming wires give the same empty answer as none; only a failed read is an error.
maxon::Result<SingleSource> ReadSingleSource(const maxon::GraphNode& port) {
  std::vector<maxon::GraphConnection> incoming;
  if (maxon::Result<void> read = port.GetConnections(maxon::PORT_DIR::INPUT, incoming, maxon::WIRES_ALL_MASK); !read)
    return read.GetError();
  if (incoming.size() != 1) return SingleSource();
  return SingleSource{incoming.front().port, IsFlagged(incoming.front().wires)};
}

// Where a port's one connection comes from: the owner node's path, the source port's id and the
// wire's flag; not found when the port has no single source or its flagged source is skipped.
struct SourceEnd {
  maxon::NodePath owner;
  maxon::Id port;
  bool flagged = false;
  bool found = false;
};

// An answer with found false is a success, not an error: the callers skip that port and go on with
// the next one.
maxon::Result<SourceEnd> ReadSourceEnd(const maxon::GraphNode& port, bool skipFlagged) {
  maxon::Result<SingleSource> source = ReadSingleSource(port);
  if (!source) return source.GetError();
  const SingleSource& single = source.GetValue();
  if (single.port.IsEmpty() || (single.flagged && skipFlagged)) return SourceEnd();
  maxon::Result<maxon::GraphNode> owner = GetPortOwnerNode(single.port);
  if (!owner) return owner.GetError();
  return SourceEnd{owner.GetValue().GetPath(), single.port.GetPath().GetLastId(), single.flagged, true};
}

}  // namespace

// The two marks for reroute and group nodes are left as they are; Read resets them itself.
void OstrelGraphShaderNetwork::Clear() {
  graph = maxon::GraphModelRef();
  endNodePath = maxon::NodePath();
  rootPorts.clear();
  nodePaths.clear();
  connections.clear();
}

// Fills the snapshot in a fixed order: walk the graph, remove reroute nodes, flatten groups, then
// apply the solo node. A null material or one without this node space leaves the snapshot empty
// and is no error. When the walk fails, what was read up to then stays in the snapshot.
maxon::Error OstrelGraphShaderNetwork::Read(const BaseMaterial* material, Int32 parts, bool flattenGroups,
                                            bool skipFlagged, bool applySolo) {
  Clear();
  if (!material || !material->HasNodeSpace(NodeSpaceIds::NODESPACE)) return maxon::Error();
  maxon::Result<maxon::GraphModelRef> read = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!read) return read.GetError();
  graph = read.GetValue();
  // ReadGraphNode sets these during the walk, so the two passes below run only when the graph has
  // such nodes.
  hasRerouteNodes = false;
  hasGroupNodes = false;
  if (maxon::Error error = ReadChildNodes(graph.GetRoot(), parts, skipFlagged)) return error;
  if (hasRerouteNodes) RemoveRerouteNodes();
  if (flattenGroups && hasGroupNodes) FlattenGroups();
  // Solo comes last because it overrides the root entries and end node connections that the walk
  // has recorded.
  if (applySolo) ApplySoloNode(material, parts);
  return maxon::Error();
}

maxon::Error OstrelGraphShaderNetwork::ReadChildNodes(const maxon::GraphNode& parent, Int32 parts, bool skipFlagged) {
  std::vector<maxon::GraphNode> children;
  if (maxon::Result<void> listed = parent.GetChildren(children, maxon::NODE_KIND::ALL_MASK); !listed)
    return listed.GetError();
  for (const maxon::GraphNode& child : children) {
    // All kinds of children are listed, so anything that is not a node, such as a port list, is
    // dropped here.
    if (child.GetPath().GetKind() != maxon::NODE_KIND::NODE) continue;
    if (maxon::Error error = ReadGraphNode(child, parts, skipFlagged)) return error;
  }
  return maxon::Error();
}

// Records one node and then descends into its children, so a group comes before its contents.
// ReadChildNodes and this method call each other until a node has no child nodes, and the first
// error ends the whole walk.
maxon::Error OstrelGraphShaderNetwork::ReadGraphNode(const maxon::GraphNode& node, Int32 parts, bool skipFlagged) {
  if (node.IsEmpty()) return maxon::Error(maxon::String(kNodeWithoutNodeSystem));
  const maxon::Result<maxon::Data> asset = node.GetValue(maxon::graph_attributes::ASSET_ID);
  if (!asset) return asset.GetError();
  const auto* assetId = asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>();
  const maxon::NodePath path = node.GetPath();
  const maxon::GraphNode live = graph.GetNode(path);
  // The reroute test is made only for a node without children, so a node sets at most one of the
  // two marks.
  const bool isGroup = HasChildNodes(live);
  if (isGroup) hasGroupNodes = true;
  else if (IsRerouteNode(live)) hasRerouteNodes = true;

  // The end node is recognised by its asset id. It goes into endNodePath instead of nodePaths, and
  // its children are not visited. When root ports are not asked for, it is read like any other
  // node and endNodePath stays empty.
  if ((parts & READ_ROOT_PORTS) && assetId && assetId->id == NodeSpaceIds::MATERIAL) {
    endNodePath = path;
    return ReadRootPorts(node, skipFlagged);
  }
  if (parts & READ_NODE_PATHS) nodePaths.push_back(path);
  if (parts & READ_CONNECTIONS) {
    maxon::Result<maxon::GraphNode> inputs = GetInputPortList(node);
    if (!inputs) return inputs.GetError();
    if (maxon::Error error = ReadPortListConnections(node, inputs.GetValue(), skipFlagged)) return error;
    // A group's outputs are fed from inside.
    if (HasChildNodesAtPath(path, graph)) {
      if (maxon::Error error = ReadPortListConnections(node, node.GetPortList(maxon::PORT_DIR::OUTPUT), skipFlagged))
        return error;
    }
  }
  return ReadChildNodes(node, parts, skipFlagged);
}

// Adds one connection for each port in the list that has a single usable source, in the order of
// the ports' order indices. An empty list is no error.
maxon::Error OstrelGraphShaderNetwork::ReadPortListConnections(const maxon::GraphNode& node,
                                                               const maxon::GraphNode& portList, bool skipFlagged) {
  if (portList.IsEmpty()) return maxon::Error();
  std::vector<maxon::GraphNode> ports;
  if (maxon::Result<void> listed = portList.GetChildren(ports, maxon::NODE_KIND::ALL_MASK); !listed)
    return listed.GetError();
  std::vector<std::pair<Int64, maxon::GraphNode>> ordered;
  // The move is only a cast here, so the index is read before the port is really moved into the
  // pair. The ports vector holds moved-from nodes afterwards and must not be used again.
  for (maxon::GraphNode& port : ports) ordered.emplace_back(OrderIndexOf(port), std::move(port));
  // Stable, so ports with the same index keep the host's order: indices 2, 0, 0 come out as
  // second, third, first port.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const maxon::NodePath nodePath = node.GetPath();
  for (const auto& [order, port] : ordered) {
    maxon::Result<SourceEnd> source = ReadSourceEnd(port, skipFlagged);
    if (!source) return source.GetError();
    const SourceEnd& from = source.GetValue();
    if (!from.found) continue;
    connections.emplace_back(from.owner, from.port, nodePath, port.GetPath().GetLastId(), from.flagged);
  }
  return maxon::Error();
}

// Records each connected root port twice: in rootPorts under its root id and as a connection into
// the end node. The connection is added even when the caller asked only for root ports.
maxon::Error OstrelGraphShaderNetwork::ReadRootPorts(const maxon::GraphNode& endNode, bool skipFlagged) {
  maxon::Result<maxon::GraphNode> inputs = GetInputPortList(endNode);
  if (!inputs) return inputs.GetError();
  std::vector<maxon::GraphNode> ports;
  if (!inputs.GetValue().IsEmpty()) {
    if (maxon::Result<void> listed = inputs.GetValue().GetChildren(ports, maxon::NODE_KIND::ALL_MASK); !listed)
      return listed.GetError();
  }
  const maxon::NodePath endPath = endNode.GetPath();
  for (const maxon::GraphNode& port : ports) {
    const maxon::Id portId = port.GetPath().GetLastId();
    const Int32 rootId = RootIdOfPort(portId);
    // Zero means that the port leads to no material root, so inputs of that sort are left out of
    // the snapshot.
    if (rootId == 0) continue;
    maxon::Result<SourceEnd> source = ReadSourceEnd(port, skipFlagged);
    if (!source) return source.GetError();
    const SourceEnd& from = source.GetValue();
    if (!from.found) continue;
    // If two ports map to the same root id, the later one wins here, while both connections are
    // kept.
    rootPorts[rootId] = GraphRootPort{from.owner, from.port};
    connections.emplace_back(from.owner, from.port, endPath, portId, from.flagged);
  }
  return maxon::Error();
}

// Reads only the given end node and clears nothing first: found root ports overwrite their
// entries, other entries remain, and connections are appended. It sets neither graph nor
// endNodePath. A missing node space or an unknown path is no error and adds nothing.
maxon::Error OstrelGraphShaderNetwork::ReadEndNode(const BaseMaterial* material, const maxon::NodePath& endNode,
                                                   bool skipFlagged) {
  if (!material || !material->HasNodeSpace(NodeSpaceIds::NODESPACE)) return maxon::Error();
  maxon::Result<maxon::GraphModelRef> read = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!read) return read.GetError();
  const maxon::GraphNode node = read.GetValue().GetNode(endNode);
  if (!node.IsValid()) return maxon::Error();
  return ReadRootPorts(node, skipFlagged);
}

// Solo errors end here in the log, so Read still succeeds and the snapshot keeps the state without
// solo.
void OstrelGraphShaderNetwork::LogSoloNodeError(const BaseMaterial* material, const maxon::Error& error) {
  LogErrorResult(error, "Failed to read solo node in material '%s'",
                 material ? material->GetName().GetUtf8().c_str() : "");
}

// Makes the soloed node the material's surface by rewriting the root entries and the wires into
// the end node. Which of the two is changed depends on the requested parts.
void OstrelGraphShaderNetwork::ApplySoloNode(const BaseMaterial* material, Int32 parts) {
  if (!material) return;
  maxon::NodePath soloPath;
  const BaseContainer* data = material->GetDataInstance();
  // The entry's presence alone decides: when it is there, the material's own solo state is not
  // asked.
  if (data->FindIndex(kPreviewSoloNodePath) >= 0) {
    soloPath = maxon::NodePath::FromCString(data->GetString(kPreviewSoloNodePath).GetUtf8().c_str());
  } else {
    maxon::Result<maxon::NodePath> solo = material->GetSoloNodePath(NodeSpaceIds::NODESPACE);
    if (!solo) return LogSoloNodeError(material, solo.GetError());
    soloPath = solo.GetValue();
  }
  // Soloing the end node means the whole material, so there is nothing to replace.
  if (soloPath.IsEmpty() || soloPath == endNodePath) return;

  maxon::Result<maxon::GraphModelRef> read = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!read) return LogSoloNodeError(material, read.GetError());
  const maxon::GraphNode soloNode = read.GetValue().GetNode(soloPath);
  // A solo path names a node but no port, so its first output is taken.
  maxon::Id soloPort = GetPrimaryOutputPort(soloNode).GetPath().GetLastId();
  maxon::GraphNode source;
  maxon::Id sourcePort;
  ResolveShaderSource(soloNode, soloPort, source, sourcePort);
  // A group or reroute node is replaced by the node that really feeds it. When none is found, the
  // soloed node itself stays in place.
  if (source.IsValid()) {
    soloPath = source.GetPath();
    soloPort = sourcePort;
  }

  // A soloed reference node stands for the referenced material's surface and displacement.
  const bool isReference = ParamIdOfPortId(soloPath.ToString()) == EntryIds::kReference;
  const maxon::Id shaderPort = isReference ? NodeSpaceIds::SHADER : soloPort;
  // An ordinary soloed node has no displacement port, and the empty id makes the steps below
  // remove the material's displacement.
  const maxon::Id displacementPort = isReference ? NodeSpaceIds::DISPLACEMENT : maxon::Id();

  if (parts & READ_ROOT_PORTS) {
    rootPorts[OSTREL_ROOT_PORT_SHADER] = GraphRootPort{soloPath, shaderPort};
    if (!displacementPort.IsEmpty()) rootPorts[OSTREL_ROOT_PORT_DISPLACEMENT] = GraphRootPort{soloPath, displacementPort};
    else rootPorts.erase(OSTREL_ROOT_PORT_DISPLACEMENT);
  }
  if (parts & READ_CONNECTIONS) {
    // The old wires into the two end ports go before the solo wires are added; in the other order
    // the search could hit a new wire and remove it.
    for (const maxon::Id& port : {NodeSpaceIds::SHADER, NodeSpaceIds::DISPLACEMENT}) {
      const auto it = std::find_if(connections.begin(), connections.end(), [&](const OstrelGConnection& c) {
        return c.targetNode == endNodePath && c.targetPort == port;
      });
      if (it != connections.end()) connections.erase(it);
    }
    // An empty port id adds no wire, so the end port stays unconnected.
    if (!displacementPort.IsEmpty()) connections.emplace_back(soloPath, displacementPort, endNodePath, NodeSpaceIds::DISPLACEMENT, false);
    if (!shaderPort.IsEmpty()) connections.emplace_back(soloPath, shaderPort, endNodePath, NodeSpaceIds::SHADER, false);
  }
}

// Follows a port back through groups and reroute nodes to the first node that is neither. For
// example, a reroute node fed by a group's output leads first to that group and port, then to the
// inner node feeding that output, where the search ends. A node that is neither comes back
// unchanged; a dead end or a circle gives an empty node and id.
void OstrelGraphShaderNetwork::ResolveShaderSource(const maxon::GraphNode& node, const maxon::Id& portId,
                                                   maxon::GraphNode& outNode, maxon::Id& outPortId) {
  outNode = node;
  outPortId = portId;
  // The groups and reroute nodes passed: one met again (they feed each other in a circle)
  // leads to no source.
  std::vector<std::pair<maxon::NodePath, maxon::Id>> passed;
  for (;;) {
    const bool isGroup = HasChildNodes(outNode);
    if (!isGroup && !IsRerouteNode(outNode)) return;
    // Node and port are compared together, because one group may rightly be passed twice through
    // different outputs.
    const std::pair<maxon::NodePath, maxon::Id> at{outNode.GetPath(), outPortId};
    if (std::find(passed.begin(), passed.end(), at) != passed.end()) {
      outNode = maxon::GraphNode();
      outPortId = maxon::Id();
      return;
    }
    passed.push_back(at);
    // A group's output is fed on its inner side under the same id; a reroute node through "in".
    const OstrelShaderParam input(-1, isGroup ? outPortId : NodeSpaceIds::IN);
    const OstrelGraphShaderNode wrapper(outNode);
    const OstrelShaderPort source = OstrelShaderNetwork::GetInputConnection(&wrapper, input, true);
    // The kind must be checked before the cast below, which holds only for graph nodes.
    if (!source.node || source.node->GetKind() != OSTREL_NODE_KIND_GRAPH || !source.node->IsValid()) {
      outNode = maxon::GraphNode();
      outPortId = maxon::Id();
      return;
    }
    outNode = static_cast<const OstrelGraphShaderNode*>(source.node)->GetGraphNode();
    // The source's port id becomes the output to follow on the next turn.
    outPortId = source.param.name;
  }
}

// ---- queries

maxon::GraphNode OstrelGraphShaderNetwork::FindNode(const maxon::NodePath& nodePath) const {
  // The graph is invalid before a successful Read and after Clear; the answer is then an empty
  // node.
  return graph.IsValid() ? graph.GetNode(nodePath) : maxon::GraphNode();
}

// An unconnected root has no entry and gives an empty path.
maxon::NodePath OstrelGraphShaderNetwork::GetRootNode(Int32 rootId) const {
  const auto it = rootPorts.find(rootId);
  return it == rootPorts.end() ? maxon::NodePath() : it->second.node;
}

maxon::NodePath OstrelGraphShaderNetwork::GetShaderRootNode() const { return GetRootNode(OSTREL_ROOT_PORT_SHADER); }

maxon::NodePath OstrelGraphShaderNetwork::GetDisplacementRootNode() const {
  return GetRootNode(OSTREL_ROOT_PORT_DISPLACEMENT);
}

// True only for a node that directly feeds a root port; a node further up the chain gives false.
bool OstrelGraphShaderNetwork::HasGraph(const maxon::NodePath& nodePath) const {
  return std::any_of(rootPorts.begin(), rootPorts.end(), [&](const auto& entry) { return entry.second.node == nodePath; });
}

bool OstrelGraphShaderNetwork::IsInOwnGraph(const OstrelGConnection& connection) const {
  return connection.targetNode == endNodePath;
}

// Compares the root id of the target port, not the port id, so any port that maps to this root
// matches.
bool OstrelGraphShaderNetwork::IsRootPortConnection(const OstrelGConnection& connection, Int32 rootId) const {
  return IsInOwnGraph(connection) && RootIdOfPort(connection.targetPort) == rootId;
}

// Answers the first match in recorded order, or the empty record, which callers can tell by
// IsEmpty.
OstrelGConnection OstrelGraphShaderNetwork::GetRootConnection(Int32 rootId) const {
  for (const OstrelGConnection& connection : connections)
    if (IsRootPortConnection(connection, rootId)) return connection;
  return OstrelGConnection();
}

// Searches the connections rather than rootPorts, so it finds nothing if those were not read.
OstrelGConnection OstrelGraphShaderNetwork::GetShaderRootConnection() const {
  return GetConnectionInto(endNodePath, NodeSpaceIds::SHADER);
}

OstrelGConnection OstrelGraphShaderNetwork::GetDisplacementRootConnection() const {
  return GetConnectionInto(endNodePath, NodeSpaceIds::DISPLACEMENT);
}

// The first match wins; the empty record means that nothing feeds the port.
OstrelGConnection OstrelGraphShaderNetwork::GetConnectionInto(const maxon::NodePath& nodePath,
                                                             const maxon::Id& portId) const {
  for (const OstrelGConnection& connection : connections)
    if (connection.targetNode == nodePath && connection.targetPort == portId) return connection;
  return OstrelGConnection();
}
