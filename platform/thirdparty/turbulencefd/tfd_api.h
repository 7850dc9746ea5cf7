// The plug-in's published interface for other plug-ins: the text objects it assigns through
// their virtual operations, and the shader-settings record a caller hands it to fill (its
// fields up to the caller's own text storage; offsets in bytes, little-endian, natural
// alignment).
#pragma once
#include <cstddef>
#include <cstdint>

namespace tfd {
namespace api {
class Base {
public:
  virtual ~Base() = default;
  virtual void release() = 0;
};

class String : public Base {
public:
  virtual const char* data() const = 0;
  virtual std::size_t length() const = 0;
  virtual void assign(const String* other) = 0;
};
}  // namespace api
}  // namespace tfd

namespace turbulencefd {

struct Subgrid {
  double velocityDisplacement, noiseIntensity, noiseSmallestSize, noiseLargestSize, noiseSmallPower, noisePeriod;
};

struct ShaderSettings {
  std::uint8_t unused0;
  alignas(8) std::uint8_t unused8[16];
  double fps;
  double cameraStepSize;
  double shadowStepSize;
  std::int32_t interpolation;
  tfd::api::String* smokeColorChannelName;
  float smokeColorChannelSmoothing;
  tfd::api::String* smokeColorMapping;
  tfd::api::String* smokeOpacityChannelName;
  float smokeOpacityChannelSmoothing;
  tfd::api::String* smokeUnused;
  float smokeThickness;
  tfd::api::String* smokeColorGradient;
  Subgrid smokeSubgrid;
  tfd::api::String* fireColorChannelName;
  float fireColorChannelSmoothing;
  float clearSmokeIfAbove;
  tfd::api::String* fireColorMapping;
  tfd::api::String* fireOpacityChannelName;
  float fireOpacityChannelSmoothing;
  tfd::api::String* fireUnused;
  float fireOpacity;
  tfd::api::String* fireColorGradient;
  Subgrid fireSubgrid;
  double objectToWorldScale;
};

static_assert(offsetof(ShaderSettings, fps) == 24);
static_assert(offsetof(ShaderSettings, smokeColorChannelName) == 56);
static_assert(offsetof(ShaderSettings, smokeThickness) == 104);
static_assert(offsetof(ShaderSettings, smokeSubgrid) == 120);
static_assert(offsetof(ShaderSettings, fireColorChannelName) == 168);
static_assert(offsetof(ShaderSettings, clearSmokeIfAbove) == 180);
static_assert(offsetof(ShaderSettings, fireColorGradient) == 224);
static_assert(offsetof(ShaderSettings, fireSubgrid) == 232);
static_assert(offsetof(ShaderSettings, objectToWorldScale) == 280);

}  // namespace turbulencefd
