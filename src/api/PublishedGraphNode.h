// The 48-byte node value that the material library hands to external modules for a node of a
// node material's graph: the material in the first word and the node's element number in
// that material's graph (GraphNode::GetElementKey) in the second, the rest zero; all zero is
// the empty node. The value holds no reference to the graph, so a module may copy it and
// drop it freely; every use looks the node up again in the material's live graph.
#pragma once
#include "api/tamrik_material_lib.h"
#include "maxon/graph.h"

// The value of a node of the material's graph; the empty node for an invalid one.
tamrik_lib::NodesGraphNode PublishGraphNode(const BaseMaterial* material, const maxon::GraphNode& node);

// The live node a value names in the material's graph. Empty for a null or empty value, a
// node that is gone, an element that is not a node, and the graph's root; a value of another
// material is refused with one error line.
maxon::GraphNode ResolveGraphNode(const BaseMaterial* material, const maxon::GraphModelRef& graph,
                                  const tamrik_lib::NodesGraphNode* value);
