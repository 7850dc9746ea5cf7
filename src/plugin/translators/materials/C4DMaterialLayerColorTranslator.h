// A channel colour of a standard material mixed with its texture → one "layer_rgba" node:
// layer 1 the colour (or the texture with swapInputs), layer 2 the other, mixed by the
// channel's operation. Made and filled by the standard material translator, which links
// its output into the material's node. Enabled only while mixing is needed.
// Dirty state: the settings the material copies in; no motion keys.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/materials/StandardMaterialSettings.h"
#include "plugin/util/ids/RendererIds.h"

class C4DMaterialLayerColorTranslator : public AbstractTranslator {
public:
  C4DMaterialLayerColorTranslator(BaseList2D* material, RenderContext* context);

  // A texture, mixed by an operation or with a second mix other than 1.
  bool IsEnabled() override;
  // The texture's translator, named after this one + "_tex"; the base Init is not run.
  void Init() override;
  const char* GetNodeEntryName() override { return EntryNames::kLayerRgba; }
  void Export(Int32 step) override;

  ChannelSettings channel;
};

// Writes the two layers of a channel onto a "layer_rgba" node and links the texture's
// translator into the texture layer; without texture and with blackTexture the texture
// layer is black. Shared by both layer translators.
void ExportColorLayers(AbstractTranslator* translator, OtNode* node, const ChannelSettings& channel, bool blackTexture);

// The translator's source name as the base of its textures' names, cut to 127 bytes.
std::string ChannelTextureBase(AbstractTranslator* translator);
