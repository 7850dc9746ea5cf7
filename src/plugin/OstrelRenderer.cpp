#include "plugin/OstrelRenderer.h"

#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/translators/TranslatorUtil.h"
#include "plugin/util/HostConversions.h"

namespace {

constexpr const char* kDescriptionResource = "ostrel_renderer";

BaseContainer* SettingsOf(GeListNode* node) {
  return node ? static_cast<BaseList2D*>(node)->GetDataInstance() : nullptr;
}

}  // namespace

Bool OstrelRenderer::Register() {
  return RegisterVideoPostPlugin(kRendererVideoPostId, GeLoadString(kRendererVideoPostId), 0, &OstrelRenderer::Alloc,
                                 String(kDescriptionResource), 0, 0);
}

Bool OstrelRenderer::Init(GeListNode* node, Bool isCloneInit) {
  if (BaseContainer* settings = SettingsOf(node); settings && !isCloneInit) {
    settings->SetInt32(kColorManagerKindId, kColorManagerDefault);
    settings->SetString(kDisplayViewId, String("ACES 1.0 SDR-video (sRGB)"));
    settings->SetBool(kApplyDisplayViewId, true);
    settings->SetString(kAlternateViewId, String("Un-tone-mapped (sRGB)"));
  }
  colorManager_.SetRenderSettings(static_cast<BaseVideoPost*>(node));
  return true;
}

Bool OstrelRenderer::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  colorManager_.SetRenderSettings(static_cast<BaseVideoPost*>(node));
  return VideoPostData::Read(node, hf, level);
}

Bool OstrelRenderer::Message(GeListNode* node, Int32 type, void* data) {
  if (type == MSG_OSTREL_REQUEST && data) {
    auto* request = static_cast<BaseContainer*>(data);
    if (request->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_COLOR_MANAGER) request->SetVoid(OSTREL_REQUEST_ANSWER1, &colorManager_);
  } else if (type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
    const auto* posted = static_cast<const DescriptionPostSetValue*>(data);
    const BaseContainer* settings = SettingsOf(node);
    if (posted->descid && settings && IsColorManagerSetting(*settings, (*posted->descid)[0].id))
      colorManager_.Invalidate();
  }
  return VideoPostData::Message(node, type, data);
}

bool OstrelRenderer::IsColorManagerSetting(const BaseContainer& settings, Int32 id) const {
  switch (id) {
    case kColorManagerKindId:
    case kDisplayViewId:
    case kAlternateViewId:
    case kOcioConfigId:
    case kOcioNarrowSpaceId:
    case kOcioLinearSpaceId:
    case kOcioRenderingSpaceId: return true;
    default: break;
  }
  // A parameter of the selected custom colour-manager entry.
  const Int32 kind = settings.GetInt32(kColorManagerKindId, kColorManagerDefault);
  if (!IsCustomColorManagerKind(kind)) return false;
  const String entry = C4DOxColorManagers::GetInstance(true)->GetEntryName(kind);
  if (entry.IsEmpty()) return false;
  const C4DOxParamSet* params = SharedTranslatorUtil()->GetEntryParameters(StringToStdString(entry).c_str());
  return params && params->GetParam(id) != nullptr;
}
