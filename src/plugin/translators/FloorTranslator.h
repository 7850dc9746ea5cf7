// Translator of floor objects. Its node entry, parameters, links and motion keys come with the
// geometry translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class FloorTranslator : public AbstractTranslator {
public:
  FloorTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
