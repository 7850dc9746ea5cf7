/*
 * Copies the active channels of a host standard material into a StandardMaterialSettings record,
 * turning host units and mix modes into renderer values on the way. ReadStandardMaterialSettings
 * resets the record and then goes through the channels; inactive ones keep their defaults.
 * ReadChannelSettings does the shared work for each group of colour, texture and mix mode.
 * Transparency must come before reflectance, since both can write the index of refraction and the
 * extra roughness is measured against the default that reflectance may replace. Textures are kept
 * as pointers to the material's shaders, so the record must not outlive them.
 */
#include "plugin/translators/materials/StandardMaterialSettings.h"

#include <cmath>
#include <memory>

#include "c4d_basecontainer.h"
#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxThreadJobs.h"

namespace {

constexpr Float kPi = 3.14159265358979323846;

bool IsBitmap(const BaseList2D* shader) { return shader && shader->GetType() == Xbitmap; }

// Reflectance layer types: roughness from the layer, fixed full roughness, or roughness only
// (such layers carry no index of refraction, anisotropy or coat).
enum class LayerRoughness { kRead, kFull, kReadOnly, kDefault };
// Types not listed, 9 among them, fall to kDefault, which no roughness branch in ReadReflectance
// handles, so specularRoughness keeps its default of 0.467 while the coat is still read.
LayerRoughness RoughnessOfLayerType(Int32 type) {
  switch (type) {
    case 0: case 2: case 3: case 4: case 5: case 6: return LayerRoughness::kRead;
    case 7: case 8: return LayerRoughness::kFull;
    case 1: case 10: return LayerRoughness::kReadOnly;
    default: return LayerRoughness::kDefault;
  }
}

// The first active reflectance layer; null when none is active.
ReflectionLayer* FirstActiveLayer(Material* material) {
  for (Int32 i = 0; i < material->GetReflectionLayerCount(); ++i) {
    ReflectionLayer* layer = material->GetReflectionLayerIndex(i);
    if (layer && (layer->GetFlags() & REFLECTION_FLAG_ACTIVE)) return layer;
  }
  return nullptr;
}

void ReadReflectance(BaseDocument* doc, const BaseContainer* data, Material* material, StandardMaterialSettings& s) {
  ReflectionLayer* layer = FirstActiveLayer(material);
  if (!layer) return;
  const Int32 b = layer->GetDataID();
  const Int32 type = data->GetInt32(b + REFLECTION_LAYER_TYPE);
  ChannelSettings& color = s.specularColor.color;
  ReadChannelSettings(doc, data, color, b + REFLECTION_LAYER_COLOR_COLOR, b + REFLECTION_LAYER_COLOR_BRIGHTNESS, -1.0,
                      b + REFLECTION_LAYER_COLOR_TEXTURE, b + REFLECTION_LAYER_COLOR_MIX_MODE,
                      b + REFLECTION_LAYER_COLOR_MIX_STRENGTH);
  // For normal and add mixing, mix1 already holds the colour brightness. With brightness 0.8,
  // specular strength 0.5 and mask brightness 1, it becomes 0.4.
  color.mix1 *= data->GetFloat(b + REFLECTION_LAYER_SPECULAR_STRENGTH) * data->GetFloat(b + REFLECTION_LAYER_MASK_BRIGHTNESS);
  // Decided before the mask is read: only the colour's texture counts.
  s.specular = color.texture ? 1.0 : color.mix1;
  // The brightness is passed as 1 because the mask's brightness is already part of the colour's
  // mix1; reading it here would count it twice.
  ReadChannelSettings(doc, data, s.specularColor.mask, b + REFLECTION_LAYER_MASK_COLOR, b + REFLECTION_LAYER_MASK_BRIGHTNESS,
                      1.0, b + REFLECTION_LAYER_MASK_TEXTURE, b + REFLECTION_LAYER_MASK_MIX_MODE,
                      b + REFLECTION_LAYER_MASK_MIX_STRENGTH);
  // Without a texture the colour is added over black.
  if (!color.texture && !color.swapInputs) color.operation = kLayerOperationAdd;
  s.specularColor.maskMix = 1.0;

  const LayerRoughness roughness = RoughnessOfLayerType(type);
  if (roughness == LayerRoughness::kRead || roughness == LayerRoughness::kReadOnly)
    s.specularRoughness = data->GetFloat(b + REFLECTION_LAYER_ROUGHNESS);
  else if (roughness == LayerRoughness::kFull)
    s.specularRoughness = 1.0;
  // These layers stop here: anisotropy and coat keep their defaults, and the refraction index
  // stays whatever the transparency channel or the default set.
  if (roughness == LayerRoughness::kReadOnly) return;

  // With transparency on, the refraction index of the transparency channel holds.
  if (!material->GetChannelState(CHANNEL_TRANSPARENCY) && type != 9 && data->GetInt32(b + REFLECTION_LAYER_FRESNEL_MODE) != 0)
    s.specularIOR = data->GetFloat(b + REFLECTION_LAYER_IOR);

  if (type == 6) {
    s.specularAnisotropy = data->GetFloat(b + REFLECTION_LAYER_ANISOTROPY);
    // An orientation of 0 gives a rotation of 0.5, half of pi gives 0.25 and pi gives 0. With
    // negative anisotropy, orientation 0 ends at 0.75.
    const Float orientation = data->GetFloat(b + REFLECTION_LAYER_ORIENTATION);
    // Orientation in radians → rotation in turns of half a circle; negative anisotropy
    // turns the highlight by a quarter.
    s.specularRotation = ((-orientation) / kPi + 1.0) * 0.5;
    if (s.specularAnisotropy < 0.0) s.specularRotation += 0.25;
  }

  ChannelSettings& coat = s.coatColor.color;
  ReadChannelSettings(doc, data, coat, b + REFLECTION_LAYER_COLOR_COLOR, b + REFLECTION_LAYER_COLOR_BRIGHTNESS, -1.0,
                      b + REFLECTION_LAYER_COLOR_TEXTURE, b + REFLECTION_LAYER_COLOR_MIX_MODE,
                      b + REFLECTION_LAYER_COLOR_MIX_STRENGTH);
  // Replaces the mix1 just computed instead of scaling it, so the colour brightness has to be
  // multiplied in again: coat strength 0.5, colour brightness 0.8 and mask brightness 1 give 0.4.
  coat.mix1 = data->GetFloat(b + REFLECTION_LAYER_COAT_STRENGTH) * data->GetFloat(b + REFLECTION_LAYER_COLOR_BRIGHTNESS) *
              data->GetFloat(b + REFLECTION_LAYER_MASK_BRIGHTNESS);
  s.coat = coat.texture ? 1.0 : coat.mix1;
  s.coatRoughness = s.specularRoughness;
}

void ReadAlpha(AbstractTranslator* translator, BaseMaterial* material, const BaseContainer* data, BaseDocument* doc,
               AlphaSettings& alpha) {
  alpha.texture = data->GetLink(MATERIAL_ALPHA_SHADER, doc);
  if (!alpha.texture) return;
  const Int32 type = alpha.texture->GetType();
  if (type != Xbitmap && type != Xnoise) {
    // The warning says what happens: the shader stays the alpha. A text that called it
    // unsupported ("only bitmap") would tell the user it is dropped, and a noise is taken too.
    LogWarning("%s: the alpha channel's shader is neither a bitmap nor a noise; it is used as the alpha "
               "without inversion or the image's own alpha", material->GetName().GetUtf8().c_str());
    return;
  }
  alpha.invert = data->GetBool(MATERIAL_ALPHA_INVERT);
  alpha.fromImage = false;
  if (type != Xbitmap || !data->GetBool(MATERIAL_ALPHA_IMAGEALPHA)) return;
  const Filename file = alpha.texture->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME);
  if (file.GetString().IsEmpty()) return;
  // Without a translator the name is used as stored. The file is then queried because image alpha
  // makes CreateOpacityNode read the alpha channel, which an RGB texture lacks.
  const Filename resolved = translator ? translator->ResolveFilename(file) : file;
  alpha.fromImage = TextureHasAlphaChannel(resolved.GetString().GetUtf8());
}

