/*
 * Translates a standard material into a renderer surface node together with the helper translators
 * its channels need. Init reads the host settings once into _settings, then acquires or refreshes
 * a source for each colour, bump, normal and alpha channel; FindRootShader does the same for
 * displacement. Export later writes the constants from _settings and links those stored sources,
 * so it depends on Init having run. The free functions at the top choose between a plain texture
 * translator and a layer translator, and give them their names.
 */
#include "plugin/translators/materials/C4DMaterialTranslator.h"

#include "c4d_basematerial.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/materials/C4DMaterialBumpTranslator.h"
#include "plugin/translators/materials/C4DMaterialDisplacementTranslator.h"
#include "plugin/translators/materials/C4DMaterialLayerColorMaskTranslator.h"
#include "plugin/translators/materials/C4DMaterialLayerColorTranslator.h"
#include "plugin/translators/materials/C4DMaterialNormalTranslator.h"
#include "plugin/translators/materials/MaterialInfoRecord.h"
#include "plugin/translators/materials/StandardMaterialNodes.h"

namespace {

// Decides whether the alpha network material can be kept. A further alpha setting that affects the
// network must be compared here too, or changes to it would go unnoticed.
bool SameAlpha(const AlphaSettings& a, const AlphaSettings& b) {
  return a.texture == b.texture && a.invert == b.invert && a.fromImage == b.fromImage;
}

// One renderer profiling scope around a call.
class ProfileScope {
public:
  ProfileScope(const char* name, const AbstractTranslator* translator)
      : _name(name), _translator(translator), _start(OxProfileCounter()) {}
  // Runs on every exit from the scope, early returns included. The node is fetched only here, so
  // the translator must outlive the scope; nothing is reported if the counter has not moved.
  ~ProfileScope() {
    const uint64_t end = OxProfileCounter();
    if (end != _start) OxProfileUpdate(_start, end, _name, _translator->GetNode());
  }
  // A copy would report the same span twice.
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

private:
  // Only the pointer is kept, so the text must outlive the scope; a string literal does.
  const char* _name;
  const AbstractTranslator* _translator;
  uint64_t _start;
};

}  // namespace

// A base of "Metal" and the suffix "bump" give "Metal|bump" with useBar and "Metal_bump" without.
// Null is accepted so that callers can pass on an acquired translator untested.
void NameChannelTranslator(AbstractTranslator* translator, const std::string& base, const char* suffix, bool useBar) {
  if (!translator) return;
  translator->SetExplicitName((base + (useBar ? "|" : "_") + suffix).c_str());
}

namespace {

// The texture's own translator, when the channel needs no layer.
AbstractTranslator* AcquireTextureTranslator(AbstractTranslator* owner, BaseList2D* texture, const std::string& base,
                                             const char* suffix, bool useBar) {
  AbstractTranslator* translator = texture ? owner->AcquireLinkedTranslator(texture, false) : nullptr;
  NameChannelTranslator(translator, base, suffix, useBar);
  return translator;
}

// Reuses the current translator when it is already a layer of the wanted class, and otherwise
// makes a new one. Either way it receives the latest channel settings.
template <class Layer, class Channel>
AbstractTranslator* AcquireLayer(AbstractTranslator* owner, const Channel& channel, AbstractTranslator* current,
                                 const std::string& base, const char* suffix, bool useBar, const char* className) {
  // The current link may be a plain texture translator from a time when the channel needed no
  // layer, so the class is checked before the cast.
  Layer* layer = current && current->IsA(className) ? static_cast<Layer*>(current) : nullptr;
  if (layer) {
    layer->channel = channel;
  } else {
    layer = new Layer(owner->GetElement(), owner->GetRenderContext());
    layer->channel = channel;
    NameChannelTranslator(layer, base, suffix, useBar);
    // Comes after the channel is assigned, because the layer's Init acquires the texture found
    // there.
    layer->Init();
  }
  // A reused layer is linked again too, since relinking drops translators that are not added anew.
  owner->AddLink(layer, true);
  return layer;
}

}  // namespace

