/*
 * Writes a constant mask into an AOV through a node that passes shading on. The tag's mask type
 * decides twice, first which AOV-write entry is made and then which typed setter fills its input,
 * so the two switches have to stay in step. The base class writes what is not the mask.
 */
#include "plugin/translators/tags/OstrelObjectMaskTagTranslator.h"

#include "plugin/util/documents/AovTagIds.h"
#include "plugin/util/ids/RendererIds.h"

OstrelObjectMaskTagTranslator::OstrelObjectMaskTagTranslator(const char* className, BaseList2D* tag,
                                                             RenderContext* context)
    : OstrelCustomAOVTagTranslator("OstrelObjectMaskTagTranslator", tag, context) {
  // The base is given this class's name, so only a deriving class that passes another name adds
  // one.
  if (std::string(className) != "OstrelObjectMaskTagTranslator") AddClassName(className);
}

const char* OstrelObjectMaskTagTranslator::GetNodeEntryName() {
  if (!GetElement()) return "";
  switch (GetElement()->GetDataInstance()->GetInt32(OBJECT_MASK_TYPE, 0)) {
    case OBJECT_MASK_TYPE_RGB:
      return EntryNames::kAovWriteRgb;
    case OBJECT_MASK_TYPE_RGBA:
      return EntryNames::kAovWriteRgba;
    default:
      return EntryNames::kAovWriteFloat;
  }
}

bool OstrelObjectMaskTagTranslator::GetBlendOpacity() {
  return !GetElement() || GetElement()->GetDataInstance()->GetBool(OBJECT_MASK_BLEND_OPACITY, false);
}

void OstrelObjectMaskTagTranslator::ExportMask() {
  static const OtString kAovInput("aov_input");
  // The shared part goes first, so the constant is the last value this export gives the input.
  ExportAovWrite();
  OtNode* node = GetNode();
  const BaseContainer* data = GetElement()->GetDataInstance();
  // Red and blue ticked with green off gives 1, 0, 1; a missing setting counts as off.
  auto channel = [&](Int32 id) { return data->GetBool(id, false) ? 1.0f : 0.0f; };
  switch (data->GetInt32(OBJECT_MASK_TYPE, 0)) {
    case OBJECT_MASK_TYPE_FLOAT:
      OxNodeSetFlt(node, kAovInput, 1.0f);
      break;
    case OBJECT_MASK_TYPE_RGB:
      OxNodeSetRGB(node, kAovInput, channel(OBJECT_MASK_RED), channel(OBJECT_MASK_GREEN), channel(OBJECT_MASK_BLUE));
      break;
    case OBJECT_MASK_TYPE_RGBA:
      OxNodeSetRGBA(node, kAovInput, channel(OBJECT_MASK_RED), channel(OBJECT_MASK_GREEN), channel(OBJECT_MASK_BLUE), channel(OBJECT_MASK_ALPHA));
      break;
    default:
      break;  // an unknown mask type leaves the input unset
  }
}

void OstrelObjectMaskTagTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  // ExportMask uses the node and the tag's settings without testing them, so both are tested here.
  if (GetNode() && GetElement() && step == 0) ExportMask();
  const uint64_t ended = OxProfileCounter();
  if (ended != started)
    OxProfileUpdate(started, ended, "virtual void OstrelObjectMaskTagTranslator::Export(int)", GetNode());
}
