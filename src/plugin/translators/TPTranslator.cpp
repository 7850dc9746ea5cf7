/*
 * Leaves all work to the translator base and reports no node entry.
 */
#include "plugin/translators/TPTranslator.h"

TPTranslator::TPTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("TPTranslator", element, context) {}

const char* TPTranslator::GetNodeEntryName() { return nullptr; }
