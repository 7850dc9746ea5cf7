/*
 * Ties a gaseous material to the translator base and returns null for the node entry.
 */
#include "plugin/translators/XPGaseousTranslator.h"

XPGaseousTranslator::XPGaseousTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("XPGaseousTranslator", element, context) {}

const char* XPGaseousTranslator::GetNodeEntryName() { return nullptr; }
