// Translator of Alembic generators. Its node entry, parameters, links and motion keys come with the
// geometry translators; until then it makes no node.
#pragma once
#include "plugin/translators/AbstractTranslator.h"

class AlembicTranslator : public AbstractTranslator {
public:
  AlembicTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override;
};
