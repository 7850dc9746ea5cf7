/*
 * Passes a trail's element and context to the base; its node entry is null.
 */
#include "plugin/translators/XPTrailTranslator.h"

XPTrailTranslator::XPTrailTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("XPTrailTranslator", element, context) {}

const char* XPTrailTranslator::GetNodeEntryName() { return nullptr; }
