// Translator of renderer operator objects. Its node entry, parameters, links and motion keys come with the
// operator translators; until then it makes no node.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"

class OxOperatorTranslator : public AbstractTranslator {
public:
  OxOperatorTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
