// An X-Particles emitter (1027133) → a "points" node, an "instancer" of shapes or the
// translators of its cache (particle base). Particles, their values and the material samples
// come from the X-Particles plug-in's particle library; without it the emitter has no
// particles and writes nothing.
//
// Groups: particles in X-Particles groups that have a group object in the document are split
// off to one XPGroupTranslator per group (linked, unregistered), which renders them with the
// group object's settings and materials. Every other particle stays with the emitter, also
// those of a group without a group object.
//
// Channels: "points" and "radius" (or the instance matrix), then the "xp_*" user data the
// object tag switches on, read by the X-Particles data shader under the same names.
// Dirty state: the particle base's, plus bit 0x8 when the X-Particles material changes.
// Ownership: a video post this translator created and its render-sample context.
#pragma once
#include <array>
#include <set>
#include <vector>

#include "plugin/translators/geometry/AbstractParticleTranslator.h"
#include "plugin/util/ids/TagDescriptionIds.h"

class BaseMaterial;
class BaseVideoPost;
class VolumeData;
class XPGroupTranslator;
class XPTagTranslatorUtil;

class XPTranslator : public AbstractParticleTranslator {
public:
  // Switches of the object tag, in the order of the settings: the radius switch, then one
  // per switchable channel.
  enum Switch : Int32 {
    kExportRadius, kExportVelocity, kExportAge, kExportLife, kExportColor, kExportMass, kExportSpeed, kExportId,
    kExportDensity, kExportSpin, kExportDistance, kExportTemperature, kExportFuel, kExportFire, kExportSmoke,
    kExportUv, kSwitchCount
  };
  // Group filter values besides a group id.
  static constexpr Int32 kAllParticles = -1;
  static constexpr Int32 kUngroupedParticles = 0;

  XPTranslator(BaseList2D* element, RenderContext* context);
  ~XPTranslator() override;

  // ---- Operations added for X-Particles. ----
  virtual void FindXPMaterials();
  virtual void ReadXPSettings();

  // ---- Framework overrides. ----
  bool IsEnabled() override;
  bool RefreshElement() override;
  void SetOverrideObject(BaseObject* object) override;
  void ClearOverrideObject() override;
  bool IsVolume() const override;
  bool IsGenerated() const override;
  void Init() override;
  Int32 GetTagNodeEntryId() override { return kXParticlesTagDescriptionId; }
  bool IsMotionBlurred() override;
  OtNode* AssignDefaultShader() override;
  void StoreDirtySnapshot() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override;
  void ReadDirtyChecksums() override;
  void ComputeDirtyFlags() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 key) override;

  // ---- Particle base overrides. ----
  UInt32 GetParticleCount() override;
  Int32 GetDefaultPointsMode() override { return 1; }
  bool UsesVelocityBlur() override;
  bool ExportsChannelRanges() override;
  void CreateChannels() override;
  void ReadParticles(ChannelList& channels, Int32 key) override;
  bool HasParticleIds() override { return true; }
  void ResetParticleTracking() override;

  // ---- State, for group translators and tests. ----
  BaseObject* GetEmitter() const { return _emitter; }
  void SetEmitter(BaseObject* emitter) { _emitter = emitter; }
  Int32 GetGroupFilter() const { return _groupFilter; }
  void SetGroupFilter(Int32 filter) { _groupFilter = filter; }
  BaseMaterial* GetXPMaterial() const { return _xpMaterial; }
  BaseMaterial* GetGaseousMaterial() const { return _gaseousMaterial; }
  BaseVideoPost* GetVideoPost() const { return _videoPost; }
  bool GetSwitch(Switch which) const { return _switches[which]; }
  const std::vector<XPGroupTranslator*>& GetGroupTranslators() const { return _groupTranslators; }

  // The material of the object's first texture tag whose material is an X-Particles material
  // or gaseous material; null when none.
  static BaseMaterial* FindXPMaterial(BaseObject* object);
  // The group id a group object stands for (its own id, else the id it inherits).
  static Int32 GroupIdOf(BaseObject* group);

protected:
  XPTranslator(const char* className, BaseList2D* element, RenderContext* context);
  // Appends a user channel; its range mode is read from the settings under rangeId.
  void AddXPChannel(Int32 id, const char* name, uint8_t type, const BaseContainer* settings, Int32 rangeId);
  // The materials of one object into the two material members.
  void AssignXPMaterials(BaseObject* object);
  // Whether a particle of that group is this translator's.
  bool PassesGroupFilter(Int32 group) const;
  void SetXPMaterials(BaseMaterial* xpMaterial, BaseMaterial* gaseousMaterial) {
    _xpMaterial = xpMaterial;
    _gaseousMaterial = gaseousMaterial;
  }

private:
  void ReleaseVideoPost();
  void CreateGroupTranslators();

  BaseObject* _emitter = nullptr;
  BaseMaterial* _xpMaterial = nullptr;
  BaseMaterial* _gaseousMaterial = nullptr;
  BaseVideoPost* _videoPost = nullptr;
  VolumeData* _sampleContext = nullptr;
  Int32 _groupFilter = kAllParticles;
  Int32 _materialDirty = 0;
  Int32 _materialDirtySnapshot = 0;
  bool _ownsVideoPost = false;
  std::array<bool, kSwitchCount> _switches{};
  bool _useMaterialRadius = false;
  bool _useMaterialColor = false;
  bool _exportTransparency = false;
  std::vector<XPGroupTranslator*> _groupTranslators;  // linked; released through the links
  std::set<Int32> _splitGroups;                       // groups rendered by a group translator
  BaseMaterial* _preparedMaterial = nullptr;          // render-initialised for this export
};
