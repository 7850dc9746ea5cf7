// Translator of texture tags. A tag whose mapping needs no projection (plain UV mapping at
// the full texture) is disabled, so that shapes take its material's shader directly. The
// projection node, its parameters and links come with the texture-tag export; until then it
// makes no node.
#pragma once
#include "plugin/translators/AbstractTagTranslator.h"

class TextureTagTranslator : public AbstractTagTranslator {
public:
  TextureTagTranslator(BaseList2D* element, RenderContext* context);
  bool IsEnabled() override;
  const char* GetNodeEntryName() override;
};
