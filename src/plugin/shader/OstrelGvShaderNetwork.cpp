/*
 * Copies the wiring of a graph-view network into flat lists, which the queries search without
 * asking the ports again. Read clears the old snapshot, takes the root's connections, gathers the
 * nodes and then walks each node's inputs, so it must run before the queries and again after an
 * edit of the network. Connections into the root have a list of their own: FindConnectionFrom,
 * FindConnectionTo and DiffConnections look at node-to-node ones, while GetOutputConnections joins
 * both.
 */
#include "plugin/shader/OstrelGvShaderNetwork.h"

#include <algorithm>

#include "c4d_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/documents/GraphNodeLayout.h"

void OstrelGvShaderNetwork::Clear() {
  master = nullptr;
  nodes.clear();
  connections.clear();
  rootConnections.clear();
}

void OstrelGvShaderNetwork::Read(GvNodeMaster* network) {
  Clear();
  master = network;
  GvNode* root = master ? master->GetRoot() : nullptr;
  // Without a root the lists stay empty, though master is already set.
  if (!root) return;
  for (Int32 i = 0; i < root->GetOutPortCount(); ++i) {
    GvPort* port = root->GetOutPort(i);
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    if (!port->GetIncomingSource(source, sourcePort) || !source) continue;
    // A root connection is kept even when its source port is unknown, with -1 as the port id; the
    // node-to-node loop below skips such a connection. The root end gets no resolved element.
    rootConnections.push_back({source, sourcePort ? sourcePort->GetMainID() : -1, root, port->GetMainID(),
                               OstrelShaderNetwork::ResolveGvReference(source), nullptr});
  }
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  for (GvNode* node : nodes)
    for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
      GvPort* port = node->GetInPort(i);
      GvNode* source = nullptr;
      GvPort* sourcePort = nullptr;
      if (!port->GetIncomingSource(source, sourcePort) || !source || !sourcePort) continue;
      connections.push_back({source, sourcePort->GetMainID(), node, port->GetMainID(),
                             OstrelShaderNetwork::ResolveGvReference(source), OstrelShaderNetwork::ResolveGvReference(node)});
    }
}

GvNode* OstrelGvShaderNetwork::GetRootInput(Int32 rootPortId) const {
  for (const OstrelGvConnection& c : rootConnections)
    if (c.destinationPortId == rootPortId) return c.source;
  return nullptr;
}

BaseList2D* OstrelGvShaderNetwork::GetResolvedRootInput(Int32 rootPortId) const {
  for (const OstrelGvConnection& c : rootConnections)
    if (c.destinationPortId == rootPortId) return c.resolvedSource;
  return nullptr;
}

OstrelGvConnection OstrelGvShaderNetwork::FindConnectionFrom(const GvNode* node, const GvPort* port) const {
  if (!port) return {};
  // The port id is compared together with the node, as another node can have a port of the same
  // id. For an output that feeds several inputs the answer is the one Read met first.
  for (const OstrelGvConnection& c : connections)
    if (c.source == node && c.sourcePortId == port->GetMainID()) return c;
  return {};
}

OstrelGvConnection OstrelGvShaderNetwork::FindConnectionTo(const GvNode* node, const GvPort* port) const {
  if (!port) return {};
  for (const OstrelGvConnection& c : connections)
    if (c.destination == node && c.destinationPortId == port->GetMainID()) return c;
  return {};
}

bool OstrelGvShaderNetwork::ContainsNode(const GvNode* node) const {
  return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

bool OstrelGvShaderNetwork::ContainsConnection(const OstrelGvConnection& connection) const {
  // Equality covers all six fields, so a connection whose reference now resolves to another
  // element counts as a different one.
  return std::find(connections.begin(), connections.end(), connection) != connections.end();
}

void OstrelGvShaderNetwork::GetInputConnections(const GvNode* node, std::vector<OstrelGvConnection>& list) const {
  for (const OstrelGvConnection& c : connections)
    if (c.destination == node) list.push_back(c);
}

void OstrelGvShaderNetwork::GetOutputConnections(const GvNode* node, std::vector<OstrelGvConnection>& list) const {
  for (const OstrelGvConnection& c : connections)
    if (c.source == node) list.push_back(c);
  for (const OstrelGvConnection& c : rootConnections)
    if (c.source == node) list.push_back(c);
}

void OstrelGvShaderNetwork::DiffConnections(const OstrelGvShaderNetwork& other, std::vector<OstrelGvConnection>& onlyHere,
                                            std::vector<OstrelGvConnection>& onlyOther) const {
  for (const OstrelGvConnection& c : connections)
    if (!other.ContainsConnection(c)) onlyHere.push_back(c);
  for (const OstrelGvConnection& c : other.connections)
    if (!ContainsConnection(c)) onlyOther.push_back(c);
}

void OstrelGvShaderNetwork::GetOverlappingNodes(const GvNode* node, std::vector<GvNode*>& list) const {
  if (!node) return;
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(node, left, top, right, bottom);
  for (GvNode* other : nodes) {
    if (other == node) continue;
    Int32 l = 0, t = 0, r = 0, b = 0;
    GetGraphNodeBounds(other, l, t, r, b);
    // Touching edges count: a node ending at x = 100 and one starting at x = 100 overlap if their
    // vertical ranges meet too.
    if (l <= right && left <= r && t <= bottom && top <= b) list.push_back(other);
  }
}

void OstrelGvShaderNetwork::GetEndNodes(std::vector<GvNode*>& list) const {
  GvNode* root = master ? master->GetRoot() : nullptr;
  for (GvNode* node : nodes) {
    std::vector<OstrelGvConnection> outputs;
    GetOutputConnections(node, outputs);
    // all_of is true for an empty list, which is how a node without outputs gets in. One
    // connection to another node is enough to keep a node out.
    if (std::all_of(outputs.begin(), outputs.end(), [root](const OstrelGvConnection& c) { return c.destination == root; }))
      list.push_back(node);
  }
}

void OstrelGvShaderNetwork::AlignNodes(Int32 x, Int32 y) const {
  OstrelShaderNetwork::LayoutGvNodes(*this, nodes, GetRootInput(OSTREL_ROOT_PORT_SHADER), x, y);
}
