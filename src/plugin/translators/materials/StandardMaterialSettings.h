// The settings of a host standard material as the renderer's "standard_surface" takes them:
// one plain record read from the material's channels, shared by the standard material
// translator (render) and the conversion into renderer materials.
#pragma once
#include "c4d.h"

class AbstractTranslator;
class BaseContainer;
class BaseDocument;
class BaseList2D;
class BaseMaterial;
class ColorProfile;

// "layer_rgba" codes the layers of a standard material use by name: the operations of the
// host's mix modes (multiply also for a mask layer) and the alpha operation that keeps the
// alpha.
inline constexpr Int32 kLayerOperationOverwrite = 0;
inline constexpr Int32 kLayerOperationSubtract = 22;
inline constexpr Int32 kLayerOperationMultiply = 23;
inline constexpr Int32 kLayerOperationAdd = 30;
inline constexpr Int32 kLayerAlphaOperationKeep = 2;
// The "image" mipmap bias of the finest level: displacement needs the texture's full detail.
inline constexpr Int32 kFinestMipmapBias = -100;

// One colour input: a colour layer and, with a texture, a texture layer mixed by a
// "layer_rgba" operation.
struct ChannelSettings {
  Vector color{1.0, 1.0, 1.0};
  BaseList2D* texture = nullptr;  // the channel's shader; null when none
  Int32 operation = kLayerOperationOverwrite;  // "layer_rgba" operation of the second layer
  Float mix1 = 1.0;               // the colour's layer (the texture's when swapInputs)
  Float mix2 = 0.0;
  bool swapInputs = false;        // the texture goes into the first layer, the colour into the second

  // A layer node is needed to mix the texture with the colour.
  bool NeedsLayer() const { return texture && (operation != kLayerOperationOverwrite || mix2 != 1.0); }
};

// A colour with a mask layer (the specular and coat colours).
struct ChannelMaskSettings {
  ChannelSettings color;
  ChannelSettings mask;
  Float maskMix = 0.0;

  bool NeedsLayer() const { return color.NeedsLayer() || mask.texture || mask.color != Vector(1.0, 1.0, 1.0); }
};

struct DisplacementSettings {
  bool enabled = false;
  bool vector = false;  // vector displacement instead of height
  BaseList2D* texture = nullptr;
  bool isBitmap = false;  // the texture is the host bitmap shader
  Float scale = 1.0;
  Float zeroValue = 0.0;
  Int32 vectorSpace = 2;
  bool vectorColorToSigned = true;
  Int32 vectorOrder = 0;
  bool vectorInvertX = true;
  bool vectorInvertY = true;
  bool vectorInvertZ = true;
};

struct AlphaSettings {
  BaseList2D* texture = nullptr;
  bool invert = false;
  bool fromImage = false;  // the bitmap's own alpha channel
};

struct StandardMaterialSettings {
  ChannelSettings baseColor;
  Float base = 0.0;
  Float diffuseRoughness = 0.0;
  ChannelMaskSettings specularColor;
  Float specular = 0.0;
  Float specularRoughness = 0.467;
  Float specularAnisotropy = 0.5;
  Float specularRotation = 0.0;
  Float specularIOR = 1.52;
  ChannelSettings transmissionColor;
  Float transmission = 0.0;
  Float transmissionExtraRoughness = 0.0;
  Float transmissionDepth = 0.0;  // never read from the host
  ChannelMaskSettings coatColor;  // the mask is never read from the host
  Float coat = 0.0;
  Float coatRoughness = 0.1;
  Float coatIOR = 1.5;
  ChannelSettings emissionColor;
  Float emission = 0.0;
  bool normalEnabled = false;
  BaseList2D* normalTexture = nullptr;
  bool normalTangentSpace = true;
  bool normalInvertX = true;
  bool normalInvertY = true;
  bool normalInvertZ = false;
  Int32 normalOrder = 0;
  Float normalStrength = 1.0;
  bool bumpEnabled = false;
  BaseList2D* bumpTexture = nullptr;
  Float bumpStrength = 0.01;
  DisplacementSettings displacement;
  AlphaSettings alpha;

  // Converts every channel colour (and mask colour) between two host colour profiles;
  // nothing changes when no converter can be prepared.
  void ConvertColors(const ColorProfile* fromProfile, const ColorProfile* toProfile);
};

// Host mixing mode → "layer_rgba" operation: normal overwrites, add, subtract, multiply.
// A brightness of -1 reads the brightness from brightnessId.
void ReadChannelSettings(BaseDocument* doc, const BaseContainer* data, ChannelSettings& channel, Int32 colorId,
                         Int32 brightnessId, Float brightness, Int32 textureId, Int32 modeId, Int32 strengthId);

// Fills the record from a host standard material (every field to its default first); a null
// material leaves it as it was. The translator resolves the alpha bitmap's file name; the
// document resolves the material's links.
void ReadStandardMaterialSettings(AbstractTranslator* translator, BaseMaterial* material,
                                  StandardMaterialSettings& settings, BaseDocument* doc);

// Runs a channel-count query of the texture file on a core thread and waits for it; true
// when it succeeded and found more than 3 channels. False at once for an empty path.
bool TextureHasAlphaChannel(const std::string& path);
