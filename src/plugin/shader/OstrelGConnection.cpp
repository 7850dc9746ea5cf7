/*
 * Builds connection records from live graph nodes and defines their order. A record keeps only
 * paths and ids, so the nodes must be looked up again in the graph.
 */
#include "plugin/shader/OstrelGConnection.h"

#include <cstring>

namespace {

// Empty ids are settled first, so strcmp sees only real texts; two empty ids are equal.
int ComparePorts(const maxon::Id& a, const maxon::Id& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
  return std::strcmp(a.GetCString(), b.GetCString());
}

}  // namespace

OstrelGConnection::OstrelGConnection(const maxon::GraphNode& source, const maxon::GraphNode& sourcePortNode,
                                     const maxon::GraphNode& target, const maxon::GraphNode& targetPortNode,
                                     bool isFlagged)
    : sourceNode(source.GetPath()),
      sourcePort(sourcePortNode.GetPath().GetLastId()),
      targetNode(target.GetPath()),
      targetPort(targetPortNode.GetPath().GetLastId()),
      flagged(isFlagged) {}

// The first differing field decides. Records that differ only in the flag count as equivalent.
bool operator<(const OstrelGConnection& a, const OstrelGConnection& b) {
  if (const Int32 c = a.sourceNode.Compare(b.sourceNode)) return c < 0;
  if (const int c = ComparePorts(a.sourcePort, b.sourcePort)) return c < 0;
  if (const Int32 c = a.targetNode.Compare(b.targetNode)) return c < 0;
  return ComparePorts(a.targetPort, b.targetPort) < 0;
}
