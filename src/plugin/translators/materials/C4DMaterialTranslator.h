// Host standard material (5703, not in node mode) → one renderer "standard_surface" node.
//
// Init reads the material into StandardMaterialSettings and keeps the channel translators
// around the node up to date: a texture mixed with a colour is a "layer_rgba" translator,
// a plain texture its own shader translator, bump "bump2d", normal mapping "normal_map",
// displacement an in-memory displacement graph (the root shader), and the alpha either the
// alpha texture's translator or a shader-network material built in memory for it.
// Later Inits update the existing channel translators in place.
// Dirty state: the base computation on the material's checksums. Export writes the node's
// parameters at step 0 only; no motion keys.
//
// Ownership: the channel translators live in the render's translation graph. The alpha
// network materials made here are owned and freed by the destructor, never earlier, since
// their translators may still be registered until the framework removes them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "plugin/translators/framework/AbstractMaterialTranslator.h"
#include "plugin/translators/materials/StandardMaterialSettings.h"
#include "plugin/util/ids/RendererIds.h"

class BaseDocument;
class C4DMaterialBumpTranslator;
class C4DMaterialNormalTranslator;

class C4DMaterialTranslator : public AbstractMaterialTranslator {
public:
  // The context may be null: the conversion into renderer materials uses the translator
  // without a render.
  C4DMaterialTranslator(BaseList2D* material, RenderContext* context);
  ~C4DMaterialTranslator() override;

  void Init() override;
  // The element path until the first Init; then shortName + "|main", so that the node is
  // named "/<material path>|main".
  String GetElementPath() override;
  std::string GetNameSuffix() override { return _nodeName; }
  const char* GetNodeEntryName() override { return EntryNames::kStandardSurface; }
  void Export(Int32 step) override;
  // The alpha network material (mask from its output), else the alpha texture.
  void FillMaterialInfo(void* info) override;
  // The displacement translator, made once and updated in place.
  void FindRootShader() override;

  // Builds a new renderer material (kind by preference) whose network does what the
  // standard material does; null when none could be built. secondMaterial receives the
  // material made for an inverted or image alpha, else null. Both belong to the caller.
  BaseMaterial* BuildShaderNetwork(BaseMaterial* material, BaseDocument* doc, BaseMaterial*& secondMaterial);

  const StandardMaterialSettings& GetSettings() const { return _settings; }
  const std::string& GetShortName() const { return _shortName; }
  AbstractTranslator* GetBaseColorLink() const { return _baseColorLink; }
  AbstractTranslator* GetSpecularColorLink() const { return _specularColorLink; }
  AbstractTranslator* GetCoatColorLink() const { return _coatColorLink; }
  AbstractTranslator* GetTransmissionColorLink() const { return _transmissionColorLink; }
  AbstractTranslator* GetEmissionColorLink() const { return _emissionColorLink; }
  C4DMaterialBumpTranslator* GetBumpTranslator() const { return _bumpTranslator; }
  C4DMaterialNormalTranslator* GetNormalTranslator() const { return _normalTranslator; }
  AbstractTranslator* GetAlphaTranslator() const { return _alphaTranslator; }
  BaseMaterial* GetAlphaNetworkMaterial() const { return _alphaNetworkMaterial; }

private:
  void UpdateAlpha();

  StandardMaterialSettings _settings;
  AbstractTranslator* _baseColorLink = nullptr;
  AbstractTranslator* _specularColorLink = nullptr;
  AbstractTranslator* _coatColorLink = nullptr;
  AbstractTranslator* _transmissionColorLink = nullptr;
  AbstractTranslator* _emissionColorLink = nullptr;
  C4DMaterialBumpTranslator* _bumpTranslator = nullptr;
  C4DMaterialNormalTranslator* _normalTranslator = nullptr;
  AbstractTranslator* _alphaTranslator = nullptr;
  BaseMaterial* _alphaNetworkMaterial = nullptr;  // owned
  AlphaSettings _alphaNetworkSettings;            // what the current alpha network material was built from
  std::vector<BaseMaterial*> _retiredAlphaMaterials;  // owned; replaced ones, freed with the translator
  std::string _nodeName;
  std::string _shortName;
};

// Sets the translator's explicit name to base + ("|" with useBar, else "_") + suffix;
// nothing for null.
void NameChannelTranslator(AbstractTranslator* translator, const std::string& base, const char* suffix, bool useBar);

// What feeds a colour input: the texture's own translator when no mixing is needed (null
// without texture), else a layer translator (the current one updated in place when it is
// one, else a new one). The result is linked to the owner; a layer translator propagates.
AbstractTranslator* AcquireLayerColorTranslator(AbstractTranslator* owner, const ChannelSettings& channel,
                                                AbstractTranslator* current, const std::string& base,
                                                const char* suffix, bool useBar);
AbstractTranslator* AcquireLayerColorMaskTranslator(AbstractTranslator* owner, const ChannelMaskSettings& channel,
                                                    AbstractTranslator* current, const std::string& base,
                                                    const char* suffix, bool useBar);
