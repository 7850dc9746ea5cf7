/*
 * Passes construction on to the base translator and supplies null as node entry name.
 */
#include "plugin/translators/NoiseShaderTranslator.h"

NoiseShaderTranslator::NoiseShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("NoiseShaderTranslator", element, context) {}

const char* NoiseShaderTranslator::GetNodeEntryName() { return nullptr; }
