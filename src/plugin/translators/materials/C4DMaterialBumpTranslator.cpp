/*
 * Builds a bump node from public fields that the owner fills in. They must be set before Init,
 * which reads the texture to get its translator; Export then links texture, height and normal
 * input, or does nothing when the channel is disabled.
 */
#include "plugin/translators/materials/C4DMaterialBumpTranslator.h"

#include <string>

#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/materials/C4DMaterialLayerColorTranslator.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"

String LinearColorSpaceAttributes() {
  return String((std::string("color_space \"") + kColorSpaceLinear + "\"").c_str());
}

C4DMaterialBumpTranslator::C4DMaterialBumpTranslator(BaseList2D* material, RenderContext* context)
    : AbstractTranslator("C4DMaterialBumpTranslator", material, context) {}

void C4DMaterialBumpTranslator::Init() {
  AbstractTranslator::Init();
  AbstractTranslator* textureTranslator = AcquireLinkedTranslator(texture, false);
  NameChannelTranslator(textureTranslator, ChannelTextureBase(this), "tex", false);
  // The texture is dereferenced only once a translator was obtained for it.
  if (textureTranslator && texture->GetType() == Xbitmap) textureTranslator->SetAttributeText(LinearColorSpaceAttributes());
}

void C4DMaterialBumpTranslator::Export(Int32 step) {
  (void)step;
  OtNode* node = GetNode();
  if (!node || !enabled) return;
  LinkElementOutput(texture, "", node, "bump_map");
  const Float unitScale = GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0;
  // A strength of 0.5 at unit scale 0.01 gives a height of 0.005.
  OxNodeSetFlt(node, OtString("bump_height"), static_cast<float>(unitScale * strength));
  LinkNodeOutput(normalInput ? normalInput->GetNode() : nullptr, "", node, "normal");
}
