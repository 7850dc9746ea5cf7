// Translator of vertex-map shaders. Its node entry, parameters, links and motion keys come with the
// material and shader translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class VertexMapShaderTranslator : public AbstractTranslator {
public:
  VertexMapShaderTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
