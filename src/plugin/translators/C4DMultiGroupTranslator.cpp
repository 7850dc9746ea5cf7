/*
 * Adds only a class name to the base translator and returns null for the node entry.
 */
#include "plugin/translators/C4DMultiGroupTranslator.h"

C4DMultiGroupTranslator::C4DMultiGroupTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("C4DMultiGroupTranslator", element, context) {}

const char* C4DMultiGroupTranslator::GetNodeEntryName() { return nullptr; }