AbstractTranslator* AcquireLayerColorTranslator(AbstractTranslator* owner, const ChannelSettings& channel,
                                                AbstractTranslator* current, const std::string& base,
                                                const char* suffix, bool useBar) {
  // Without mixing, the texture can feed the material directly, and a channel without a texture
  // yields null, leaving only its constant colour.
  if (!channel.NeedsLayer()) return AcquireTextureTranslator(owner, channel.texture, base, suffix, useBar);
  return AcquireLayer<C4DMaterialLayerColorTranslator>(owner, channel, current, base, suffix, useBar,
                                                       "C4DMaterialLayerColorTranslator");
}

AbstractTranslator* AcquireLayerColorMaskTranslator(AbstractTranslator* owner, const ChannelMaskSettings& channel,
                                                    AbstractTranslator* current, const std::string& base,
                                                    const char* suffix, bool useBar) {
  // The mask can be left out here, because NeedsLayer is also true whenever the mask would have an
  // effect.
  if (!channel.NeedsLayer()) return AcquireTextureTranslator(owner, channel.color.texture, base, suffix, useBar);
  return AcquireLayer<C4DMaterialLayerColorMaskTranslator>(owner, channel, current, base, suffix, useBar,
                                                           "C4DMaterialLayerColorMaskTranslator");
}

C4DMaterialTranslator::C4DMaterialTranslator(BaseList2D* material, RenderContext* context)
    : AbstractMaterialTranslator("C4DMaterialTranslator", material, context) {}

C4DMaterialTranslator::~C4DMaterialTranslator() {
  BaseMaterial::Free(_alphaNetworkMaterial);
  // Iterates by reference because Free takes the pointer itself and clears it.
  for (BaseMaterial*& retired : _retiredAlphaMaterials) BaseMaterial::Free(retired);
}

String C4DMaterialTranslator::GetElementPath() {
  // Until the first Init has set the names, the base class supplies the path.
  if (_nodeName.empty()) return AbstractTranslator::GetElementPath();
  return String(_shortName + "|main");
}

