/*
 * Registers its class name, element and context with the AbstractTranslator constructor, and
 * supplies a null node entry name.
 */
#include "plugin/translators/OstrelShaderNetworkMaterialTranslator.h"

OstrelShaderNetworkMaterialTranslator::OstrelShaderNetworkMaterialTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelShaderNetworkMaterialTranslator", element, context) {}

const char* OstrelShaderNetworkMaterialTranslator::GetNodeEntryName() { return nullptr; }
