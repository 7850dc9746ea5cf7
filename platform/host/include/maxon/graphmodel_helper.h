// The node editor's selection in a graph, as code changes it (GetSelectedNodes in graph.h
// reads it). The selection is the editor's, not the graph's: transactions neither need nor
// undo a change of it.
#pragma once
#pragma GCC visibility push(default)
#include "maxon/graph.h"

namespace maxon {
namespace GraphModelHelper {
// Adds the element to the selection (last in selection order); an error for an empty or
// removed element.
Result<void> SelectNode(const GraphNode& node);
// Takes the elements whose kind is in the mask out of the selection.
Result<void> DeselectAll(const GraphModelRef& graph, NODE_KIND mask);
}  // namespace GraphModelHelper
}  // namespace maxon
#pragma GCC visibility pop
