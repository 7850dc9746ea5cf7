#include "plugin/translators/lights/OstrelMeshLightTagTranslatorUtil.h"

#include <cstring>

#include "plugin/registry/C4DOxParam.h"

bool OstrelMeshLightTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  if (!param) return false;
  const char* name = param->name.c_str();
  if (name && !std::strcmp(name, "mesh")) return false;
  return TranslatorUtil::IsParameterExported(param);
}

OstrelMeshLightTagTranslatorUtil* SharedMeshLightTagTranslatorUtil() {
  static OstrelMeshLightTagTranslatorUtil util;
  return &util;
}
