/*
 * Supplies the base translator with its class name, element and context, and gives null as node
 * entry name.
 */
#include "plugin/translators/DisplacementShaderTranslator.h"

DisplacementShaderTranslator::DisplacementShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("DisplacementShaderTranslator", element, context) {}

const char* DisplacementShaderTranslator::GetNodeEntryName() { return nullptr; }
