// The normal channel of a standard material → one "normal_map" node fed by the texture's
// translator, with the channel's space, inversions and axis order. Made and filled by the
// standard material translator. Dirty state: the settings the material copies in; no
// motion keys.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class C4DMaterialNormalTranslator : public AbstractTranslator {
public:
  C4DMaterialNormalTranslator(BaseList2D* material, RenderContext* context);

  bool IsEnabled() override { return enabled; }
  // The texture's translator ("_tex"); a bitmap is read as linear data.
  void Init() override;
  const char* GetNodeEntryName() override { return EntryNames::kNormalMap; }
  void Export(Int32 step) override;

  bool enabled = false;
  BaseList2D* texture = nullptr;
  bool tangentSpace = true;
  bool invertX = true;
  bool invertY = true;
  bool invertZ = false;
  Int32 order = 0;
  // Kept for the conversion; the render leaves the renderer's default strength.
  Float strength = 1.0;
};
