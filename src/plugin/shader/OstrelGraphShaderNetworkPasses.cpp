// Snapshot passes (reroute nodes and groups taken out), queries by node and the diff of
// two snapshots.
#include <algorithm>
#include <set>
#include <utility>

#include "plugin/shader/MaterialRootPorts.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/NodeGraphValues.h"

namespace {

// Only a connection into this port carries a reroute node's value; the walk in RemovePassNodes
// ignores other ports of such a node.
const maxon::Id kRerouteInput("in");

// Also the stop signal of the walk in RemovePassNodes: emptying the source node makes a connection
// incomplete, so it is not emitted.
bool IsComplete(const OstrelGConnection& c) {
  return !c.sourceNode.IsEmpty() && !c.sourcePort.IsEmpty() && !c.targetNode.IsEmpty() && !c.targetPort.IsEmpty();
}

}  // namespace

// Rebuilds the connection list so that no connection starts or ends at a pass node. With A.out ->
// R.in and R.out -> B.color, R being a pass node, the first is dropped and the second is traced
// back to A.out, giving A.out -> B.color. feedsPassPort decides which input of a pass node
// continues the way from the output just left.
template <class IsPassNode, class FeedsPassPort>
void OstrelGraphShaderNetwork::RemovePassNodes(IsPassNode isPassNode, FeedsPassPort feedsPassPort) {
  std::erase_if(nodePaths, [&](const maxon::NodePath& path) { return isPassNode(path); });
  // Results go into a separate list because the walk below still searches the old connections,
  // including those into pass nodes.
  std::vector<OstrelGConnection> rewired;
  for (const OstrelGConnection& connection : connections) {
    // Nothing is lost here: a connection into a pass node is found again by the walk of whatever
    // that node feeds, and if it feeds nothing it has no use.
    if (isPassNode(connection.targetNode)) continue;
    if (!isPassNode(connection.sourceNode)) {
      rewired.push_back(connection);
      continue;
    }
    // Follow the way back through pass nodes to the real source; a pass node's port met again
    // (pass nodes feeding each other in a circle) leads to no source. The port counts, not the
    // node alone: a group whose input feeds its own output is passed twice, once on each side.
    OstrelGConnection way = connection;
    // Started afresh for each connection, since several targets may share one reroute node or
    // group.
    std::set<std::pair<maxon::NodePath, maxon::Id>> passed;
    while (IsComplete(way) && isPassNode(way.sourceNode)) {
      if (!passed.insert({way.sourceNode, way.sourcePort}).second) {
        way.sourceNode = maxon::NodePath();
        break;
      }
      // If several connections match, the first in list order is followed.
      const auto feeding = std::find_if(connections.begin(), connections.end(), [&](const OstrelGConnection& c) {
        return c.targetNode == way.sourceNode && feedsPassPort(c.targetPort, way);
      });
      // A pass node with a free input has no real source, so the connections it feeds vanish and
      // their targets become free.
      if (feeding == connections.end()) {
        way.sourceNode = maxon::NodePath();
        break;
      }
      // Moves one step upstream; chained pass nodes take one round each.
      way = *feeding;
    }
    // The source comes from the end of the walk, the target from the connection it started with. A
    // connection rewired this way loses its flag, while one between real nodes is kept unchanged.
    if (IsComplete(way))
      rewired.emplace_back(way.sourceNode, way.sourcePort, connection.targetNode, connection.targetPort, false);
  }
  connections = std::move(rewired);
  // The map may still name a removed node as the source of a root port, so it is derived again
  // from the new connections.
  RebuildRootPortMap();
}

// Whether a path is a reroute node is asked of the live graph, so the graph must be set and still
// hold these nodes.
void OstrelGraphShaderNetwork::RemoveRerouteNodes() {
  RemovePassNodes([this](const maxon::NodePath& path) { return IsRerouteNodeAtPath(path, graph); },
                  [](const maxon::Id& targetPort, const OstrelGConnection&) { return targetPort == kRerouteInput; });
}

