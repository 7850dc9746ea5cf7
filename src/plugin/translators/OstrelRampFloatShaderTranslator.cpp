#include "plugin/translators/OstrelRampFloatShaderTranslator.h"

OstrelRampFloatShaderTranslator::OstrelRampFloatShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelRampFloatShaderTranslator", element, context) {}

const char* OstrelRampFloatShaderTranslator::GetNodeEntryName() { return nullptr; }
