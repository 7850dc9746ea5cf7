// Translator of the renderer video post (the options node). Its node entry, parameters, links and motion keys come with the
// scene, camera, output and light translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class OptionsTranslator : public AbstractTranslator {
public:
  OptionsTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
