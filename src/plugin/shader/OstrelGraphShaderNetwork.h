// OstrelGraphShaderNetwork: a snapshot of the renderer graph of one node material, read
// from the live graph in one walk through every group level: the paths of the shader
// nodes, the connections, the end node "com.quandrel.ostrel.material" and, per root port
// (legacy id, MaterialRootPorts.h), the node and output port feeding it. After the walk
// Read can take reroute nodes and groups out (every remaining connection then runs between
// real shader nodes) and put the node soloed in the node editor on the surface root.
//
// A snapshot is an independent copy: later edits of the graph do not change it; FindNode
// looks a stored path up in the live graph, which the snapshot keeps alive. Read always
// starts from Clear; on a host error it stops, answers the error and keeps what it read so
// far (nothing is logged: callers say what failed in their words). Not shared between
// threads. The order of node paths and of connections of different nodes is the host's
// child order; only the ports of one list are sorted, by order index.
#pragma once
#include <map>
#include <vector>

#include "c4d.h"
#include "maxon/graph.h"
#include "plugin/shader/OstrelGConnection.h"

class BaseMaterial;

struct GraphRootPort {
  maxon::NodePath node;
  maxon::Id port;
};

// What changed from an older snapshot to a newer one (Diff on the newer one).
struct OstrelGraphShaderNetworkDiff {
  std::vector<maxon::NodePath> addedNodes;
  std::vector<maxon::NodePath> changedNodes;  // emptied by Diff, filled by its user
  std::vector<maxon::NodePath> removedNodes;
  std::vector<OstrelGConnection> addedConnections;
  std::vector<OstrelGConnection> removedConnections;
};

class OstrelGraphShaderNetwork {
public:
  // Parts of a read, combinable.
  enum : Int32 {
    READ_NODE_PATHS = 1,
    READ_CONNECTIONS = 2,
    READ_ROOT_PORTS = 4,  // the end node, its root ports and root connections
    READ_ALL = -1,
  };

  void Clear();
  // Reads the material's graph of the renderer's node space; a material without that space
  // (or null) answers no error and leaves the snapshot empty.
  maxon::Error Read(const BaseMaterial* material, Int32 parts, bool flattenGroups, bool skipFlagged, bool applySolo);
  // Reads only the root ports of the end node at the path (endNodePath is left alone).
  maxon::Error ReadEndNode(const BaseMaterial* material, const maxon::NodePath& endNode, bool skipFlagged);

  // The live node at a path; empty without graph.
  maxon::GraphNode FindNode(const maxon::NodePath& nodePath) const;
  // The node feeding a root port (legacy id); empty when the port is free.
  maxon::NodePath GetRootNode(Int32 rootId) const;
  maxon::NodePath GetShaderRootNode() const;
  maxon::NodePath GetDisplacementRootNode() const;
  // The node feeds some root port.
  bool HasGraph(const maxon::NodePath& nodePath) const;
  // The connection ends at this snapshot's end node.
  bool IsInOwnGraph(const OstrelGConnection& connection) const;
  bool IsRootPortConnection(const OstrelGConnection& connection, Int32 rootId) const;
  // The first connection into the end node's port of that legacy id (0: into a port that is
  // none of the four root ports); empty when none.
  OstrelGConnection GetRootConnection(Int32 rootId) const;
  OstrelGConnection GetShaderRootConnection() const;
  OstrelGConnection GetDisplacementRootConnection() const;
  OstrelGConnection GetConnectionInto(const maxon::NodePath& nodePath, const maxon::Id& portId) const;

  // ---- passes (run by Read) and queries by node
  // Takes reroute nodes out, rewiring their connections around them.
  void RemoveRerouteNodes();
  // Takes group nodes out: a connection out of a group leaves from the real node inside
  // or outside it, through any number of nested groups.
  void FlattenGroups();
  // The root-port map from the connections into the end node, a later one winning.
  void RebuildRootPortMap();
  // These append, in connection (node) order.
  void GetInputConnections(const maxon::NodePath& nodePath, std::vector<OstrelGConnection>& list) const;
  void GetOutputConnections(const maxon::NodePath& nodePath, std::vector<OstrelGConnection>& list) const;
  void GetPortOutputConnections(const maxon::NodePath& nodePath, const maxon::Id& portId,
                                std::vector<OstrelGConnection>& list) const;
  void GetNodesWithoutOutputs(std::vector<maxon::NodePath>& list) const;
  // Nodes and connections only here (added) and only in other (removed), each in sorted
  // order; the flag of a connection takes no part.
  void Diff(const OstrelGraphShaderNetwork& other, OstrelGraphShaderNetworkDiff& result) const;

  // Follows an output upstream through groups and reroute nodes to the real node and port
  // (unflagged connections only); both empty when the way ends at a free input.
  static void ResolveShaderSource(const maxon::GraphNode& node, const maxon::Id& portId, maxon::GraphNode& outNode,
                                  maxon::Id& outPortId);
  static void LogSoloNodeError(const BaseMaterial* material, const maxon::Error& error);

  // ---- root classification (renderer shader classification bits)
  // Of one node: a reference node the referenced material's root, a renderer shader its
  // entry's bits, a host shader node 64; 0 when unknown.
  Int32 ReadReferenceContext(const maxon::NodePath& path, const maxon::Id& portId, Int32 mask) const;
  // Breadth-first upstream from a node, past nodes that are only generic (256), with the
  // mask's bits ignored; 0 when nothing else is found.
  Int32 FindUpstreamShaderFlags(const maxon::NodePath& startPath, const maxon::Id& portId, Int32 mask) const;
  // Of the shader feeding a root port (legacy id); 0 when the port is free.
  Int32 GetRootShaderFlags(Int32 rootId, Int32 mask) const;

  bool hasRerouteNodes = false;
  bool hasGroupNodes = false;
  maxon::GraphModelRef graph;
  maxon::NodePath endNodePath;
  std::map<Int32, GraphRootPort> rootPorts;
  std::vector<maxon::NodePath> nodePaths;
  std::vector<OstrelGConnection> connections;

private:
  maxon::Error ReadGraphNode(const maxon::GraphNode& node, Int32 parts, bool skipFlagged);
  maxon::Error ReadChildNodes(const maxon::GraphNode& parent, Int32 parts, bool skipFlagged);
  maxon::Error ReadPortListConnections(const maxon::GraphNode& node, const maxon::GraphNode& portList, bool skipFlagged);
  maxon::Error ReadRootPorts(const maxon::GraphNode& endNode, bool skipFlagged);
  void ApplySoloNode(const BaseMaterial* material, Int32 parts);
  // Drops the nodes that pass tells apart and re-emits connections around them.
  template <class IsPassNode, class FeedsPassPort>
  void RemovePassNodes(IsPassNode isPassNode, FeedsPassPort feedsPassPort);
};
