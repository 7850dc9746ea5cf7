/*
 * Wraps AbstractTranslator under its own name, with a null node entry.
 */
#include "plugin/translators/OxDriverTranslator.h"

OxDriverTranslator::OxDriverTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OxDriverTranslator", element, context) {}

const char* OxDriverTranslator::GetNodeEntryName() { return nullptr; }
