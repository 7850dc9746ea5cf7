// Translator of renderer light objects. Its node entry, parameters, links and motion keys come with the
// scene, camera, output and light translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class OxLightTranslator : public AbstractTranslator {
public:
  OxLightTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
