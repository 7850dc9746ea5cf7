// The host's particle group (1060887) → a "points" node, an "instancer" of shapes or the
// translators of its cache (particle base). A group is a point object whose points are the
// particles; each per-particle attribute is a vertex-map or vertex-colour tag named after it
// ("radius", "alignment", "color", "velocity", ...; "__" removed). Particles are matched
// across motion keys by the ids of the host's particle library.
//
// Settings come from the object tag only (its particle-group page): which attributes to
// export and their range modes. Dirty state and motion keys: the particle base's.
#pragma once
#include <unordered_map>

#include "plugin/translators/geometry/AbstractParticleTranslator.h"
#include "plugin/parameters/TranslatorUtil.h"

// The object-tag utility of the particle-group page: its defaults, and the class defaults a
// tag gets once per translator class.
class C4DParticleGroupTagTranslatorUtil : public TagTranslatorUtil {
public:
  void SetTagDefaults(BaseContainer* container) override;
  void ApplyClassDefaults(BaseContainer* container, BaseObject* object);
  // The object tag's once-per-class defaults: the shared ones, then the group's own.
  void InitObjectDefaults(BaseContainer* container, BaseObject* object) override;
};

// The process-wide instance.
C4DParticleGroupTagTranslatorUtil* GetParticleGroupTagTranslatorUtil();

class C4DParticleGroupTranslator : public AbstractParticleTranslator {
public:
  C4DParticleGroupTranslator(BaseList2D* element, RenderContext* context);

  bool IsGenerated() const override { return false; }
  Int32 GetTagNodeEntryId() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override { return GetParticleGroupTagTranslatorUtil(); }
  bool IsMotionBlurred() override;
  OtNode* AssignDefaultShader() override;
  void Export(Int32 key) override;
  UInt32 GetParticleCount() override;
  BaseContainer* GetSettingsContainer() override;
  bool CanUseChildShapes() override { return false; }
  bool UsesVelocityBlur() override;
  bool ExportsChannelRanges() override;
  void CreateChannels() override;
  void ReadParticles(ChannelList& channels, Int32 key) override;
  bool ClearsUnwrittenValues() const override { return true; }
  bool HasParticleIds() override { return true; }
  void ResetParticleTracking() override;
  // Whether the points are transformed by the object's global matrix.
  virtual bool UsesObjectMatrix() { return false; }

private:
  // Channel id → the data of the tag that carries it.
  std::unordered_map<Int32, const void*> _attributes{1};
};
