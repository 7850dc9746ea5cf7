/*
 * Decides whether a texture tag needs a translator of its own: its type, its mapping and its
 * material must all pass before the base class has the final say.
 */
#include "plugin/translators/TextureTagTranslator.h"

#include "c4d_basematerial.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/render/RenderContext.h"

TextureTagTranslator::TextureTagTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTagTranslator("TextureTagTranslator", element, context) {}

const char* TextureTagTranslator::GetNodeEntryName() { return nullptr; }

bool TextureTagTranslator::IsEnabled() {
  BaseList2D* element = GetElement();
  if (!element || element->GetType() != Ttexture) return false;
  const BaseContainer* data = element->GetDataInstance();
  // Missing settings fall back to UVW, offset 0 and length 1, so an untouched tag counts as plain.
  // The comparisons are exact: a length of 0.5 along X alone is enough to keep the tag.
  const bool plainUv = data->GetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW) == TEXTURETAG_PROJECTION_UVW &&
                       data->GetFloat(TEXTURETAG_OFFSETX, 0.0) == 0.0 && data->GetFloat(TEXTURETAG_OFFSETY, 0.0) == 0.0 &&
                       data->GetFloat(TEXTURETAG_LENGTHX, 1.0) == 1.0 && data->GetFloat(TEXTURETAG_LENGTHY, 1.0) == 1.0;
  if (plainUv) return false;
  RenderContext* context = GetRenderContext();
  BaseMaterial* material = static_cast<TextureTag*>(element)->GetMaterial();
  // Without a translator for its material the tag has no shader to project.
  if (!material || !context || !context->FindTranslator(material)) return false;
  return AbstractTagTranslator::IsEnabled();
}
