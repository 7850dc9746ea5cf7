// OstrelGvShaderNetwork: a snapshot of one graph-view shader network, read in one pass:
// the master, every node in depth-first order (the root not listed), every connection
// between two nodes (grouped by destination, destinations in node order, inputs in port
// order) and every connection into the root. It holds plain pointers and is valid while the
// network's elements live unchanged.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/shader/OstrelGvConnection.h"

class GvNode;
class GvNodeMaster;
class GvPort;

class OstrelGvShaderNetwork {
public:
  void Clear();
  void Read(GvNodeMaster* network);

  // The (resolved) source of the first root connection into that root port; null when none.
  GvNode* GetRootInput(Int32 rootPortId) const;
  BaseList2D* GetResolvedRootInput(Int32 rootPortId) const;
  // The first node-to-node connection from (into) that port of the node; empty when none.
  OstrelGvConnection FindConnectionFrom(const GvNode* node, const GvPort* port) const;
  OstrelGvConnection FindConnectionTo(const GvNode* node, const GvPort* port) const;
  bool ContainsNode(const GvNode* node) const;
  bool ContainsConnection(const OstrelGvConnection& connection) const;
  void GetInputConnections(const GvNode* node, std::vector<OstrelGvConnection>& list) const;
  // Node-to-node connections from the node, then its root connections.
  void GetOutputConnections(const GvNode* node, std::vector<OstrelGvConnection>& list) const;
  // Node-to-node connections found only here, and only in other (root ones take no part).
  void DiffConnections(const OstrelGvShaderNetwork& other, std::vector<OstrelGvConnection>& onlyHere,
                       std::vector<OstrelGvConnection>& onlyOther) const;
  // Other nodes whose editor rectangles (inclusive) meet the node's.
  void GetOverlappingNodes(const GvNode* node, std::vector<GvNode*>& list) const;
  // Nodes whose outgoing connections all end at the root (or that have none).
  void GetEndNodes(std::vector<GvNode*>& list) const;
  // Lays the network out around the surface shader's source placed at (x, y).
  void AlignNodes(Int32 x, Int32 y) const;

  GvNodeMaster* master = nullptr;
  std::vector<GvNode*> nodes;
  std::vector<OstrelGvConnection> connections;
  std::vector<OstrelGvConnection> rootConnections;
};