// Can run repeatedly: existing helpers are refreshed rather than remade where possible. The
// settings are read first, since every later step depends on them.
void C4DMaterialTranslator::Init() {
  // The names are made once, so helper names stay stable over later updates. The short name drops
  // the first character, which requires a default name that is not empty.
  if (_nodeName.empty()) {
    _nodeName = DefaultNodeName();
    _shortName = _nodeName.substr(1);
  }
  RenderContext* context = GetRenderContext();
  ReadStandardMaterialSettings(this, GetMaterial(), _settings, context ? context->GetDocument() : nullptr);

  // Each call passes in the link from the previous Init, so an existing layer translator can be
  // kept, and stores the result for Export.
  _baseColorLink = AcquireLayerColorTranslator(this, _settings.baseColor, _baseColorLink, _shortName, "base_color", true);
  _specularColorLink =
      AcquireLayerColorMaskTranslator(this, _settings.specularColor, _specularColorLink, _shortName, "specular_color", true);
  _coatColorLink = AcquireLayerColorMaskTranslator(this, _settings.coatColor, _coatColorLink, _shortName, "coat_color", true);
  _transmissionColorLink = AcquireLayerColorTranslator(this, _settings.transmissionColor, _transmissionColorLink,
                                                       _shortName, "transmission_color", true);
  _emissionColorLink =
      AcquireLayerColorTranslator(this, _settings.emissionColor, _emissionColorLink, _shortName, "emission_color", true);

  if (_settings.bumpEnabled) {
    if (!_bumpTranslator) {
      _bumpTranslator = new C4DMaterialBumpTranslator(GetElement(), context);
      _bumpTranslator->enabled = true;
      // The fields are set before Init so that it starts from the current texture and strength.
      _bumpTranslator->texture = _settings.bumpTexture;
      _bumpTranslator->strength = _settings.bumpStrength;
      NameChannelTranslator(_bumpTranslator, _shortName, "bump", true);
      _bumpTranslator->Init();
    } else {
      _bumpTranslator->enabled = true;
      _bumpTranslator->texture = _settings.bumpTexture;
      _bumpTranslator->strength = _settings.bumpStrength;
    }
  } else {
    _bumpTranslator = nullptr;  // dropped by the relinking, not here
  }
  AddLink(_bumpTranslator, true);

  if (_settings.normalEnabled) {
    // Remembers whether the translator is new, because its Init must wait until the fields below
    // are filled: it reads the texture.
    const bool made = !_normalTranslator;
    if (made) _normalTranslator = new C4DMaterialNormalTranslator(GetElement(), context);
    _normalTranslator->enabled = true;
    _normalTranslator->texture = _settings.normalTexture;
    _normalTranslator->tangentSpace = _settings.normalTangentSpace;
    _normalTranslator->invertX = _settings.normalInvertX;
    _normalTranslator->invertY = _settings.normalInvertY;
    _normalTranslator->invertZ = _settings.normalInvertZ;
    _normalTranslator->order = _settings.normalOrder;
    _normalTranslator->strength = _settings.normalStrength;
    if (made) {
      NameChannelTranslator(_normalTranslator, _shortName, "normal", true);
      _normalTranslator->Init();
    }
  } else {
    _normalTranslator = nullptr;
  }
  AddLink(_normalTranslator, true);
  // Must follow the normal block. Assigning null is intended as well: it clears the pointer to a
  // normal translator dropped in this Init.
  if (_bumpTranslator) _bumpTranslator->normalInput = _normalTranslator;

  UpdateAlpha();
  AbstractMaterialTranslator::Init();
}

// Picks the source for opacity: the generated network material if there is one, otherwise the
// alpha texture itself. While no network material exists, each call tries to create one again.
void C4DMaterialTranslator::UpdateAlpha() {
  const AlphaSettings& alpha = _settings.alpha;
  // The network material is kept while the alpha settings stay; a replaced one is freed
  // with this translator, since its translator may still be registered until then.
  if (!_alphaNetworkMaterial || !SameAlpha(alpha, _alphaNetworkSettings)) {
    // Kept in the list instead of freed, so a translator still holding the old material does not
    // point to released memory.
    if (_alphaNetworkMaterial) _retiredAlphaMaterials.push_back(_alphaNetworkMaterial);
    const String name(_shortName + "|alpha_network");
    const std::string materialName = GetMaterial() ? GetMaterial()->GetName().GetUtf8() : std::string();
    _alphaNetworkMaterial = CreateAlphaNetworkMaterial(alpha, name, materialName);
    // Recorded for the comparison in the next call.
    _alphaNetworkSettings = alpha;
  }
  _alphaTranslator = AcquireLinkedTranslator(_alphaNetworkMaterial ? _alphaNetworkMaterial : alpha.texture, true);
  NameChannelTranslator(_alphaTranslator, _shortName, "alpha", true);
}

// Keeps one displacement translator while the channel is enabled and refreshes its settings on
// later calls. When the channel is off, the pointer is cleared and no link is added.
void C4DMaterialTranslator::FindRootShader() {
  if (!_settings.displacement.enabled) {
    _rootShaderTranslator = nullptr;
    return;
  }
  // The cast relies on the root shader being set only by this method, which stores no other type.
  auto* displacement = static_cast<C4DMaterialDisplacementTranslator*>(_rootShaderTranslator);
  if (displacement) {
    displacement->settings = _settings.displacement;
  } else {
    displacement = new C4DMaterialDisplacementTranslator(GetElement(), GetRenderContext());
    // Assigned before Init, which writes these settings straight into the displacement network.
    displacement->settings = _settings.displacement;
    _rootShaderTranslator = displacement;
    NameChannelTranslator(displacement, _shortName, "displacement", true);
    displacement->Init();
  }
  AddLink(_rootShaderTranslator, true);
}

