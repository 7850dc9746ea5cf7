/*
 * Relies on the base translator for element and context, and gives null as its node entry name.
 */
#include "plugin/translators/DefaultInstancerTranslator.h"

DefaultInstancerTranslator::DefaultInstancerTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("DefaultInstancerTranslator", element, context) {}

const char* DefaultInstancerTranslator::GetNodeEntryName() { return nullptr; }
