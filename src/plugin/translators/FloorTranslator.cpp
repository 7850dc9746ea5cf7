/*
 * Sets up the base translator only; the node entry name is null.
 */
#include "plugin/translators/FloorTranslator.h"

FloorTranslator::FloorTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("FloorTranslator", element, context) {}

const char* FloorTranslator::GetNodeEntryName() { return nullptr; }