void ReadNormal(const BaseContainer* data, BaseDocument* doc, StandardMaterialSettings& s) {
  s.normalEnabled = true;
  s.normalTexture = data->GetLink(MATERIAL_NORMAL_SHADER, doc);
  s.normalTangentSpace = data->GetInt32(MATERIAL_NORMAL_SPACE) == 0;
  s.normalInvertX = data->GetBool(MATERIAL_NORMAL_REVERSEX);
  s.normalInvertY = data->GetBool(MATERIAL_NORMAL_REVERSEY);
  // Only one of the Y and Z flips is taken from the host: Y in tangent space, Z otherwise. The
  // other is forced off.
  if (s.normalTangentSpace) {
    s.normalInvertZ = false;
  } else {
    s.normalInvertZ = data->GetBool(MATERIAL_NORMAL_REVERSEZ);
    s.normalInvertY = false;
  }
  if (data->GetBool(MATERIAL_NORMAL_SWAP)) s.normalOrder = 1;
  s.normalStrength = data->GetFloat(MATERIAL_NORMAL_STRENGTH);
}

void ReadDisplacement(const BaseContainer* data, BaseDocument* doc, DisplacementSettings& d) {
  d.enabled = true;
  d.texture = data->GetLink(MATERIAL_DISPLACEMENT_SHADER, doc);
  d.isBitmap = IsBitmap(d.texture);
  const Int32 type = data->GetInt32(MATERIAL_DISPLACEMENT_TYPE);
  d.vector = type == 3 || type == 4 || type == 5;
  // A height of 10 gives scale 20 with zero at 0.5 for type 1, and scale 2.5 with zero at 0 for
  // the other types, vector ones included.
  const Float height = data->GetFloat(MATERIAL_DISPLACEMENT_HEIGHT);
  if (type == 1) {
    // Centred around mid-grey, displacing both ways.
    d.scale = 2.0 * height;
    d.zeroValue = 0.5;
  } else {
    d.scale = height * 0.25;
  }
  // Height types leave through the default case, so the signed and inversion settings below are
  // changed for vector displacement only.
  switch (type) {
    case 3: d.vectorSpace = 2; d.vectorOrder = 1; break;
    case 4: d.vectorSpace = 0; d.vectorOrder = 0; break;
    case 5: d.vectorSpace = 1; d.vectorOrder = 0; break;
    default: return;
  }
  d.vectorColorToSigned = true;
  d.vectorInvertX = false;
  d.vectorInvertY = false;
  d.vectorInvertZ = true;
}

}  // namespace

