/*
 * Passes its arguments on to AbstractTranslator; its node entry name is null.
 */
#include "plugin/translators/OstrelScatterTranslator.h"

OstrelScatterTranslator::OstrelScatterTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelScatterTranslator", element, context) {}

const char* OstrelScatterTranslator::GetNodeEntryName() { return nullptr; }
