/*
 * Constructs the base translator and reports null as node entry.
 */
#include "plugin/translators/LineTranslator.h"

LineTranslator::LineTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("LineTranslator", element, context) {}

const char* LineTranslator::GetNodeEntryName() { return nullptr; }
