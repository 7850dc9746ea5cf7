/*
 * Forwards element and context to the base; its node entry name is null.
 */
#include "plugin/translators/TFDTranslator.h"

TFDTranslator::TFDTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("TFDTranslator", element, context) {}

const char* TFDTranslator::GetNodeEntryName() { return nullptr; }
