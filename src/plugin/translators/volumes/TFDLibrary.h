// The TurbulenceFD plug-in's host library (id 1023830, interface version 6) as the TFD
// translator calls it: the function table at its byte offsets, the shader-settings record
// the library fills, and the text objects the library assigns through their interface.
//
// Every call checks that the table is installed, reaches the entry's end and holds a
// function there; otherwise it leaves its outputs alone and answers the neutral value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "c4d.h"

namespace tfd {
namespace api {
class Base {
public:
  virtual ~Base() = default;
  // Deletes the object.
  virtual void release() = 0;
};

class String : public Base {
public:
  virtual const char* data() const = 0;
  virtual std::size_t length() const = 0;
  // Copies the characters of another text.
  virtual void assign(const String* other) = 0;
};
}  // namespace api

// The translator's text: a reference to a shared, reference-counted character block. A new
// text refers to one empty block shared by all, so untouched texts refer to the same block.
class String : public api::String {
public:
  String();
  ~String() override;
  String(const String&) = delete;
  String& operator=(const String&) = delete;

  void release() override;
  const char* data() const override;
  std::size_t length() const override;
  void assign(const api::String* other) override;

private:
  struct Block;
  static Block* EmptyBlock();
  Block* _block;
};
}  // namespace tfd

// What the library reports of a container's shading (448 bytes; offsets are the library's).
struct TFDShaderSettings {
  TFDShaderSettings();
  ~TFDShaderSettings() = default;  // the texts release themselves
  TFDShaderSettings(const TFDShaderSettings&) = delete;
  TFDShaderSettings& operator=(const TFDShaderSettings&) = delete;

  struct Subgrid {
    double velocityDisplacement = 0.0;
    double noiseIntensity = 0.0;
    double noiseSmallestSize = 0.01;
    double noiseLargestSize = 0.01;
    double noiseSmallPower = 0.56;
    double noisePeriod = 1.0;
  };

  std::uint8_t unused0 = 0;
  alignas(8) std::uint8_t unused8[16] = {};
  double fps = 24.0;
  double cameraStepSize = 0.5;
  double shadowStepSize = 0.5;
  std::int32_t interpolation = 0;
  tfd::api::String* smokeColorChannelName;
  float smokeColorChannelSmoothing = 0.0f;
  tfd::api::String* smokeColorMapping;
  tfd::api::String* smokeOpacityChannelName;
  float smokeOpacityChannelSmoothing = 0.0f;
  tfd::api::String* smokeUnused;
  float smokeThickness = 1.0f;
  tfd::api::String* smokeColorGradient;
  Subgrid smokeSubgrid;
  tfd::api::String* fireColorChannelName;
  float fireColorChannelSmoothing = 0.0f;
  float clearSmokeIfAbove = 1.0f;
  tfd::api::String* fireColorMapping;
  tfd::api::String* fireOpacityChannelName;
  float fireOpacityChannelSmoothing = 0.0f;
  tfd::api::String* fireUnused;
  float fireOpacity = 1.0f;
  tfd::api::String* fireColorGradient;
  Subgrid fireSubgrid;
  double objectToWorldScale = 1.0;
  tfd::String texts[10];
};

// The library's function table.
struct TFDLibraryTable {
  C4DLibrary header;  // version and size, written by the host
  void (*GetContainerTransform)(BaseObject* container, Matrix* voxelTransform, Vector* boundsMin, Vector* boundsMax);
  void* sharedObjects[6];  // channel and shader objects of the plug-in, not used here
  void (*GetCacheBasePath)(String* path, BaseObject* container);
  void (*GetShaderSettings)(BaseObject* container, TFDShaderSettings* settings);
  Int32 (*GetCacheFrame)(BaseObject* container);
};

namespace TFDLibrary {
inline constexpr Int32 kLibraryId = 1023830;
inline constexpr Int32 kInterfaceVersion = 6;

// Whether the table is installed, and its interface version (0 when not).
bool IsInstalled();
Int32 GetVersion();
void GetContainerTransform(BaseObject* container, Matrix& voxelTransform, Vector& boundsMin, Vector& boundsMax);
// The container's cache folder; empty without the library.
String GetCacheBasePath(BaseObject* container);
void GetShaderSettings(BaseObject* container, TFDShaderSettings& settings);
// The cache frame the container shows; 0 without the library.
Int32 GetCacheFrame(BaseObject* container);
}  // namespace TFDLibrary
