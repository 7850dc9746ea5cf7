/*
 * Passes element and context to the common base and offers no node entry name.
 */
#include "plugin/translators/BackgroundTranslator.h"

BackgroundTranslator::BackgroundTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("BackgroundTranslator", element, context) {}

const char* BackgroundTranslator::GetNodeEntryName() { return nullptr; }
