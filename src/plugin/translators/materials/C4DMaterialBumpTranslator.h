// The bump channel of a standard material → one "bump2d" node: the texture's translator
// feeds "bump_map", the height is the strength in renderer units, and the material's
// normal-map translator, when there is one, feeds "normal". Made and filled by the
// standard material translator. Dirty state: the settings the material copies in; no
// motion keys.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class C4DMaterialBumpTranslator : public AbstractTranslator {
public:
  C4DMaterialBumpTranslator(BaseList2D* material, RenderContext* context);

  bool IsEnabled() override { return enabled; }
  // The texture's translator ("_tex"); a bitmap is read as linear data.
  void Init() override;
  const char* GetNodeEntryName() override { return EntryNames::kBump2d; }
  void Export(Int32 step) override;

  bool enabled = false;
  BaseList2D* texture = nullptr;
  Float strength = 0.01;
  AbstractTranslator* normalInput = nullptr;  // not owned
};

// Attribute text of bitmap textures that carry data, not colour.
String LinearColorSpaceAttributes();
