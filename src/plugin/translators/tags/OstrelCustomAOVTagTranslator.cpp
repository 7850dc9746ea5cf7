/*
 * Exports a custom AOV tag as an AOV-write node. The tag's type setting selects the node entry,
 * and ExportAovWrite fills in the name, the two inputs and the blend switch. The settings are read
 * from the tag at each export, and only at step 0.
 */
#include "plugin/translators/tags/OstrelCustomAOVTagTranslator.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/registry/AovNames.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/AovTagIds.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/RendererIds.h"

OstrelCustomAOVTagTranslator::OstrelCustomAOVTagTranslator(const char* className, BaseList2D* tag,
                                                           RenderContext* context)
    : AbstractTagTranslator("OstrelCustomAOVTagTranslator", tag, context) {
  // The base call above already passed this class's name, so only a derived name is added.
  // className must not be null, as it builds a std::string.
  if (std::string(className) != "OstrelCustomAOVTagTranslator") AddClassName(className);
}

String OstrelCustomAOVTagTranslator::GetElementPath() {
  return ElementPath(GetOwnerObject()) + String("/") + GetAovName();
}

const char* OstrelCustomAOVTagTranslator::GetNodeEntryName() {
  if (!GetElement()) return "";
  // An unset type reads as 0, and a value matching none of the three cases gives the RGB entry.
  switch (GetElement()->GetDataInstance()->GetInt32(CUSTOM_AOV_TYPE, 0)) {
    case CUSTOM_AOV_TYPE_FLOAT:
      return EntryNames::kAovWriteFloat;
    case CUSTOM_AOV_TYPE_RGBA:
      return EntryNames::kAovWriteRgba;
    case CUSTOM_AOV_TYPE_INTEGER:
      return EntryNames::kAovWriteInt;
    default:
      return EntryNames::kAovWriteRgb;
  }
}

String OstrelCustomAOVTagTranslator::GetAovName() {
  BaseList2D* element = GetElement();
  return element && element->IsInstanceOf(Tbase) ? GetTagAovName(static_cast<BaseTag*>(element)) : String();
}

bool OstrelCustomAOVTagTranslator::GetBlendOpacity() {
  // Without a tag the answer is true; with one, an unset switch counts as false.
  return !GetElement() || GetElement()->GetDataInstance()->GetBool(CUSTOM_AOV_BLEND_OPACITY, false);
}

BaseList2D* OstrelCustomAOVTagTranslator::GetAovInputElement() {
  if (!GetElement()) return nullptr;
  RenderContext* context = GetRenderContext();
  // The link is resolved in the document being rendered when there is a context.
  return GetElement()->GetDataInstance()->GetLink(CUSTOM_AOV_MATERIAL, context ? context->GetDocument() : nullptr);
}

void OstrelCustomAOVTagTranslator::ExportAovWrite() {
  static const OtString kAovName(ParamNames::kAovName);
  static const OtString kBlendOpacity("blend_opacity");
  OtNode* node = GetNode();
  // Two separate inputs: _inputShader goes to "passthrough", while the element linked in the tag
  // supplies the value for "aov_input".
  LinkNodeOutput(_inputShader, "", node, "passthrough");
  const std::string name = GetAovName().GetUtf8();
  OxNodeSetStr(node, kAovName, OtString(name.c_str()));
  LinkElementOutput(GetAovInputElement(), "", node, "aov_input");
  // The entry varies with the tag's type, so the parameter is looked up before it is set.
  if (OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), kBlendOpacity))
    OxNodeSetBool(node, kBlendOpacity, GetBlendOpacity());
}

void OstrelCustomAOVTagTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  if (GetNode() && GetElement() && step == 0) ExportAovWrite();
  const uint64_t ended = OxProfileCounter();
  if (ended != started)
    OxProfileUpdate(started, ended, "virtual void OstrelCustomAOVTagTranslator::Export(int)", GetNode());
}
