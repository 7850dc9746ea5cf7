#include "plugin/translators/TranslatorUtil.h"

C4DOxParamSet* TranslatorUtil::GetEntryParameters(const char* entryName) {
  // Entry records are built from the renderer's metadata by the full utility.
  (void)entryName;
  return nullptr;
}

bool TranslatorUtil::IsParameterShown(const C4DOxParam* param) const {
  (void)param;
  return false;
}

TranslatorUtil* SharedTranslatorUtil() {
  static TranslatorUtil util;
  return &util;
}

TagTranslatorUtil* SharedTagTranslatorUtil() {
  static TagTranslatorUtil util;
  return &util;
}
