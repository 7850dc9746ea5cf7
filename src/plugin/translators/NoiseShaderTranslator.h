// Translator of noise shaders. Its node entry, parameters, links and motion keys come with the
// material and shader translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class NoiseShaderTranslator : public AbstractTranslator {
public:
  NoiseShaderTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
