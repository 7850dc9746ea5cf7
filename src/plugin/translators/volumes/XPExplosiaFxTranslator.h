// X-Particles ExplosiaFX object (1039162) → a renderer "volume_voxel_field" node. PreExport
// reads the simulation's grids (smoke, fire, temperature, velocity, uv, colour) through the
// X-Particles library and writes each as "ch_<name>" user data with its "<name>_num_voxels",
// "<name>_bbox_min" and "<name>_bbox_max", the grid mirrored in z. Dirty state: the geometry
// base's, plus 0x2 on a new document time or another channel choice. Motion keys: "matrix"
// (the identity: grids are in world space).
#pragma once
#include <array>
#include <string>

#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/translators/particles/XPLibrary.h"
#include "plugin/util/ids/RendererIds.h"

// Channel bits of the export choice.
enum : Int32 {
  kExplosiaSmoke = 1,
  kExplosiaTemperature = 2,
  kExplosiaFire = 4,
  kExplosiaVelocity = 8,
  kExplosiaUv = 16,
  kExplosiaColor = 32,
  kExplosiaAllChannels = 63,
};

class XPExplosiaFxTranslator : public AbstractGeometryTranslator {
public:
  XPExplosiaFxTranslator(BaseList2D* element, RenderContext* context);

  // With an object tag, only when the tag's switch is on.
  bool IsEnabled() override;
  bool IsVolume() const override { return true; }
  bool IsGenerated() const override { return true; }
  Int32 GetTagNodeEntryId() override;
  bool IsMotionBlurred() override;
  Matrix GetGlobalMatrix() override { return Matrix(); }
  // The shared "default_xp_explosiafx_volume" reading smoke and fire.
  OtNode* AssignDefaultShader() override;
  void StoreDirtySnapshot() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return EntryNames::kVolumeVoxelField; }
  void PrepareMotionKeys(Int32 keyCount) override;
  void PreExport() override;
  void Export(Int32 step) override;

  // The channels to export now.
  Int32 GetChannelFlags();

private:
  struct ChannelGrid {
    bool enabled = false;
    std::string name;
    uint8_t type = 0;
    std::array<const Float32*, 3> data{};
    XPGridShape shape;
    bool scaled = false;
  };
  void ExportGrids();
  bool ReadChannel(ChannelGrid& grid, const Int32 (&channels)[3], Int32 count);
  void WriteChannel(OtNode* node, const ChannelGrid& grid, const OtVector& boundsMin, const OtVector& boundsMax);
  Float64 DocumentTime() const;

  Float64 _timeSnapshot = 0.0;
  Int32 _channelFlagsSnapshot = 0;
};
