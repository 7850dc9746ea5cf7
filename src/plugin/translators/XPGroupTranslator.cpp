/*
 * Stores nothing of its own: the base gets the arguments, the entry name is null.
 */
#include "plugin/translators/XPGroupTranslator.h"

XPGroupTranslator::XPGroupTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("XPGroupTranslator", element, context) {}

const char* XPGroupTranslator::GetNodeEntryName() { return nullptr; }
