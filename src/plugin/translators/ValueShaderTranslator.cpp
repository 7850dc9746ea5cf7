/*
 * Hands a value shader and its context to the translator base, with no node entry name.
 */
#include "plugin/translators/ValueShaderTranslator.h"

ValueShaderTranslator::ValueShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("ValueShaderTranslator", element, context) {}

const char* ValueShaderTranslator::GetNodeEntryName() { return nullptr; }
