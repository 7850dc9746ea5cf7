/*
 * Sets up the base translator and answers null when asked for a node entry.
 */
#include "plugin/translators/EmitterTranslator.h"

EmitterTranslator::EmitterTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("EmitterTranslator", element, context) {}

const char* EmitterTranslator::GetNodeEntryName() { return nullptr; }
