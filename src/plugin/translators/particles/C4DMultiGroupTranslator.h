// The host's particle multi-group (1062038): a particle group whose points are in object
// space, and which renders nothing until its tag chooses a points mode other than 999.
#pragma once
#include "plugin/translators/particles/C4DParticleGroupTranslator.h"

class C4DMultiGroupTranslator : public C4DParticleGroupTranslator {
public:
  C4DMultiGroupTranslator(BaseList2D* element, RenderContext* context);
  bool UsesObjectMatrix() override { return true; }
  Int32 GetDefaultPointsMode() override { return kPointsDisabled; }
};
