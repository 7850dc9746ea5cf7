// OstrelGConnection: one connection of a node material's graph as a snapshot keeps it:
// source node path and output port Id, target node path and input port Id, and whether the
// host marks the wire as flagged. The empty record has empty paths and Ids.
//
// Ordered by (source node, source port, target node, target port): paths by the host's
// path order, port Ids by their texts with an empty text first; the flag takes no part.
#pragma once
#include "maxon/graph.h"

class OstrelGConnection {
public:
  OstrelGConnection() = default;
  OstrelGConnection(const maxon::NodePath& source, const maxon::Id& sourcePortId, const maxon::NodePath& target,
                    const maxon::Id& targetPortId, bool isFlagged)
      : sourceNode(source), sourcePort(sourcePortId), targetNode(target), targetPort(targetPortId), flagged(isFlagged) {}
  // From host elements: the nodes' paths and the last Ids of the ports' paths.
  OstrelGConnection(const maxon::GraphNode& source, const maxon::GraphNode& sourcePortNode,
                    const maxon::GraphNode& target, const maxon::GraphNode& targetPortNode, bool isFlagged);

  bool IsEmpty() const { return sourceNode.IsEmpty() && sourcePort.IsEmpty() && targetNode.IsEmpty() && targetPort.IsEmpty(); }

  friend bool operator<(const OstrelGConnection& a, const OstrelGConnection& b);

  maxon::NodePath sourceNode;
  maxon::Id sourcePort;
  maxon::NodePath targetNode;
  maxon::Id targetPort;
  bool flagged = false;
};
