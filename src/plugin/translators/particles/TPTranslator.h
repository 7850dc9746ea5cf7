// One group of the host's Thinking Particles system (with its subgroups) → a "points" node,
// an "instancer" of shapes or the translators of the object's cache (particle base). The
// plug-in's Thinking Particles object names the group by its index in the system's list of
// all groups; the host's particle geometry object links it (TPParticleGeometryTranslator).
//
// Particles are the alive ones of the walk over the group and its subgroups, matched across
// motion keys by id. Further channels are named on the object: the built-in "velocity",
// "scale", "mass", "age", "color", or any data channel of the system.
// Dirty state: the particle base's, plus kDirtyMatrix whenever the particle system changed.
#pragma once
#include <vector>

#include "plugin/translators/geometry/AbstractParticleTranslator.h"

class TP_PGroup;
class TP_MasterSystem;

class TPTranslator : public AbstractParticleTranslator {
public:
  TPTranslator(BaseList2D* element, RenderContext* context);

  virtual void ResolveGroup();
  // The renderer type of a channel name; OX_TYPE_UNDEFINED when the name is not recognised.
  virtual Int32 GetChannelType(const char* name);

  bool ShouldExportChild(BaseList2D* child) override;
  void SetOverrideObject(BaseObject* object) override;
  void ClearOverrideObject() override;
  void Init() override;
  void ClearLinked() override;
  bool IsMotionBlurred() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void ComputeDirtyFlags() override;
  void StoreDirtySnapshot() override;
  void Export(Int32 key) override;
  UInt32 GetParticleCount() override;
  bool CanUseChildShapes() override { return true; }
  bool UsesVelocityBlur() override;
  void CreateChannels() override;
  void ReadParticles(ChannelList& channels, Int32 key) override;
  bool HasParticleIds() override { return true; }
  void ResetParticleTracking() override;

  TP_PGroup* GetGroup() const { return _group; }

protected:
  TP_MasterSystem* GetSystem() const;
  // The alive particle ids of the group and its subgroups, in walk order.
  std::vector<Int32> WalkParticles() const;

  TP_PGroup* _group = nullptr;
  UInt32 _storedSystemDirty = 0;
  UInt32 _currentSystemDirty = 0;
};
