/*
 * Hands a vertex-map shader to the base class together with its context; its entry name is null.
 */
#include "plugin/translators/VertexMapShaderTranslator.h"

VertexMapShaderTranslator::VertexMapShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("VertexMapShaderTranslator", element, context) {}

const char* VertexMapShaderTranslator::GetNodeEntryName() { return nullptr; }
