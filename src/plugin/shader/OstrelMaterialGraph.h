// OstrelMaterialGraph: the handle on "the network" of a material or of a shader node,
// whichever kind it is: the graph-view node master of a shader-network material, or the
// node graph of a node material. At most one of the two is set; a default handle has
// neither. A plain value: copying shares the graph reference.
#pragma once
#include "maxon/graph.h"

class GvNodeMaster;
class OstrelShaderNode;

class OstrelMaterialGraph {
public:
  OstrelMaterialGraph() = default;
  // The network holding the node: a graph-view node's master, a graph node's graph; empty
  // for a host-object node.
  explicit OstrelMaterialGraph(const OstrelShaderNode& node);

  // Drops the connection of a root port (legacy id) of the held network.
  void RemoveRootConnection(Int32 rootId) const;

  GvNodeMaster* nodeMaster = nullptr;  // not owned
  maxon::GraphModelRef graph;
};
