// Translator of mesh-light tags. Its node entry, parameters, links and motion keys come with the
// geometry translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class MeshLightTagTranslator : public AbstractTranslator {
public:
  MeshLightTagTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
