// Translator of level-of-detail objects. Its node entry, parameters, links and motion keys come with the
// geometry translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class LODTranslator : public AbstractTranslator {
public:
  LODTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
