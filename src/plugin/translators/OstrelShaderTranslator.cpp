/*
 * Initialises the AbstractTranslator base and answers null when asked for a node entry.
 */
#include "plugin/translators/OstrelShaderTranslator.h"

OstrelShaderTranslator::OstrelShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelShaderTranslator", element, context) {}

const char* OstrelShaderTranslator::GetNodeEntryName() { return nullptr; }
