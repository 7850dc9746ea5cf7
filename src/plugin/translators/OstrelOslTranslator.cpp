/*
 * Forwards construction to AbstractTranslator and reports a null node entry name.
 */
#include "plugin/translators/OstrelOslTranslator.h"

OstrelOslTranslator::OstrelOslTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelOslTranslator", element, context) {}

const char* OstrelOslTranslator::GetNodeEntryName() { return nullptr; }
