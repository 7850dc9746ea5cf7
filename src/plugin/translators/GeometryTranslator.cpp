/*
 * Forwards construction to the base translator and has no node entry to name.
 */
#include "plugin/translators/GeometryTranslator.h"

GeometryTranslator::GeometryTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("GeometryTranslator", element, context) {}

const char* GeometryTranslator::GetNodeEntryName() { return nullptr; }
