// Translator of graph-view object nodes. Its node entry, parameters, links and motion keys come with the
// material and shader translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class ObjectShaderTranslator : public AbstractTranslator {
public:
  ObjectShaderTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
