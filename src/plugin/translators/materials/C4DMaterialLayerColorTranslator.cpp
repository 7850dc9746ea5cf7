/*
 * Mixes a channel's colour with its texture in the first two layers of a colour node. Init
 * acquires and names the texture's translator, then Export passes the node to ExportColorLayers,
 * which the masked variant also calls for its lower layers. The channel settings must be in place
 * before Init, which reads the texture from them.
 */
#include "plugin/translators/materials/C4DMaterialLayerColorTranslator.h"

#include "plugin/display/RenderContext.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"
#include "plugin/util/text/StringUtils.h"

namespace {
namespace layer = ShaderParamTable::layer_rgba;
// "layer_rgba" alpha operation of both layers: keep the lower layer's alpha.
constexpr int kAlphaKeep = 2;
// The renderer name of a parameter of the table.
OtString Port(const OstrelShaderParam& key) { return OtString(key.name.GetCString()); }
}  // namespace

C4DMaterialLayerColorTranslator::C4DMaterialLayerColorTranslator(BaseList2D* material, RenderContext* context)
    : AbstractTranslator("C4DMaterialLayerColorTranslator", material, context) {}

bool C4DMaterialLayerColorTranslator::IsEnabled() { return channel.NeedsLayer(); }

void C4DMaterialLayerColorTranslator::Init() {
  AbstractTranslator* texture = AcquireLinkedTranslator(channel.texture, false);
  NameChannelTranslator(texture, ChannelTextureBase(this), "tex", false);
}

void C4DMaterialLayerColorTranslator::Export(Int32 step) {
  (void)step;
  if (OtNode* node = GetNode()) ExportColorLayers(this, node, channel, false);
}

std::string ChannelTextureBase(AbstractTranslator* translator) {
  // Names of textures are built from at most 127 bytes of the channel's name.
  return TruncateUtf8(translator->GetSourceName().GetUtf8(), 127);
}

// Needs a valid translator and node; both callers test the node first. Without a render context
// the colour is written unconverted.
void ExportColorLayers(AbstractTranslator* translator, OtNode* node, const ChannelSettings& channel, bool blackTexture) {
  static const OtString kInput1 = Port(layer::INPUT1), kInput2 = Port(layer::INPUT2);
  // Both inputs are unlinked because swapInputs may have changed since the last export; otherwise
  // the old texture link could remain on the input that now takes the colour.
  OxNodeUnlink(node, kInput1);
  OxNodeUnlink(node, kInput2);
  const Vector color = translator->GetRenderContext()
                           ? translator->GetRenderContext()->GetColorManager().ConvertVector(
                                 channel.color, translator->GetProfileConversionMode(), true)
                           : channel.color;
  // With swapInputs the colour goes to input2 and the texture to input1; without it, the other way
  // round.
  const OtString colorInput = channel.swapInputs ? kInput2 : kInput1;
  const OtString& textureInput = channel.swapInputs ? kInput1 : kInput2;
  OxNodeSetRGBA(node, colorInput, static_cast<float>(color.x), static_cast<float>(color.y),
                static_cast<float>(color.z), 1.0f);
  if (blackTexture && !channel.texture)
    OxNodeSetRGBA(node, textureInput, 0.0f, 0.0f, 0.0f, 1.0f);
  else
    translator->LinkElementOutput(channel.texture, "", node, textureInput.c_str());
  OxNodeSetBool(node, Port(layer::ENABLE1), true);
  OxNodeSetInt(node, Port(layer::OPERATION1), 0);
  OxNodeSetInt(node, OtString("alpha_operation1"), kAlphaKeep);
  OxNodeSetFlt(node, Port(layer::MIX1), static_cast<float>(channel.mix1));
  OxNodeSetBool(node, Port(layer::ENABLE2), true);
  // The operation belongs to layer 2, not to the texture, so with swapInputs it applies the colour
  // over the texture.
  OxNodeSetInt(node, Port(layer::OPERATION2), channel.operation);
  OxNodeSetInt(node, OtString("alpha_operation2"), kAlphaKeep);
  OxNodeSetFlt(node, Port(layer::MIX2), static_cast<float>(channel.mix2));
}
