/*
 * Hands a Substance shader and its context to the translator base without naming a node entry.
 */
#include "plugin/translators/SubstanceShaderTranslator.h"

SubstanceShaderTranslator::SubstanceShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("SubstanceShaderTranslator", element, context) {}

const char* SubstanceShaderTranslator::GetNodeEntryName() { return nullptr; }
