// Translator of generators. Its node entry, parameters, links and motion keys come with the
// geometry translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class ObjectGeneratorTranslator : public AbstractTranslator {
public:
  ObjectGeneratorTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;

  // Set for the generator type whose cache needs its own treatment (310000007).
  bool isType310000007 = false;
};
