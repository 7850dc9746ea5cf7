// Python generators (host type 1023866) → rendered through their caches as any generator;
// besides, the descendants that the generator marks as its inputs (node bit 63) are linked
// without propagation, so their translators exist while the generator renders.
#pragma once
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"

class PythonGeneratorTranslator : public ObjectGeneratorTranslator {
public:
  PythonGeneratorTranslator(BaseList2D* element, RenderContext* context);
  void Init() override;

private:
  void LinkInputTranslators(BaseObject* object);
};
