#include "plugin/translators/scene/OstrelGvOperatorTranslator.h"

OstrelGvOperatorTranslator::OstrelGvOperatorTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelGvOperatorTranslator", element, context) {}

const char* OstrelGvOperatorTranslator::GetNodeEntryName() { return nullptr; }
