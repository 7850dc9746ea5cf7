/*
 * Hides a null parameter and three names matched exactly by strcmp, then defers to TranslatorUtil;
 * one function-local static serves every caller, who must not delete it.
 */
#include "plugin/translators/DriverTranslatorUtil.h"

#include <cstring>

#include "plugin/registry/C4DOxParam.h"

bool DriverTranslatorUtil::IsParameterShown(const C4DOxParam* param) const {
  if (!param) return false;
  const char* name = param->name.c_str();
  if (name && (!std::strcmp(name, "input") || !std::strcmp(name, "enable") || !std::strcmp(name, "layer_selection")))
    return false;
  return TranslatorUtil::IsParameterShown(param);
}

DriverTranslatorUtil* SharedDriverTranslatorUtil() {
  static DriverTranslatorUtil util;
  return &util;
}