// With A.out -> G.x, G.x -> B.in, B.out -> G.y and G.y -> C.in, G being a group around B, the
// result is A.out -> B.in and B.out -> C.in.
void OstrelGraphShaderNetwork::FlattenGroups() {
  // A group's port is fed on its other side under the same id.
  RemovePassNodes([this](const maxon::NodePath& path) { return HasChildNodesAtPath(path, graph); },
                  [](const maxon::Id& targetPort, const OstrelGConnection& way) { return targetPort == way.sourcePort; });
}

void OstrelGraphShaderNetwork::RebuildRootPortMap() {
  rootPorts.clear();
  for (const OstrelGConnection& connection : connections) {
    if (!(connection.targetNode == endNodePath)) continue;
    // Ports of the end node that are no root ports answer 0 and stay out of the map.
    const Int32 rootId = RootIdOfPort(connection.targetPort);
    if (rootId != 0) rootPorts[rootId] = GraphRootPort{connection.sourceNode, connection.sourcePort};
  }
}

void OstrelGraphShaderNetwork::GetInputConnections(const maxon::NodePath& nodePath,
                                                   std::vector<OstrelGConnection>& list) const {
  for (const OstrelGConnection& connection : connections)
    if (connection.targetNode == nodePath) list.push_back(connection);
}

void OstrelGraphShaderNetwork::GetOutputConnections(const maxon::NodePath& nodePath,
                                                    std::vector<OstrelGConnection>& list) const {
  for (const OstrelGConnection& connection : connections)
    if (connection.sourceNode == nodePath) list.push_back(connection);
}

void OstrelGraphShaderNetwork::GetPortOutputConnections(const maxon::NodePath& nodePath, const maxon::Id& portId,
                                                        std::vector<OstrelGConnection>& list) const {
  for (const OstrelGConnection& connection : connections)
    if (connection.sourceNode == nodePath && connection.sourcePort == portId) list.push_back(connection);
}

// Judged by the snapshot's connections alone, so a node whose only consumers were not read counts
// as feeding nothing.
void OstrelGraphShaderNetwork::GetNodesWithoutOutputs(std::vector<maxon::NodePath>& list) const {
  for (const maxon::NodePath& path : nodePaths) {
    const bool feeds = std::any_of(connections.begin(), connections.end(),
                                   [&](const OstrelGConnection& c) { return c.sourceNode == path; });
    if (!feeds) list.push_back(path);
  }
}

namespace {

// Appends what is in a but not in b. The algorithm needs both ranges in the same order, which the
// sets guarantee.
template <class T>
void SetDifference(const std::set<T>& a, const std::set<T>& b, std::vector<T>& out) {
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
}

}  // namespace

void OstrelGraphShaderNetwork::Diff(const OstrelGraphShaderNetwork& other, OstrelGraphShaderNetworkDiff& result) const {
  // Clears lists left from an earlier use, because SetDifference only appends.
  result = OstrelGraphShaderNetworkDiff();
  // Sets make the result independent of the host's child order and fold duplicates. With nodes {A,
  // B} here and {B, C} in other, A is added and C is removed.
  const std::set<maxon::NodePath> nodesHere(nodePaths.begin(), nodePaths.end());
  const std::set<maxon::NodePath> nodesThere(other.nodePaths.begin(), other.nodePaths.end());
  SetDifference(nodesHere, nodesThere, result.addedNodes);
  SetDifference(nodesThere, nodesHere, result.removedNodes);
  const std::set<OstrelGConnection> connectionsHere(connections.begin(), connections.end());
  const std::set<OstrelGConnection> connectionsThere(other.connections.begin(), other.connections.end());
  SetDifference(connectionsHere, connectionsThere, result.addedConnections);
  SetDifference(connectionsThere, connectionsHere, result.removedConnections);
}
