/*
 * Leaves all state to the base translator; the null entry name means no node type.
 */
#include "plugin/translators/C4DMaterialTranslator.h"

C4DMaterialTranslator::C4DMaterialTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("C4DMaterialTranslator", element, context) {}

const char* C4DMaterialTranslator::GetNodeEntryName() { return nullptr; }
