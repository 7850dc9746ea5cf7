// TurbulenceFD container (1023131) → a renderer "volume_tfd" node. Everything about the
// container comes from the TurbulenceFD host library (interface version 6): transform and
// bounds, cache folder and frame, shader settings; the voxels never pass through here.
// The renderer loads the plug-in's own library ("lib_path") to read the cache.
//
// Dirty and update bits of its own: 0x4000 the cache frame changed (re-sends "lib_path",
// "cache_base_path" and "frame" with "container_update" on), 0x8000 the shader settings
// changed (re-sends them with "shader_update" on). Motion keys: "matrix"; the rest at step 0.
#pragma once
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/translators/volumes/TFDLibrary.h"
#include "plugin/util/ids/RendererIds.h"

constexpr Int32 kTFDDirtyCacheFrame = 0x4000;
constexpr Int32 kTFDDirtyShaderSettings = 0x8000;

class TFDTranslator : public AbstractGeometryTranslator {
public:
  TFDTranslator(BaseList2D* element, RenderContext* context);

  // False when the installed library has another interface version.
  bool IsEnabled() override;
  bool IsVolume() const override { return true; }
  Int32 GetTagNodeEntryId() override;
  bool IsMotionBlurred() override;
  // The shared "default_tfd_shader_density" or "default_tfd_shader_smoke", by the
  // container's channel choice.
  OtNode* AssignDefaultShader() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return EntryNames::kVolumeTfd; }
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  // Transform, bounds and cache frame from the library; the shader settings too when an
  // update asks for them.
  virtual void UpdateContainerState();

  bool HasShaderSettingsChanged();
  const TFDShaderSettings& GetShaderSettings() const { return _shaderSettings; }

private:
  void ExportShaderSettings(OtNode* node);

  Matrix _voxelTransform;
  Vector _worldBoundsMin, _worldBoundsMax;
  Vector _localBoundsMin, _localBoundsMax;
  Int32 _cacheFrame = -1;
  TFDShaderSettings _shaderSettings;
  bool _libraryUsable = true;
};
