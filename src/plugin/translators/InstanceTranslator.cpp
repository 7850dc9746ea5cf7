/*
 * Adds no state to the base translator, and its node entry name is null.
 */
#include "plugin/translators/InstanceTranslator.h"

InstanceTranslator::InstanceTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("InstanceTranslator", element, context) {}

const char* InstanceTranslator::GetNodeEntryName() { return nullptr; }