void ReadChannelSettings(BaseDocument* doc, const BaseContainer* data, ChannelSettings& channel, Int32 colorId,
                         Int32 brightnessId, Float brightness, Int32 textureId, Int32 modeId, Int32 strengthId) {
  channel.color = data->GetVector(colorId);
  channel.texture = data->GetLink(textureId, doc);
  const Int32 mode = data->GetInt32(modeId);
  switch (mode) {
    case 0: channel.operation = kLayerOperationOverwrite; break;
    case 1: channel.operation = kLayerOperationAdd; break;
    case 2: channel.operation = kLayerOperationSubtract; break;
    case 3: channel.operation = kLayerOperationMultiply; break;
    default: break;
  }
  // The exact comparison works because callers pass the literal -1.0; any other value is used
  // directly and brightnessId is ignored.
  if (brightness == -1.0) brightness = data->GetFloat(brightnessId);
  const Float strength = data->GetFloat(strengthId);
  // Brightness 0.8 and strength 0.25 give sqrt(0.25) * 0.8 = 0.4: for subtract as the weight of
  // the second layer, for multiply as that of the first, the other weight being 1. Normal and add
  // give mix1 0.8 and mix2 0.25. swapInputs is only ever set to true here, so the channel must
  // arrive with its default.
  if (mode == 2) {
    channel.swapInputs = true;
    channel.mix1 = 1.0;
    channel.mix2 = std::sqrt(strength) * brightness;
  } else if (mode == 3) {
    channel.mix2 = 1.0;
    channel.mix1 = std::sqrt(strength) * brightness;
  } else {
    channel.mix1 = brightness;
    channel.mix2 = strength;
  }
}

