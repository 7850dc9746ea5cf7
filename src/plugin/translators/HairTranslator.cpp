/*
 * Forwards its arguments to the base translator and names no node entry.
 */
#include "plugin/translators/HairTranslator.h"

HairTranslator::HairTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("HairTranslator", element, context) {}

const char* HairTranslator::GetNodeEntryName() { return nullptr; }
