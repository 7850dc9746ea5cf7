// Translator of texture tags. Its node entry, parameters, links and motion keys come with the
// geometry translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class TextureTagTranslator : public AbstractTranslator {
public:
  TextureTagTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
