/*
 * Gives the base its element and context, and answers null when asked for a node entry.
 */
#include "plugin/translators/XPGeneratorTranslator.h"

XPGeneratorTranslator::XPGeneratorTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("XPGeneratorTranslator", element, context) {}

const char* XPGeneratorTranslator::GetNodeEntryName() { return nullptr; }
