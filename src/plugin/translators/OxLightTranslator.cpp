/*
 * Constructs its AbstractTranslator base and returns null as node entry name.
 */
#include "plugin/translators/OxLightTranslator.h"

OxLightTranslator::OxLightTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OxLightTranslator", element, context) {}

const char* OxLightTranslator::GetNodeEntryName() { return nullptr; }
