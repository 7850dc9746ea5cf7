// The shader translator of a node of a node material's graph, by the node's bare shader
// name (the part of its id after "com.quandrel.ostrel.shader."): a table of rows, and the
// generic renderer shader translator for every other name. The node-material translator
// calls it for each shader node of its graph.
#pragma once

namespace maxon {
class GraphNode;
}
class AbstractShaderTranslator;
class BaseMaterial;
class RenderContext;

// Null for an empty node, and for the shaders whose translators have no graph form.
AbstractShaderTranslator* CreateGraphShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                      RenderContext* context);
