#include "plugin/translators/TextureTagTranslator.h"

TextureTagTranslator::TextureTagTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("TextureTagTranslator", element, context) {}

const char* TextureTagTranslator::GetNodeEntryName() { return nullptr; }
