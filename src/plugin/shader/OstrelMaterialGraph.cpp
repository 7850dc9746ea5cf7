/*
 * Finds the network that a shader node belongs to and passes the removal of a root connection to
 * the routine for that kind of network.
 */
#include "plugin/shader/OstrelMaterialGraph.h"

#include "c4d_graphview.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"

OstrelMaterialGraph::OstrelMaterialGraph(const OstrelShaderNode& node) {
  switch (node.GetKind()) {
    case OSTREL_NODE_KIND_GV: {
      GvNode* gvNode = static_cast<const OstrelGvShaderNode&>(node).GetGvNode();
      nodeMaster = gvNode ? gvNode->GetNodeMaster() : nullptr;
      break;
    }
    case OSTREL_NODE_KIND_GRAPH: graph = static_cast<const OstrelGraphShaderNode&>(node).GetGraphNode().GetGraph(); break;
    default: break;
  }
}

void OstrelMaterialGraph::RemoveRootConnection(Int32 rootId) const {
  if (nodeMaster) {
    GvNode* root = nodeMaster->GetRoot();
    if (root) {
      // The source stays empty: the connection names just the root and its port, whatever feeds
      // it.
      OstrelGvConnection connection;
      connection.destination = root;
      connection.destinationPortId = rootId;
      OstrelShaderNetwork::RemoveGvInputPort(connection);
    }
    // A set master decides the kind, even when it has no root.
    return;
  }
  if (graph.IsValid()) OstrelShaderNetwork::RemoveGraphRootConnection(graph, rootId);
}
