/*
 * Takes a scene element and a context, and returns null as its node entry name.
 */
#include "plugin/translators/OstrelRampRgbShaderTranslator.h"

OstrelRampRgbShaderTranslator::OstrelRampRgbShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelRampRgbShaderTranslator", element, context) {}

const char* OstrelRampRgbShaderTranslator::GetNodeEntryName() { return nullptr; }
