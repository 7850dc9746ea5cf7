// The host's particle emitter (5109) → a "points" node, an "instancer" of shape objects (by
// default the emitter's children, else the shape list) or, with child shapes, shape mode 0
// and a cache of its own, the translators of that cache.
//
// Particles are the live, visible ones of the emitter's particle tag, matched across motion
// keys by their rank among them: a particle that dies shifts the later ones. Dirty state and
// motion keys: those of the particle base.
#pragma once
#include "plugin/translators/geometry/AbstractParticleTranslator.h"

class EmitterTranslator : public AbstractParticleTranslator {
public:
  EmitterTranslator(BaseList2D* element, RenderContext* context);

  bool ShouldExportChild(BaseList2D* child) override;
  bool IsGenerated() const override { return true; }
  OtNode* CreateNode() override;
  UInt32 GetParticleCount() override;
  void ReadParticles(ChannelList& channels, Int32 key) override;
  bool CanUseChildShapes() override { return true; }
  Int32 GetDefaultPointsMode() override;
  Int32 GetRenderMode() override;
  bool HasParticleIds() override { return false; }
  void ResetParticleTracking() override {}
  void Export(Int32 key) override;
};
