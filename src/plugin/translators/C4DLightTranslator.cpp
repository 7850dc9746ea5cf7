/*
 * Passes its element and context to the base translator and names no node entry.
 */
#include "plugin/translators/C4DLightTranslator.h"

C4DLightTranslator::C4DLightTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("C4DLightTranslator", element, context) {}

const char* C4DLightTranslator::GetNodeEntryName() { return nullptr; }
