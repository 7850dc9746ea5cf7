// Translator of standard materials in node-material mode. Its node entry, parameters, links and motion keys come with the
// material and shader translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class OstrelNodeMaterialTranslator : public AbstractTranslator {
public:
  OstrelNodeMaterialTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
