/*
 * Only constructs the base translator; its node entry name is null.
 */
#include "plugin/translators/LODTranslator.h"

LODTranslator::LODTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("LODTranslator", element, context) {}

const char* LODTranslator::GetNodeEntryName() { return nullptr; }
