/*
 * Hands its element to AbstractTranslator and answers null for the node entry.
 */
#include "plugin/translators/AlembicTranslator.h"

AlembicTranslator::AlembicTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("AlembicTranslator", element, context) {}

const char* AlembicTranslator::GetNodeEntryName() { return nullptr; }
