// Renderer sky object (OstrelSky) → "skydome_light". Mode 0 takes the skydome's own colour,
// fed by its linked host shader and, when switched on, a colour correction; mode 1 feeds
// "color" from a "physical_sky" node made by an owned sub-translator. The sky's attribute
// string (14003) is applied last. Dirty state read: the light base's, the sky's rotation,
// its resolution, in mode 0 the colour's shader (and its translator) and the colour
// correction, in mode 1 the physical-sky values (bit 0x1000 asks for a flush of the
// universe's environment cache). Motion keys: "matrix".
#pragma once
#include "plugin/translators/lights/AbstractLightTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class OstrelSkyTranslator : public AbstractLightTranslator {
public:
  OstrelSkyTranslator(BaseList2D* element, RenderContext* context);

  bool IsEnabled() override;
  bool IsBackground() const override { return false; }
  bool IsEnvironment() const override { return true; }
  void Init() override;
  BaseTag* GetHostObject(bool useOverride) override {
    (void)useOverride;
    return nullptr;
  }
  Matrix GetGlobalMatrix() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void OnUpdated() override;
  const char* GetNodeEntryName() override { return EntryNames::kSkydomeLight; }
  void Export(Int32 step) override;
  Int32 GetLightLinkMode() override;
  InExcludeData* GetLightLinkList() override;

  AbstractTranslator* GetPhysicalSkyTranslator() const { return _physicalSky; }

private:
  struct PhysicalSkyValues {
    Float intensity = 0, turbidity = 0, elevation = 0, azimuth = 0, sunSize = 0;
    Vector groundAlbedo, skyTint, sunTint;
    bool enableSun = false;
    bool operator==(const PhysicalSkyValues&) const = default;
  };
  Int32 Mode() const;
  PhysicalSkyValues ReadPhysicalSky() const;
  Float ReadResolution() const;
  BaseList2D* ReadColorShader() const;

  AbstractTranslator* _physicalSky = nullptr;  // owned by the graph through the link
  Matrix _rotationSnapshot;
  BaseList2D* _colorShaderSnapshot = nullptr;  // not owned; only compared
  Float _resolutionSnapshot = 0;
  PhysicalSkyValues _physicalSkySnapshot;
};

// The sky translator's own update bit: the renderer's cache of the sky is flushed.
enum : Int32 { kSkyUpdateFlush = 0x1000 };
