// X-Particles gaseous material (1034684) → one renderer "xp_gaseous" volume shader: the
// material's smoke, fire and temperature values, its colour and transparency gradients as
// eleven-point ramps, and its two texture slots linked to their shaders' nodes. With the
// blackbody switch on, the fire colour ramp follows the material's blackbody bitmap.
// Dirty state: the material base's. No motion keys: values are written at key 0.
#pragma once
#include "plugin/translators/framework/AbstractMaterialTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class Gradient;

class XPGaseousTranslator : public AbstractMaterialTranslator {
public:
  XPGaseousTranslator(BaseList2D* element, RenderContext* context);

  // Makes the translators of the two texture slots' shaders.
  void Init() override;
  const char* GetNodeEntryName() override { return EntryNames::kXpGaseous; }
  void Export(Int32 step) override;

private:
  // Eleven samples at i / 10: colours (RGB), positions (FLOAT) and interpolations (INT).
  void ExportRamp(const Gradient* gradient, const char* positions, const char* colors, const char* interpolations);
  void ExportBlackbodyRamp();
};
