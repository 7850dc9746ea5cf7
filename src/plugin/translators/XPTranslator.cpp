/*
 * Relies on the base for its behaviour and offers no node entry name.
 */
#include "plugin/translators/XPTranslator.h"

XPTranslator::XPTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("XPTranslator", element, context) {}

const char* XPTranslator::GetNodeEntryName() { return nullptr; }
