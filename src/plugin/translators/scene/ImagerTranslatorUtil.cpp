/*
 * Adds the exclusion of translator-owned parameters in front of the base class's export rule, and
 * treats a set BIT_VPDISABLED as off, so enabling a video post deletes the bit and disabling sets
 * it.
 */
#include "plugin/translators/scene/ImagerTranslatorUtil.h"

#include "plugin/objects/DriverTranslatorUtil.h"

bool ImagerTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  return param && !IsTranslatorOwnedParameter(param) && TranslatorUtil::IsParameterExported(param);
}

ImagerTranslatorUtil* GetImagerTranslatorUtil() {
  static ImagerTranslatorUtil util;
  return &util;
}

bool IsVideoPostEnabled(const BaseList2D* videoPost) { return videoPost && !videoPost->GetBit(BIT_VPDISABLED); }

void SetVideoPostEnabled(BaseList2D* videoPost, bool enable) {
  if (!videoPost) return;
  if (enable)
    videoPost->DelBit(BIT_VPDISABLED);
  else
    videoPost->SetBit(BIT_VPDISABLED);
}
