// Translator of graph-view colour ramp nodes. Its node entry, parameters, links and motion keys come with the
// material and shader translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class OstrelRampRgbShaderTranslator : public AbstractTranslator {
public:
  OstrelRampRgbShaderTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
