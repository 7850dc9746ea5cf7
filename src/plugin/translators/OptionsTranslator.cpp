#include "plugin/translators/OptionsTranslator.h"

OptionsTranslator::OptionsTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OptionsTranslator", element, context) {}

const char* OptionsTranslator::GetNodeEntryName() { return nullptr; }
