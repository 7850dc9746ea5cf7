// The 48-byte node value that the material library hands to external modules for a node of a
// node material's graph: the graph's number in the first word (given to a graph when its
// first value is published, never given to another graph) and the node's element number in
// that graph (GraphNode::GetElementKey) in the second, the rest zero; all zero is the empty
// node. The value holds no reference to the graph, so a module may copy it and drop it
// freely; every use looks the node up again in the material's live graph, and only when that
// graph is the one the value was published from: a value that outlives its graph (or its
// material) names nothing, whatever now lives at the old addresses.
#pragma once
#include "api/tamrik_material_lib.h"
#include "maxon/graph.h"

// The value of a node of the material's graph; the empty node for an invalid one.
tamrik_lib::NodesGraphNode PublishGraphNode(const BaseMaterial* material, const maxon::GraphNode& node);

// The live node a value names in the material's graph. Empty for a null or empty value, a
// node that is gone, an element that is not a node, and the graph's root; a value of another
// graph (another material's, or one this material no longer has) is refused with one error
// line.
maxon::GraphNode ResolveGraphNode(const BaseMaterial* material, const maxon::GraphModelRef& graph,
                                  const tamrik_lib::NodesGraphNode* value);
