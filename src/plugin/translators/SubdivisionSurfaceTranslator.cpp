/*
 * Hands a subdivision surface and its context to the translator base, and gives no node entry
 * name.
 */
#include "plugin/translators/SubdivisionSurfaceTranslator.h"

SubdivisionSurfaceTranslator::SubdivisionSurfaceTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("SubdivisionSurfaceTranslator", element, context) {}

const char* SubdivisionSurfaceTranslator::GetNodeEntryName() { return nullptr; }
