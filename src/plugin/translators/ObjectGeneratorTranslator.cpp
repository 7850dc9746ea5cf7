/*
 * Passes element and context to the base translator, and returns null as its node entry name.
 */
#include "plugin/translators/ObjectGeneratorTranslator.h"

ObjectGeneratorTranslator::ObjectGeneratorTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("ObjectGeneratorTranslator", element, context) {}

const char* ObjectGeneratorTranslator::GetNodeEntryName() { return nullptr; }
