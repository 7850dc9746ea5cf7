/*
 * Sets up the base translator under its own class name and returns null for the node entry.
 */
#include "plugin/translators/OstrelNodeMaterialTranslator.h"

OstrelNodeMaterialTranslator::OstrelNodeMaterialTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelNodeMaterialTranslator", element, context) {}

const char* OstrelNodeMaterialTranslator::GetNodeEntryName() { return nullptr; }