void ReadStandardMaterialSettings(AbstractTranslator* translator, BaseMaterial* material,
                                  StandardMaterialSettings& settings, BaseDocument* doc) {
  if (!material) return;
  // The reset comes before the type check, so a material that is not a standard one leaves pure
  // defaults behind.
  settings = StandardMaterialSettings();
  auto* standard = dynamic_cast<Material*>(material);
  const BaseContainer* data = material->GetDataInstance();
  if (!standard || !data) return;
  StandardMaterialSettings& s = settings;

  if (standard->GetChannelState(CHANNEL_COLOR)) {
    ReadChannelSettings(doc, data, s.baseColor, MATERIAL_COLOR_COLOR, MATERIAL_COLOR_BRIGHTNESS, -1.0,
                        MATERIAL_COLOR_SHADER, MATERIAL_COLOR_TEXTUREMIXING, MATERIAL_COLOR_TEXTURESTRENGTH);
    // With a texture the brightness is already carried by the mix weights, so the overall weight
    // is 1; without one CreateLayerColorNode builds no layer and mix1 becomes the weight. Emission
    // and transmission follow the same rule.
    s.base = s.baseColor.texture ? 1.0 : s.baseColor.mix1;
    s.diffuseRoughness = data->GetInt32(MATERIAL_COLOR_DIFFUSEMODEL) == 1 ? data->GetFloat(MATERIAL_COLOR_DIFFUSEROUGHNESS) : 0.0;
  }
  if (standard->GetChannelState(CHANNEL_LUMINANCE)) {
    ReadChannelSettings(doc, data, s.emissionColor, MATERIAL_LUMINANCE_COLOR, MATERIAL_LUMINANCE_BRIGHTNESS, -1.0,
                        MATERIAL_LUMINANCE_SHADER, MATERIAL_LUMINANCE_TEXTUREMIXING, MATERIAL_LUMINANCE_TEXTURESTRENGTH);
    s.emission = s.emissionColor.texture ? 1.0 : s.emissionColor.mix1;
  }
  if (standard->GetChannelState(CHANNEL_TRANSPARENCY)) {
    ReadChannelSettings(doc, data, s.transmissionColor, MATERIAL_TRANSPARENCY_COLOR, MATERIAL_TRANSPARENCY_BRIGHTNESS,
                        -1.0, MATERIAL_TRANSPARENCY_SHADER, MATERIAL_TRANSPARENCY_TEXTUREMIXING,
                        MATERIAL_TRANSPARENCY_TEXTURESTRENGTH);
    s.transmission = s.transmissionColor.texture ? 1.0 : s.transmissionColor.mix1;
    // ReadReflectance leaves this index alone while transparency is on. Below, a host roughness of
    // 0.5 gives an extra roughness of 0.033.
    s.specularIOR = data->GetFloat(MATERIAL_TRANSPARENCY_REFRACTION);
    // Relative to the default specular roughness: the reflectance channel is read later.
    s.transmissionExtraRoughness = data->GetFloat(MATERIAL_TRANSPARENCY_ROUGHNESS) - s.specularRoughness;
  }
  if (standard->GetChannelState(CHANNEL_REFLECTION)) ReadReflectance(doc, data, standard, s);
  if (standard->GetChannelState(CHANNEL_ALPHA)) ReadAlpha(translator, material, data, doc, s.alpha);
  if (standard->GetChannelState(CHANNEL_NORMAL)) ReadNormal(data, doc, s);
  if (standard->GetChannelState(CHANNEL_BUMP)) {
    s.bumpEnabled = true;
    s.bumpTexture = data->GetLink(MATERIAL_BUMP_SHADER, doc);
    // The host's bump strength is a tenth of the renderer's bump height.
    s.bumpStrength = data->GetFloat(MATERIAL_BUMP_STRENGTH) * 10.0;
  }
  if (standard->GetChannelState(CHANNEL_DISPLACEMENT)) ReadDisplacement(data, doc, s.displacement);
}

void StandardMaterialSettings::ConvertColors(const ColorProfile* fromProfile, const ColorProfile* toProfile) {
  ColorProfileConvert* converter = ColorProfileConvert::Alloc();
  if (converter && converter->PrepareTransform(COLORMODE_RGBf, fromProfile, COLORMODE_RGBf, toProfile)) {
    // Colours are replaced in place, so a second call would convert them again; textures are not
    // touched.
    for (ChannelSettings* channel : {&baseColor, &specularColor.color, &specularColor.mask, &transmissionColor,
                                     &coatColor.color, &coatColor.mask, &emissionColor})
      channel->color = ConvertColor(channel->color, converter);
  }
  ColorProfileConvert::Free(converter);
}

bool TextureHasAlphaChannel(const std::string& path) {
  if (path.empty()) return false;
  TextureQueryJob job;
  job.mode = 1;
  job.path = path;
  // The job lives on this stack and the thread works on it through a pointer, so the function must
  // wait for the thread before it reads the result or returns.
  OtThread* thread = OxThreadCreate(&TextureQueryThread, &job, OX_PRIORITY_HIGH);
  if (!thread) return false;
  OxThreadWait(thread);
  OxThreadClose(thread);
  return job.failed == 0 && job.channels > 3;
}
