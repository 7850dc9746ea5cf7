/*
 * Leaves construction to AbstractTranslator and has a null node entry name.
 */
#include "plugin/translators/OstrelSkyTranslator.h"

OstrelSkyTranslator::OstrelSkyTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelSkyTranslator", element, context) {}

const char* OstrelSkyTranslator::GetNodeEntryName() { return nullptr; }
