/*
 * Passes a trail line's element and context to the base, and has no node entry name.
 */
#include "plugin/translators/XPTrailLineTranslator.h"

XPTrailLineTranslator::XPTrailLineTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("XPTrailLineTranslator", element, context) {}

const char* XPTrailLineTranslator::GetNodeEntryName() { return nullptr; }
