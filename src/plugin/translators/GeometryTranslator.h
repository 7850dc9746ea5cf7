// Translator of polygon objects and parametric primitives. Its node entry, parameters, links and motion keys come with the
// geometry translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class GeometryTranslator : public AbstractTranslator {
public:
  GeometryTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
