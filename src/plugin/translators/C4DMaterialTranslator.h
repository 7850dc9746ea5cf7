// Translator of classic standard materials. Its node entry, parameters, links and motion keys come with the
// material and shader translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class C4DMaterialTranslator : public AbstractTranslator {
public:
  C4DMaterialTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
