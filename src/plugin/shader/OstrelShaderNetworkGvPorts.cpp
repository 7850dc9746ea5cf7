// Ports, connections and root ports of the graph-view layer. A master's root is a group
// node: the ports that nodes inside connect to are on its output side.
#include "c4d_graphview.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace {

// Finds, creates, connects and removes ports on graph-view nodes, and answers what is connected to
// a network's root. The side a connection arrives on depends on the node, so connecting and
// removing both go through ReceivingSide, and the root needs no separate code for that. Connecting
// creates missing ports on demand. A connection is removed by removing the port that receives it,
// so code that moves one must read its source beforehand.
GvPort* FindPort(GvNode* node, GvPortIO io, Int32 id) {
  return io == GV_PORT_INPUT ? node->GetInPortFirstMainID(id) : node->GetOutPortFirstMainID(id);
}

// A port is added only if the node agrees to it, so null means the port neither exists nor can be
// made.
GvPort* FindOrAddPort(GvNode* node, GvPortIO io, Int32 id) {
  if (GvPort* port = FindPort(node, io, id)) return port;
  return node->AddPortIsOK(io, id) ? node->AddPort(io, id, true) : nullptr;
}

// The side on which a node receives connections: a group node's inside face is its output.
GvPortIO ReceivingSide(const GvNode* node) { return node->IsGroupNode() ? GV_PORT_OUTPUT : GV_PORT_INPUT; }

GvNode* RootOf(GvNodeMaster* master) { return master ? master->GetRoot() : nullptr; }

}  // namespace

GvPort* OstrelShaderNetwork::GetFirstGvOutPort(GvNode* node) {
  if (!node) return nullptr;
  // Main ID 0 is preferred; a node without such a port falls back to the first output in its list.
  if (GvPort* port = node->GetOutPortFirstMainID(0)) return port;
  return node->GetOutPort(0);
}

// Gives the main ID that callers can pass on as the source port. A node without outputs gives 0.
Int32 OstrelShaderNetwork::GetFirstGvOutPortConnection(GvNode* node) {
  GvPort* port = GetFirstGvOutPort(node);
  return port ? port->GetMainID() : 0;
}

// Both results are cleared before the search, so null means there is no node, no port or no
// incoming connection.
void OstrelShaderNetwork::GetGvInputSource(GvNode* node, Int32 portId, GvNode*& sourceNode, GvPort*& sourcePort) {
  sourceNode = nullptr;
  sourcePort = nullptr;
  GvPort* port = node ? node->GetInPortFirstMainID(portId) : nullptr;
  if (port && port->IsIncomingConnected()) port->GetIncomingSource(sourceNode, sourcePort);
}

GvPort* OstrelShaderNetwork::FindOrAddGvPort(GvNode* node, Int32 direction, Int32 portId) {
  if (!node) return nullptr;
  // Any direction other than input is treated as output.
  return FindOrAddPort(node, direction == GV_PORT_INPUT ? GV_PORT_INPUT : GV_PORT_OUTPUT, portId);
}

// Returns the connection that was made, or an empty one if a node, port or master is missing or
// the host refuses the connection. Callers can tell these apart by the null nodes.
OstrelGvConnection OstrelShaderNetwork::ConnectGvNodePorts(GvNode* source, Int32 sourcePortId, GvNode* destination,
                                                           Int32 destinationPortId) {
  if (!source || !destination) return {};
  GvPort* sourcePort = FindOrAddPort(source, GV_PORT_OUTPUT, sourcePortId);
  GvPort* destPort = FindOrAddPort(destination, ReceivingSide(destination), destinationPortId);
  GvNodeMaster* master = source->GetNodeMaster();
  if (!sourcePort || !destPort || !master) return {};
  GvNode *fromNode = nullptr, *toNode = nullptr;
  GvPort *fromPort = nullptr, *toPort = nullptr;
  // The host fills in the ends it will really connect. These are used below, both for the
  // connection and for the returned record, in place of the ports asked for.
  if (!master->IsConnectionValid(source, sourcePort, destination, destPort, fromNode, fromPort, toNode, toPort)) return {};
  destination->CreateConnection(fromNode, fromPort, toNode, toPort);
  return OstrelGvConnection{fromNode,
                            fromPort ? fromPort->GetMainID() : -1,
                            toNode,
                            toPort ? toPort->GetMainID() : -1,
                            ResolveGvReference(fromNode),
                            ResolveGvReference(toNode)};
}

OstrelGvConnection OstrelShaderNetwork::ConnectGvNodes(GvNode* source, Int32 sourcePortId, GvNode* destination,
                                                       Int32 destinationPortId) {
  if (!source || !destination) return {};
  return ConnectGvNodePorts(source, sourcePortId, destination, destinationPortId);
}

