// Translator of host multi-groups of particles. Its node entry, parameters, links and motion keys come with the
// volume, particle, instancer and procedural translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class C4DMultiGroupTranslator : public AbstractTranslator {
public:
  C4DMultiGroupTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
