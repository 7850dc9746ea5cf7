/*
 * Fills a three-layer colour node: the shared ExportColorLayers writes the colour and its texture,
 * and the mask goes over them in layer 3. Init acquires the sources for texture and mask, and
 * Export links them, so the channel must be set before either runs.
 */
#include "plugin/translators/materials/C4DMaterialLayerColorMaskTranslator.h"

#include "plugin/display/RenderContext.h"
#include "plugin/translators/materials/C4DMaterialLayerColorTranslator.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"

C4DMaterialLayerColorMaskTranslator::C4DMaterialLayerColorMaskTranslator(BaseList2D* material, RenderContext* context)
    : AbstractTranslator("C4DMaterialLayerColorMaskTranslator", material, context) {}

bool C4DMaterialLayerColorMaskTranslator::IsEnabled() { return channel.NeedsLayer(); }

void C4DMaterialLayerColorMaskTranslator::Init() {
  const std::string base = ChannelTextureBase(this);
  AbstractTranslator* texture = AcquireLinkedTranslator(channel.color.texture, false);
  NameChannelTranslator(texture, base, "tex", false);
  // The current mask translator is passed back in so that a layer translator made earlier can be
  // reused.
  maskTranslator = AcquireLayerColorTranslator(this, channel.mask, maskTranslator, base, "mask", false);
}

void C4DMaterialLayerColorMaskTranslator::Export(Int32 step) {
  (void)step;
  OtNode* node = GetNode();
  if (!node) return;
  static const OtString kInput3("input3");
  // Removes a mask link left by an earlier export, so a mask that lost its texture falls back to
  // the constant written below.
  OxNodeUnlink(node, kInput3);
  // Passing true makes layer 2 opaque black when the colour has no texture.
  ExportColorLayers(this, node, channel.color, true);
  const Vector mask = GetRenderContext() ? GetRenderContext()->GetColorManager().ConvertVector(
                                               channel.mask.color, GetProfileConversionMode(), true)
                                         : channel.mask.color;
  OxNodeSetRGBA(node, kInput3, static_cast<float>(mask.x), static_cast<float>(mask.y), static_cast<float>(mask.z), 1.0f);
  LinkTranslatorOutputTo(maskTranslator, "", node, "input3");
  OxNodeSetBool(node, OtString("enable3"), true);
  // At a mix of 1, a mask of 0.5 over a lower result of 0.8 gives 0.4.
  OxNodeSetInt(node, OtString("operation3"), kLayerOperationMultiply);
  OxNodeSetInt(node, OtString("alpha_operation3"), kLayerAlphaOperationKeep);
  OxNodeSetFlt(node, OtString("mix3"), static_cast<float>(channel.maskMix));
}
