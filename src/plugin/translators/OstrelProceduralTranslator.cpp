/*
 * Builds on the AbstractTranslator constructor alone and names no node entry, returning null.
 */
#include "plugin/translators/OstrelProceduralTranslator.h"

OstrelProceduralTranslator::OstrelProceduralTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelProceduralTranslator", element, context) {}

const char* OstrelProceduralTranslator::GetNodeEntryName() { return nullptr; }
