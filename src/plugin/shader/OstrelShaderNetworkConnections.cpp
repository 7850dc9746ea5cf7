// Connections of shader nodes of either network kind: graph-view nodes through the GV
// layer, node-material graph nodes on the host graph by port name.
#include <set>

#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/shader/MaterialRootPorts.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Longest text kept per popup entry.
constexpr size_t kPopupTextBytes = 127;

// The kind tag is checked before the static_cast, so a null node or one of the other kind gives
// null. Callers use that null to choose between the GV branch and the graph branch.
GvNode* GvNodeOf(const OstrelShaderNode* node) {
  return node && node->GetKind() == OSTREL_NODE_KIND_GV ? static_cast<const OstrelGvShaderNode*>(node)->GetGvNode()
                                                         : nullptr;
}

// Counterpart of GvNodeOf for the graph kind. The pointer refers to what GetGraphNode returns by
// reference, so use it only while the wrapper is alive.
const maxon::GraphNode* GraphNodeOf(const OstrelShaderNode* node) {
  return node && node->GetKind() == OSTREL_NODE_KIND_GRAPH ? &static_cast<const OstrelGraphShaderNode*>(node)->GetGraphNode()
                                                            : nullptr;
}

std::string PathText(const maxon::GraphNode& node) { return ToStdString(node.GetPath()); }
std::string IdText(const maxon::GraphNode& node) { return node.GetPath().GetLastId().ToString().GetUtf8(); }
// One set bit inside the mask is enough; the other wire bits play no part.
bool IsFlagged(maxon::Wires wires) { return (wires & maxon::WIRES_FLAGGED_BYTE) != 0; }

// The port of that name among the node's inputs, then its outputs.
maxon::Result<maxon::GraphNode> FindListedPort(const maxon::GraphNode& node, const maxon::Id& name) {
  // Inputs are searched first, so an input hides an output of the same name.
  for (const auto& [list, kind] : {std::pair{NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS},
                                   std::pair{NodeSpaceIds::OUTPUTS, maxon::NODE_KIND::OUTPUTS}}) {
    maxon::Result<maxon::GraphNode> ports = node.FindChild(list, kind);
    if (!ports) return ports;
    maxon::Result<maxon::GraphNode> port = ports.GetValue().FindChild(name, maxon::NODE_KIND::ALL_MASK);
    // An error or a hit ends the search. An invalid node only means the name is not in this list,
    // so the loop goes on to the outputs.
    if (!port || port.GetValue().IsValid()) return port;
  }
  return maxon::GraphNode();
}

// Compares against the root of the master that owns node, so the answer is false when node is null
// or has no master.
bool IsGvRoot(const GvNode* node, const GvNode* other) {
  const GvNodeMaster* master = node ? node->GetNodeMaster() : nullptr;
  return master && other == master->GetRoot();
}

}  // namespace