OstrelGvConnection OstrelShaderNetwork::ConnectToGvRoot(GvNode* node, Int32 sourcePortId, Int32 rootPortId) {
  GvNode* root = node ? RootOf(node->GetNodeMaster()) : nullptr;
  if (!root) return {};
  OstrelGvConnection old;
  old.destination = root;
  old.destinationPortId = rootPortId;
  // Removing the old port drops its connection, so a root port has one source at a time.
  // ConnectGvNodePorts then adds the port again.
  RemoveGvInputPort(old);
  return ConnectGvNodePorts(node, sourcePortId, root, rootPortId);
}

void OstrelShaderNetwork::RemoveGvInputPort(const OstrelGvConnection& connection) {
  GvNode* node = connection.destination;
  if (!node) return;
  // For a group node such as the root this looks among the outputs, for other nodes among the
  // inputs. A port that isn't there is simply ignored.
  if (GvPort* port = FindPort(node, ReceivingSide(node), connection.destinationPortId)) port->Remove();
}

// Fills in only the two fields that RemoveGvInputPort reads.
void OstrelShaderNetwork::RemoveGvInputPortById(GvNode* node, Int32 portId) {
  OstrelGvConnection connection;
  connection.destination = node;
  connection.destinationPortId = portId;
  RemoveGvInputPort(connection);
}

void OstrelShaderNetwork::RemoveGvInputConnection(const OstrelShaderNode& node, const OstrelShaderParam& param) {
  if (!node.IsLegacyNode()) return;
  // The cast relies on the test above. The wrapped object is tested as well, because only a
  // graph-view node has ports to remove.
  auto* object = static_cast<const OstrelBaseShaderNode&>(node).GetObject();
  if (object && object->IsInstanceOf(ID_GV_NODE)) RemoveGvInputPortById(static_cast<GvNode*>(object), param.id);
}

void OstrelShaderNetwork::RemoveGvRootConnection(GvNodeMaster* master, Int32 rootPortId) {
  if (GvNode* root = RootOf(master)) RemoveGvInputPortById(root, rootPortId);
}

void OstrelShaderNetwork::MoveGvInputConnection(GvNode* node, Int32 fromPortId, Int32 toPortId) {
  if (!node) return;
  GvNode* source = nullptr;
  GvPort* sourcePort = nullptr;
  // The source must be read first, since removing the port also removes the connection that leads
  // to it.
  GetGvInputSource(node, fromPortId, source, sourcePort);
  RemoveGvInputPortById(node, fromPortId);
  // Whatever was connected to the target port gives way. This happens even if the old port had no
  // source, and then both ports end up removed.
  RemoveGvInputPortById(node, toPortId);
  if (source && sourcePort) ConnectGvNodePorts(source, sourcePort->GetMainID(), node, toPortId);
}

// Without add this is a pure lookup and leaves the root unchanged; with add the port is created if
// the root accepts it.
GvPort* OstrelShaderNetwork::GetGvRootPort(GvNodeMaster* master, Int32 rootPortId, bool add) {
  GvNode* root = RootOf(master);
  if (!root) return nullptr;
  if (GvPort* port = root->GetOutPortFirstMainID(rootPortId)) return port;
  return add && root->AddPortIsOK(GV_PORT_OUTPUT, rootPortId) ? root->AddPort(GV_PORT_OUTPUT, rootPortId, true) : nullptr;
}

GvNode* OstrelShaderNetwork::GetGvRootInputNode(GvNodeMaster* master, Int32 rootPortId) {
  // Asks without adding, so a query never creates ports on the root.
  GvPort* port = GetGvRootPort(master, rootPortId, false);
  GvNode* source = nullptr;
  GvPort* sourcePort = nullptr;
  if (port) port->GetIncomingSource(source, sourcePort);
  return source;
}

// Follows the connected node through ResolveGvReference, whose result may be something other than
// a graph-view node, hence the wider return type.
BaseList2D* OstrelShaderNetwork::GetResolvedGvRootInputNode(GvNodeMaster* master, Int32 rootPortId) {
  GvNode* node = GetGvRootInputNode(master, rootPortId);
  return node ? ResolveGvReference(node) : nullptr;
}

// Gives the connected node itself, even if that is a reference node; the resolved variant below
// goes on to what it stands for.
GvNode* OstrelShaderNetwork::GetGvShaderRootNode(GvNodeMaster* master) {
  return GetGvRootInputNode(master, OSTREL_ROOT_PORT_SHADER);
}
BaseList2D* OstrelShaderNetwork::GetResolvedGvShaderRootNode(GvNodeMaster* master) {
  return GetResolvedGvRootInputNode(master, OSTREL_ROOT_PORT_SHADER);
}
// Same pair of lookups as for the shader port, on the root's displacement port. Null means nothing
// is connected there.
GvNode* OstrelShaderNetwork::GetGvDisplacementRootNode(GvNodeMaster* master) {
  return GetGvRootInputNode(master, OSTREL_ROOT_PORT_DISPLACEMENT);
}
BaseList2D* OstrelShaderNetwork::GetResolvedGvDisplacementRootNode(GvNodeMaster* master) {
  return GetResolvedGvRootInputNode(master, OSTREL_ROOT_PORT_DISPLACEMENT);
}
