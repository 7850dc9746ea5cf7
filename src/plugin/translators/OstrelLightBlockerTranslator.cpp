/*
 * Hands its class name, element and context to AbstractTranslator and gives null as node entry
 * name.
 */
#include "plugin/translators/OstrelLightBlockerTranslator.h"

OstrelLightBlockerTranslator::OstrelLightBlockerTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelLightBlockerTranslator", element, context) {}

const char* OstrelLightBlockerTranslator::GetNodeEntryName() { return nullptr; }
