/*
 * Turns away three curve parameters by host id, and a null parameter, before the base utility
 * decides on the rest; a single function-local static instance serves all callers.
 */
#include "plugin/translators/geometry/HairTagTranslatorUtil.h"

#include "plugin/registry/C4DOxParam.h"
#include "plugin/util/ids/RendererIds.h"

bool HairTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  static const Int32 kLeftOut[] = {ParamIds::kCurvesBasis, ParamIds::kCurvesInvertNormals, ParamIds::kCurvesRayBias};
  if (!param) return false;
  for (Int32 id : kLeftOut)
    if (param->hostId == id) return false;
  return TagTranslatorUtil::IsParameterExported(param);
}

HairTagTranslatorUtil* SharedHairTagTranslatorUtil() {
  static HairTagTranslatorUtil util;
  return &util;
}
