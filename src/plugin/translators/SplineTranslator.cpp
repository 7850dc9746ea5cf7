/*
 * Connects a spline element to the translator base, with null as its entry name.
 */
#include "plugin/translators/SplineTranslator.h"

SplineTranslator::SplineTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("SplineTranslator", element, context) {}

const char* SplineTranslator::GetNodeEntryName() { return nullptr; }