// Resolves a port name that may be a path with '/' between nested ports. The first part is looked
// up in the node's port lists, each later part among the children of the port found before it. For
// "a/b/c" the slashes at 1 and 3 give the parts a, b and c. Callers must tell three outcomes
// apart: an error, an invalid node when nothing matches or name is null, and a valid port.
maxon::Result<maxon::GraphNode> OstrelShaderNetwork::FindGraphPort(const maxon::GraphNode& node, const char* name) {
  if (!name) return maxon::GraphNode();
  std::vector<std::string> parts;
  const std::string text(name);
  for (size_t start = 0;;) {
    const size_t slash = text.find('/', start);
    if (slash == std::string::npos) {
      // A trailing slash adds no empty part: "a/" leaves start at 2, the text's size, and yields
      // just a. The parts.empty() test keeps one empty part for an empty name, so parts.front()
      // below has an element to return.
      if (start < text.size() || parts.empty()) parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  maxon::Result<maxon::GraphNode> port = FindListedPort(node, maxon::Id(parts.front().c_str()));
  // Testing port in the loop condition stops the descent at the first error and hands that error
  // back, as GetValue may only be used on a success.
  for (size_t i = 1; i < parts.size() && port; ++i)
    port = port.GetValue().FindChild(maxon::Id(parts[i].c_str()), maxon::NODE_KIND::ALL_MASK);
  return port;
}

// Wires two ports of node-material graph nodes by name. Errors from the lookups or from the wiring
// are logged against the destination, while invalid nodes and names that match no port end the
// call silently.
void OstrelShaderNetwork::ConnectGraphPorts(const maxon::GraphNode& source, const char* sourceName,
                                            const maxon::GraphNode& destination, const char* destinationName) {
  if (!source.IsValid() || !destination.IsValid()) return;
  auto fail = [&](const maxon::Error& error) {
    // The name may be null, and a null must not reach the %s of the log format.
    LogErrorResult(error, "Failed to add connection to %s.%s", PathText(destination).c_str(),
                   destinationName ? destinationName : "");
  };
  const maxon::Result<maxon::GraphNode> from = FindGraphPort(source, sourceName);
  if (!from) return fail(from.GetError());
  const maxon::Result<maxon::GraphNode> to = FindGraphPort(destination, destinationName);
  if (!to) return fail(to.GetError());
  // A lookup can succeed and still hold an invalid node, so success alone does not prove that the
  // port exists.
  if (!from.GetValue().IsValid() || !to.GetValue().IsValid()) return;
  if (const maxon::Result<void> connected = from.GetValue().Connect(to.GetValue(), maxon::WIRES_NORMAL, false); !connected)
    fail(connected.GetError());
}

// The kind of the source decides the route: GV ports are matched by param.id, graph ports by
// param.name. A port must therefore carry the key that fits its node's kind.
void OstrelShaderPort::Connect(const OstrelShaderPort& destination) const {
  if (!node || !destination.node) return;
  if (GvNode* source = GvNodeOf(node)) {
    OstrelShaderNetwork::ConnectGvNodePorts(source, param.id, GvNodeOf(destination.node), destination.param.id);
    return;
  }
  // A GV wrapper that holds no GvNode also gets here. GraphNodeOf then gives null and nothing is
  // wired, as happens when a graph source meets a GV destination.
  const maxon::GraphNode* source = GraphNodeOf(node);
  const maxon::GraphNode* target = GraphNodeOf(destination.node);
  if (source && target)
    OstrelShaderNetwork::ConnectGraphPorts(*source, param.name.GetCString(), *target, destination.param.name.GetCString());
}

void OstrelShaderNetwork::Connect(OstrelShaderNode* source, const OstrelShaderParam& sourceParam,
                                  OstrelShaderNode* destination, const OstrelShaderParam& destinationParam) {
  OstrelShaderPort(source, sourceParam, false).Connect(OstrelShaderPort(destination, destinationParam, false));
}

// Returns the port that feeds an input, or a port without a usable node when there is none or
// reading fails. skipFlagged has an effect on graph nodes only; the GV branch does not look at it.
OstrelShaderPort OstrelShaderNetwork::GetInputConnection(const OstrelShaderNode* node, const OstrelShaderParam& param,
                                                         bool skipFlagged) {
  if (!node || !node->IsValid()) return OstrelShaderPort();
  if (GvNode* gvNode = GvNodeOf(node)) {
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    GetGvInputSource(gvNode, param.id, source, sourcePort);
    // An unconnected GV input is returned as a port built from a null GvNode rather than as a
    // default port. Callers should test the node's validity as well as the pointer, as
    // IsInputConnected does.
    return source ? OstrelShaderPort(source, sourcePort) : OstrelShaderPort(static_cast<GvNode*>(nullptr), 0);
  }
  const maxon::GraphNode* graphNode = GraphNodeOf(node);
  if (!graphNode) return OstrelShaderPort();
  auto fail = [&](const maxon::Error& error) {
    LogErrorResult(error, "Failed to read input connection of %s.%s", IdText(*graphNode).c_str(), param.name.GetCString());
    return OstrelShaderPort();
  };
  const maxon::Result<maxon::GraphNode> port = FindGraphPort(*graphNode, param.name.GetCString());
  if (!port) return fail(port.GetError());
  if (!port.GetValue().IsValid()) return OstrelShaderPort();
  std::vector<maxon::GraphConnection> incoming;
  if (const maxon::Result<void> read = port.GetValue().GetConnections(maxon::PORT_DIR::INPUT, incoming); !read)
    return fail(read.GetError());
  // Exactly one incoming wire counts as a connection. With none, or with two or more, the input is
  // reported as unconnected, which is why the code that rewires an input removes its old wire
  // first.
  if (incoming.size() != 1 || (skipFlagged && IsFlagged(incoming.front().wires))) return OstrelShaderPort();
  // The wire ends at a port, which may sit inside port groups, so the search goes up to the
  // nearest ancestor that is a node.
  const maxon::Result<maxon::GraphNode> owner = incoming.front().port.GetAncestor(maxon::NODE_KIND::NODE);
  if (!owner) return fail(owner.GetError());
  return OstrelShaderPort(owner.GetValue(), incoming.front().port.GetPath().GetLastId());
}

// Shares the rules of GetInputConnection, so a read error or several incoming wires also give
// false.
bool OstrelShaderNetwork::IsInputConnected(const OstrelShaderNode* node, const OstrelShaderParam& param, bool skipFlagged) {
  const OstrelShaderPort source = GetInputConnection(node, param, skipFlagged);
  return source.node && source.node->IsValid();
}

void OstrelShaderNetwork::RemoveInputConnection(const OstrelShaderNode* node, const OstrelShaderParam& param) {
  if (!node) return;
  if (node->GetKind() == OSTREL_NODE_KIND_GV) return RemoveGvInputConnection(*node, param);
  if (const maxon::GraphNode* graphNode = GraphNodeOf(node)) RemoveGraphInputConnection(*graphNode, param.name.GetCString());
}

// A failed lookup is turned into a failed removal, so both kinds of error reach the one log call
// below.
void OstrelShaderNetwork::RemoveGraphInputConnection(const maxon::GraphNode& node, const char* name) {
  maxon::Result<maxon::GraphNode> port = FindGraphPort(node, name);
  maxon::Result<void> removed = port ? port.GetValue().RemoveConnections(maxon::PORT_DIR::INPUT, maxon::WIRES_NORMAL)
                                     : maxon::Result<void>(port.GetError());
  if (!removed)
    LogErrorResult(removed.GetError(), "Failed to remove connection of %s.%s", PathText(node).c_str(), name ? name : "");
}

// Finds the material end node by its asset id among the direct children of the graph root; nodes
// inside groups are not visited. The first match wins. An invalid node is returned both when there
// is none and when reading fails, and only the failure is logged.
maxon::GraphNode OstrelShaderNetwork::FindGraphEndNode(const maxon::GraphModelRef& graph) {
  if (!graph.IsValid()) return maxon::GraphNode();
  std::vector<maxon::GraphNode> children;
  if (const maxon::Result<void> listed = graph.GetRoot().GetChildren(children, maxon::NODE_KIND::NODE); !listed) {
    LogErrorResult(listed.GetError(), "Failed to get end node");
    return maxon::GraphNode();
  }
  for (const maxon::GraphNode& child : children) {
    const maxon::Result<maxon::Data> asset = child.GetValue(maxon::graph_attributes::ASSET_ID);
    // One unreadable child ends the whole search, even if a later child would match.
    if (!asset) {
      LogErrorResult(asset.GetError(), "Failed to get end node");
      return maxon::GraphNode();
    }
    // The typed pointer is null when the attribute holds another type; such a child is passed
    // over. Only the id is compared, so the asset's version does not matter.
    const auto* assetId = asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>();
    if (assetId && assetId->id == NodeSpaceIds::MATERIAL) return child;
  }
  return maxon::GraphNode();
}

maxon::GraphNode OstrelShaderNetwork::GetGraphEndNode(const maxon::GraphModelRef& graph) {
  return FindGraphNode(FindGraphEndNode(graph), graph);
}

maxon::GraphNode OstrelShaderNetwork::FindMaterialEndNode(const BaseMaterial* material) {
  if (!material) return maxon::GraphNode();
  const maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) {
    LogErrorResult(graph.GetError(), "Failed to get end node of %s", material->GetName().GetUtf8().c_str());
    return maxon::GraphNode();
  }
  return FindGraphEndNode(graph.GetValue());
}

// Wires a source port to the end node's port for rootId. RootPortOfId turns the id into the port
// name, and RootIdOfPort does the reverse when connections are read back. Unlike
// ConnectGraphPorts, a missing end node is logged, since the graph then has no root to connect to.
void OstrelShaderNetwork::ConnectGraphRoot(const maxon::GraphNode& source, const char* sourceName, Int32 rootId) {
  if (!source.IsValid() || !sourceName || !*sourceName) return;
  const maxon::GraphNode end = GetGraphEndNode(source.GetGraph());
  if (!end.IsValid()) {
    LogError("Failed to add root shader connection: %s.%s - missing end node", PathText(source).c_str(), sourceName);
    return;
  }
  auto fail = [&](const maxon::Error& error) {
    LogErrorResult(error, "Failed to add root shader connection: %s.%s", PathText(source).c_str(), sourceName);
  };
  // The temporary that owns the C string lives until the end of this statement, and FindGraphPort
  // copies the text, so nothing dangles.
  const maxon::Result<maxon::GraphNode> rootPort = FindGraphPort(end, RootPortOfId(rootId).GetCString());
  if (!rootPort) return fail(rootPort.GetError());
  const maxon::Result<maxon::GraphNode> from = FindGraphPort(source, sourceName);
  if (!from) return fail(from.GetError());
  if (const maxon::Result<void> connected = from.GetValue().Connect(rootPort.GetValue(), maxon::WIRES_NORMAL, false);
      !connected)
    fail(connected.GetError());
}

void OstrelShaderPort::ConnectToRoot(Int32 rootId) const {
  if (GvNode* gvNode = GvNodeOf(node)) {
    OstrelShaderNetwork::ConnectToGvRoot(gvNode, param.id, rootId);
    return;
  }
  if (const maxon::GraphNode* graphNode = GraphNodeOf(node))
    OstrelShaderNetwork::ConnectGraphRoot(*graphNode, param.name.GetCString(), rootId);
}

void OstrelShaderNetwork::ConnectToRoot(OstrelShaderNode* node, const OstrelShaderParam& param, Int32 rootId) {
  OstrelShaderPort(node, param, false).ConnectToRoot(rootId);
}

// A graph without an end node has no root connection to remove, so that case returns without a log
// entry.
void OstrelShaderNetwork::RemoveGraphRootConnection(const maxon::GraphModelRef& graph, Int32 rootId) {
  if (!graph.IsValid()) return;
  const maxon::GraphNode end = GetGraphEndNode(graph);
  if (!end.IsValid()) return;
  maxon::Result<maxon::GraphNode> port = FindGraphPort(end, RootPortOfId(rootId).GetCString());
  maxon::Result<void> removed = port ? port.GetValue().RemoveConnections(maxon::PORT_DIR::INPUT, maxon::WIRES_NORMAL)
                                     : maxon::Result<void>(port.GetError());
  if (!removed) LogErrorResult(removed.GetError(), "Failed to remove root shader connection");
}

void OstrelShaderNetwork::RemoveRootConnectionOfMaterial(const BaseMaterial* material, Int32 rootId) {
  RemoveGraphRootConnection(GetMaterialGraph(material), rootId);
}

// Despite its name it serves both node kinds. It appends to connections without clearing them, so
// the caller passes an empty record. Wires into the material root go to rootPortIds, the others to
// ports. skipFlagged is ignored for GV nodes.
void OstrelShaderNetwork::GetGraphOutputConnections(const OstrelShaderNode* node, const OstrelShaderParam& param,
                                                    bool skipFlagged, OstrelOutputConnections& connections) {
  if (GvNode* gvNode = GvNodeOf(node)) {
    GvPort* output = gvNode->GetOutPortFirstMainID(param.id);
    for (Int32 i = 0; output && i < output->GetNrOfConnections(); ++i) {
      GvNode* other = nullptr;
      GvPort* otherPort = nullptr;
      // Slots that do not resolve to both a node and a port are skipped, and the later ones are
      // still read.
      if (!output->GetOutgoing(other, otherPort, i) || !other || !otherPort) continue;
      if (IsGvRoot(gvNode, other)) connections.rootPortIds.push_back(otherPort->GetMainID());
      else connections.ports.emplace_back(other, otherPort);
    }
    return;
  }
  const maxon::GraphNode* graphNode = GraphNodeOf(node);
  if (!graphNode) return;
  auto fail = [&](const maxon::Error& error) {
    LogErrorResult(error, "Failed to read output connections of %s.%s", IdText(*graphNode).c_str(), param.name.GetCString());
  };
  const maxon::GraphNode end = GetGraphEndNode(graphNode->GetGraph());
  // Searches the output list only and takes the name as a single id, without the '/' splitting of
  // FindGraphPort.
  const maxon::Result<maxon::GraphNode> port =
      graphNode->GetPortList(maxon::PORT_DIR::OUTPUT).FindChild(param.name, maxon::NODE_KIND::ALL_MASK);
  if (!port) return fail(port.GetError());
  if (!port.GetValue().IsValid()) return;
  std::vector<maxon::GraphConnection> outgoing;
  if (const maxon::Result<void> read = port.GetValue().GetConnections(maxon::PORT_DIR::OUTPUT, outgoing); !read)
    return fail(read.GetError());
  for (const maxon::GraphConnection& connection : outgoing) {
    if (skipFlagged && IsFlagged(connection.wires)) continue;
    const maxon::Result<maxon::GraphNode> owner = connection.port.GetAncestor(maxon::NODE_KIND::NODE);
    // Connections gathered before the error stay in the result, so after a failure the lists may
    // be partial.
    if (!owner) return fail(owner.GetError());
    const maxon::Id otherId = connection.port.GetPath().GetLastId();
    // Wires to the end node are stored as root ids, so that they can be made again through
    // ConnectToRoot.
    if (owner.GetValue().IsSame(end)) connections.rootPortIds.push_back(RootIdOfPort(otherId));
    else connections.ports.emplace_back(owner.GetValue(), otherId);
  }
}

// Adds an entry for each output port, including those that feed nothing. GV outputs are keyed by
// main ID, graph outputs by port name with the id -1.
void OstrelShaderNetwork::GetOutputConnections(OstrelOutputConnectionMap& map, const OstrelShaderNode* node,
                                               bool skipFlagged) {
  if (GvNode* gvNode = GvNodeOf(node)) {
    for (Int32 i = 0; i < gvNode->GetOutPortCount(); ++i) {
      const OstrelShaderParam key(gvNode->GetOutPort(i)->GetMainID());
      // Resets what an earlier call may have left under this key, because
      // GetGraphOutputConnections only appends. Entries under other keys stay in the map.
      map[key] = OstrelOutputConnections();
      GetGraphOutputConnections(node, key, skipFlagged, map[key]);
    }
    return;
  }
  const maxon::GraphNode* graphNode = GraphNodeOf(node);
  if (!graphNode) return;
  std::vector<maxon::GraphNode> outputs;
  if (const maxon::Result<void> listed = graphNode->GetPortList(maxon::PORT_DIR::OUTPUT).GetChildren(outputs, maxon::NODE_KIND::ALL_MASK);
      !listed) {
    LogErrorResult(listed.GetError(), "Failed to read output connections of %s", IdText(*graphNode).c_str());
    return;
  }
  for (const maxon::GraphNode& output : outputs) {
    const OstrelShaderParam key(-1, output.GetPath().GetLastId());
    map[key] = OstrelOutputConnections();
    GetGraphOutputConnections(node, key, skipFlagged, map[key]);
  }
}

// Puts node between previous and what previous feeds: the targets are rewired to the same output
// of node, then previous is plugged into input. For P -> T the result is P -> node -> T.
void OstrelShaderNetwork::MoveOutputConnections(OstrelShaderNode* node, OstrelShaderNode* previous,
                                                const OstrelShaderParam& input) {
  if (!node || !previous) return;
  const OstrelMaterialGraph network(*node);
  OstrelOutputConnectionMap fed;
  // The connections are copied out before a wire is touched, so the loops below work on a fixed
  // list while the graph changes.
  GetOutputConnections(fed, previous, false);
  for (const auto& [output, connections] : fed) {
    if (!node->HasOutputPort(output)) continue;  // outputs node lacks keep their connections
    for (const OstrelShaderPort& target : connections.ports) {
      // The wire from previous has to go first, otherwise a graph input could hold two wires and
      // GetInputConnection would report it as unconnected.
      RemoveInputConnection(target.node, target.param);
      OstrelShaderPort(node, output, false).Connect(target);
    }
    for (const Int32 rootId : connections.rootPortIds) {
      network.RemoveRootConnection(rootId);
      OstrelShaderPort(node, output, false).ConnectToRoot(rootId);
    }
  }
  // This comes last on purpose. Made before the snapshot, the wire would be listed among the
  // outputs of previous, and node would be connected to itself.
  Connect(previous, ShaderParamTable::OUTPUT, node, input);
}

// Moves the wire of one input to another input of the same node; a wire already on the target
// input is removed.
void OstrelShaderNetwork::MoveInputConnection(OstrelShaderNode* node, const OstrelShaderParam& from,
                                              const OstrelShaderParam& to) {
  if (!node || !node->IsValid()) return;
  // The source must be read before the removals. A flagged wire on a graph node gives no source
  // here, and Connect then does nothing.
  const OstrelShaderPort source = GetInputConnection(node, from, true);
  RemoveInputConnection(node, from);
  RemoveInputConnection(node, to);
  source.Connect(OstrelShaderPort(node, to, false));
}

// Exchanges both the parameter values and the wires of two inputs. If X feeds A and B is free,
// then afterwards X feeds B and A is free.
void OstrelShaderNetwork::SwapInputs(OstrelShaderNode* node, const OstrelShaderParam& paramA,
                                     const OstrelShaderParam& paramB) {
  if (!node || !node->IsValid()) return;
  SwapParameterValues(node, paramA, paramB);
  // Both sources are read before either wire is removed, as the removals would destroy what is
  // needed for reconnecting. Flagged wires are left out on graph nodes.
  const OstrelShaderPort sourceA = GetInputConnection(node, paramA, true);
  const OstrelShaderPort sourceB = GetInputConnection(node, paramB, true);
  RemoveInputConnection(node, paramA);
  RemoveInputConnection(node, paramB);
  sourceB.Connect(OstrelShaderPort(node, paramA, false));
  sourceA.Connect(OstrelShaderPort(node, paramB, false));
}

namespace {

// Visited nodes are keyed by their whole path: nodes of one id may live in several groups.
maxon::Result<bool> Feeds(const maxon::GraphNode& upstream, const maxon::GraphNode& downstream, bool skipFlagged,
                          std::set<maxon::NodePath>& visited) {
  if (!upstream.IsValid() || !downstream.IsValid()) return false;
  // A node counts as feeding itself, so equal arguments give true without a wire being followed.
  if (upstream.IsSame(downstream)) return true;
  // A node already visited was either fully searched without a hit or is still on the current
  // path. Returning false avoids repeated work and ends the recursion when the wires form a loop.
  if (!visited.insert(upstream.GetPath()).second) return false;
  std::vector<maxon::GraphNode> outputs;
  if (const maxon::Result<void> listed = upstream.GetPortList(maxon::PORT_DIR::OUTPUT).GetChildren(outputs, maxon::NODE_KIND::ALL_MASK);
      !listed)
    return listed.GetError();
  for (const maxon::GraphNode& output : outputs) {
    std::vector<maxon::GraphConnection> outgoing;
    if (const maxon::Result<void> read = output.GetConnections(maxon::PORT_DIR::OUTPUT, outgoing); !read)
      return read.GetError();
    for (const maxon::GraphConnection& connection : outgoing) {
      if (skipFlagged && IsFlagged(connection.wires)) continue;
      const maxon::Result<maxon::GraphNode> owner = connection.port.GetAncestor(maxon::NODE_KIND::NODE);
      if (!owner) return owner.GetError();
      const maxon::Result<bool> feeds = Feeds(owner.GetValue(), downstream, skipFlagged, visited);
      // The result's own test says whether the search worked, its value whether downstream was
      // reached. An error and a hit both end the search at once; only a plain false goes on to the
      // next wire.
      if (!feeds || feeds.GetValue()) return feeds;
    }
  }
  return false;
}

}  // namespace

maxon::Result<bool> OstrelShaderNetwork::FeedsGraphNode(const maxon::GraphNode& upstream,
                                                        const maxon::GraphNode& downstream, bool skipFlagged) {
  // Each query needs a fresh set: nodes visited for one downstream node would wrongly be skipped
  // when searching for another.
  std::set<maxon::NodePath> visited;
  return Feeds(upstream, downstream, skipFlagged, visited);
}

// Gathers the strings of a container and its nested containers into one flat map. Nesting is not
// recorded, so when an id occurs twice the string read later replaces the earlier one.
void OstrelShaderNetwork::CollectContainerStrings(const BaseContainer& container, std::map<Int32, std::string>& strings) {
  for (Int index = 0;; ++index) {
    const Int32 id = container.GetIndexId(index);
    // An id of -1 marks the end of the container, so the loop needs no count.
    if (id == -1) return;
    if (id <= 2) continue;
    const GeData* value = container.GetIndexData(index);
    if (value->GetType() == DA_STRING) strings[id] = TruncateUtf8(value->GetString().GetUtf8(), kPopupTextBytes);
    else if (value->GetType() == DA_CONTAINER && value->GetContainer()) CollectContainerStrings(*value->GetContainer(), strings);
  }
}
