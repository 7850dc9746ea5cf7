#include "plugin/translators/lights/OstrelMeshLightTagTranslatorUtil.h"

#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/AbstractOxNodeEntries.h"

bool OstrelMeshLightTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  if (!param) return false;
  // The translator sets the mesh itself: the tagged object.
  static const Int32 kMeshId = ParamIdHash("mesh_light.mesh");
  if (param->hostId == kMeshId) return false;
  return TranslatorUtil::IsParameterExported(param);
}

OstrelMeshLightTagTranslatorUtil* SharedMeshLightTagTranslatorUtil() {
  static OstrelMeshLightTagTranslatorUtil util;
  return &util;
}
