#include "plugin/translators/scene/ImagerTranslatorUtil.h"

#include <cstring>

#include "plugin/registry/C4DOxParam.h"

bool ImagerTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  if (!param) return false;
  const char* name = param->name.c_str();
  if (name && (!std::strcmp(name, "input") || !std::strcmp(name, "enable") || !std::strcmp(name, "layer_selection")))
    return false;
  return TranslatorUtil::IsParameterExported(param);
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
