// Translator of scatter objects. Its node entry, parameters, links and motion keys come with the
// volume, particle, instancer and procedural translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class OstrelScatterTranslator : public AbstractTranslator {
public:
  OstrelScatterTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
