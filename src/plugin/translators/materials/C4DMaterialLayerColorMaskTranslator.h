// A reflectance colour of a standard material (specular or coat) → one "layer_rgba" node:
// the colour and its texture in layers 1 and 2 as for a channel colour (a black texture
// layer when there is no texture), and a mask in layer 3 multiplied over them. The mask is
// fed by its own layer translator or its texture's translator.
// Dirty state: the settings the material copies in; no motion keys.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/materials/StandardMaterialSettings.h"
#include "plugin/util/ids/RendererIds.h"

class C4DMaterialLayerColorMaskTranslator : public AbstractTranslator {
public:
  C4DMaterialLayerColorMaskTranslator(BaseList2D* material, RenderContext* context);

  // The colour needs mixing, or the mask has a texture or a colour other than white.
  bool IsEnabled() override;
  // The texture's translator ("_tex") and the mask's ("_mask"); the base Init is not run.
  void Init() override;
  const char* GetNodeEntryName() override { return EntryNames::kLayerRgba; }
  void Export(Int32 step) override;

  ChannelMaskSettings channel;
  AbstractTranslator* maskTranslator = nullptr;  // feeds layer 3; not owned
};
