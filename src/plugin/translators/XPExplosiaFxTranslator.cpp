/*
 * Registers its class name, element and context with the base and returns a null entry name.
 */
#include "plugin/translators/XPExplosiaFxTranslator.h"

XPExplosiaFxTranslator::XPExplosiaFxTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("XPExplosiaFxTranslator", element, context) {}

const char* XPExplosiaFxTranslator::GetNodeEntryName() { return nullptr; }
