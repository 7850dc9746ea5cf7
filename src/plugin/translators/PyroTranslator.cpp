/*
 * Passes its element and context to the shared base and names no node entry.
 */
#include "plugin/translators/PyroTranslator.h"

PyroTranslator::PyroTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("PyroTranslator", element, context) {}

const char* PyroTranslator::GetNodeEntryName() { return nullptr; }
