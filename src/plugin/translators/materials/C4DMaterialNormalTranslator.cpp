/*
 * Turns a normal texture into the input of a normal-map node. Init acquires the texture's
 * translator, and Export links it and writes the axis settings the material translator has copied
 * in. The texture must therefore be assigned before Init.
 */
#include "plugin/translators/materials/C4DMaterialNormalTranslator.h"

#include "plugin/translators/materials/C4DMaterialBumpTranslator.h"
#include "plugin/translators/materials/C4DMaterialLayerColorTranslator.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"
#include "plugin/util/ids/RendererIds.h"

C4DMaterialNormalTranslator::C4DMaterialNormalTranslator(BaseList2D* material, RenderContext* context)
    : AbstractTranslator("C4DMaterialNormalTranslator", material, context) {}

void C4DMaterialNormalTranslator::Init() {
  AbstractTranslator::Init();
  AbstractTranslator* textureTranslator = AcquireLinkedTranslator(texture, false);
  NameChannelTranslator(textureTranslator, ChannelTextureBase(this), "tex", false);
  // The pixels hold directions rather than colours, so a colour-space conversion would tilt the
  // normals.
  if (textureTranslator && texture->GetType() == Xbitmap) textureTranslator->SetAttributeText(LinearColorSpaceAttributes());
}

void C4DMaterialNormalTranslator::Export(Int32 step) {
  (void)step;
  OtNode* node = GetNode();
  // A disabled channel leaves the node's parameters as they were.
  if (!node || !enabled) return;
  LinkElementOutput(texture, "", node, "input");
  OxNodeSetBool(node, OtString(ParamNames::kTangentSpace), tangentSpace);
  OxNodeSetBool(node, OtString(ParamNames::kInvertX), invertX);
  OxNodeSetBool(node, OtString(ParamNames::kInvertY), invertY);
  OxNodeSetBool(node, OtString(ParamNames::kInvertZ), invertZ);
  OxNodeSetInt(node, OtString(ParamNames::kOrder), order);
  // Colours from 0 to 1 are read as components from -1 to 1, so 0.5 becomes 0.
  OxNodeSetBool(node, OtString(ParamNames::kColorToSigned), true);
}