void C4DMaterialTranslator::Export(Int32 step) {
  // Declared first so that the early returns below are timed as well.
  ProfileScope scope("virtual void C4DMaterialTranslator::Export(int)", this);
  OtNode* node = GetNode();
  if (!node || !GetElement()) return;
  AbstractMaterialTranslator::Export(step);
  // The base class exports at every step, but the parameters below are written only at step 0.
  if (step != 0) return;
  // Converts the host colour to the rendering colour space before writing it, so callers pass
  // colours as read from the material.
  const auto setColor = [&](const char* param, const Vector& hostColor) {
    const Vector color = ToRenderingColor(hostColor, nullptr);
    OxNodeSetRGB(node, OtString(param), static_cast<float>(color.x), static_cast<float>(color.y),
                 static_cast<float>(color.z));
  };
  const auto setFloat = [&](const char* param, Float value) {
    OxNodeSetFlt(node, OtString(param), static_cast<float>(value));
  };
  const auto link = [&](const char* param, AbstractTranslator* source) {
    LinkTranslatorOutputTo(source, "", node, param);
  };
  const StandardMaterialSettings& s = _settings;
  // For each colour the constant is written first and the source linked afterwards, so a channel
  // whose link is null still shows its plain colour.
  setColor("base_color", s.baseColor.color);
  setFloat("base", s.base);
  link("base_color", _baseColorLink);
  setFloat("diffuse_roughness", s.diffuseRoughness);
  setColor("specular_color", s.specularColor.color.color);
  setFloat("specular", s.specular);
  link("specular_color", _specularColorLink);
  setFloat("specular_roughness", s.specularRoughness);
  setFloat("specular_IOR", s.specularIOR);
  setFloat("specular_anisotropy", s.specularAnisotropy);
  setFloat("specular_rotation", s.specularRotation);
  setColor("coat_color", s.coatColor.color.color);
  setFloat("coat", s.coat);
  link("coat_color", _coatColorLink);
  setFloat("coat_IOR", s.coatIOR);
  setFloat("coat_roughness", s.coatRoughness);
  setColor("transmission_color", s.transmissionColor.color);
  setFloat("transmission", s.transmission);
  link("transmission_color", _transmissionColorLink);
  setFloat("transmission_extra_roughness", s.transmissionExtraRoughness);
  setFloat("transmission_depth", s.transmissionDepth);
  // No constant is written for opacity here; it comes only from the alpha source.
  link("opacity", _alphaTranslator);
  setColor("emission_color", s.emissionColor.color);
  setFloat("emission", s.emission);
  link("emission_color", _emissionColorLink);
  // Bump takes precedence, and the normal map then reaches the surface through the normalInput set
  // in Init. With only a normal channel its translator is linked directly, and with neither the
  // source is null.
  link("normal", _bumpTranslator ? static_cast<AbstractTranslator*>(_bumpTranslator) : _normalTranslator);
}

// The pointer must refer to a MaterialInfoRecord. A material without alpha leaves the record
// untouched, so the caller has to initialise it.
void C4DMaterialTranslator::FillMaterialInfo(void* info) {
  auto* record = static_cast<MaterialInfoRecord*>(info);
  if (!record) return;
  // The network material is preferred, matching the choice made in UpdateAlpha. It is reported
  // with useAlpha off, while a plain texture passes on its fromImage setting.
  if (_alphaNetworkMaterial) {
    record->element = _alphaNetworkMaterial;
    record->useAlpha = false;
  } else if (_settings.alpha.texture) {
    record->element = _settings.alpha.texture;
    record->useAlpha = _settings.alpha.fromImage;
  }
}
