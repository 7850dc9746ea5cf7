/*
 * Takes its behaviour from the base translator, apart from a null node entry name.
 */
#include "plugin/translators/MeshLightTagTranslator.h"

MeshLightTagTranslator::MeshLightTagTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("MeshLightTagTranslator", element, context) {}

const char* MeshLightTagTranslator::GetNodeEntryName() { return nullptr; }
