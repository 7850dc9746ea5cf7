// The host's particle geometry object (Otpgeometry), which links one Thinking Particles group
// directly (PARTICLEGEOMETRY_GROUP): the Thinking Particles translator with the linked group and no
// parameters of its own to export.
#pragma once
#include "plugin/translators/particles/TPTranslator.h"

class TPParticleGeometryTranslator : public TPTranslator {
public:
  TPParticleGeometryTranslator(BaseList2D* element, RenderContext* context);

  void ResolveGroup() override;
  void ExportAllParameters(OtNode* node, BaseList2D* element, Int32 key) override;
};
