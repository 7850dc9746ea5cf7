// Translator of Python generators. Its node entry, parameters, links and motion keys come with the
// geometry translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class PythonGeneratorTranslator : public AbstractTranslator {
public:
  PythonGeneratorTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
