// Translator of graph-view operator nodes. Its node entry, parameters, links and motion keys come with the
// operator translators; until then it makes no node.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"

class OstrelGvOperatorTranslator : public AbstractTranslator {
public:
  OstrelGvOperatorTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
