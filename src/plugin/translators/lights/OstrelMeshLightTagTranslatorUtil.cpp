/*
 * Decides which parameters a mesh-light tag exports: a null parameter and the mesh parameter,
 * recognised by its host id, are refused, and the base class judges the rest. One shared instance
 * serves the callers.
 */
#include "plugin/translators/lights/OstrelMeshLightTagTranslatorUtil.h"

#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/RendererIds.h"

bool OstrelMeshLightTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  if (!param) return false;
  // The translator sets the mesh itself: the tagged object.
  static const Int32 kMeshId = ParamIds::kMeshLightMesh;
  if (param->hostId == kMeshId) return false;
  return TranslatorUtil::IsParameterExported(param);
}

OstrelMeshLightTagTranslatorUtil* SharedMeshLightTagTranslatorUtil() {
  static OstrelMeshLightTagTranslatorUtil util;
  return &util;
}
