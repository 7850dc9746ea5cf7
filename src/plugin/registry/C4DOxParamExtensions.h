// Extra host data a parameter descriptor may own: the companion link parameter of linkable
// values, the eight ray-visibility flags of a visibility parameter, and the preset popup.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/ids/RayVisibility.h"

class C4DOxParamExtension {
public:
  virtual ~C4DOxParamExtension() = default;
  virtual std::unique_ptr<C4DOxParamExtension> Clone() const = 0;
};

// The link parameter beside a parameter: its id is the hash of "<parameter>_link".
class C4DOxParamAdditionalLinkExtension : public C4DOxParamExtension {
public:
  explicit C4DOxParamAdditionalLinkExtension(const char* paramName);
  std::unique_ptr<C4DOxParamExtension> Clone() const override;

  Int32 linkId = 0;
};

// Host ids of the visibility flags, in ray order: casts shadows, primary, diffuse reflect,
// diffuse transmit, specular reflect, specular transmit, volume, subsurface.
class C4DOxParamVisibilityExtension : public C4DOxParamExtension {
public:
  static constexpr int kRayCount = 8;
  // The visibility bit of each flag, in the same order.
  static constexpr uint8_t kRayBits[kRayCount] = {
      RayVisibility::kShadow,          RayVisibility::kCamera,           RayVisibility::kDiffuseReflect,
      RayVisibility::kDiffuseTransmit, RayVisibility::kSpecularReflect,  RayVisibility::kSpecularTransmit,
      RayVisibility::kVolume,          RayVisibility::kSubsurface};
  explicit C4DOxParamVisibilityExtension(OtString paramName);
  std::unique_ptr<C4DOxParamExtension> Clone() const override;

  std::array<Int32, kRayCount> rayIds{};
};

// The presets of a parameter, parsed from its "c4d_presets" text: ids from 100 upwards, a
// label and (by the parameter's type) an Int32, Float or Vector value per preset.
class C4DOxParamPresetPopupExtension : public C4DOxParamExtension {
public:
  static constexpr Int32 kFirstPresetId = 100;
  // fullName names the parameter in warnings; presetText and callback may be null.
  C4DOxParamPresetPopupExtension(const char* fullName, Int32 rendererType, const char* presetText,
                                 const char* callbackName);
  std::unique_ptr<C4DOxParamExtension> Clone() const override;

  BaseContainer labels;
  BaseContainer values;
  std::string callback;
};
