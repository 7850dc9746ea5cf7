#include "plugin/translators/geometry/HairTagTranslatorUtil.h"

#include "plugin/registry/C4DOxParam.h"
#include "plugin/util/ids/HashName.h"

bool HairTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  static const UInt32 kLeftOut[] = {HashName("curves.basis"), HashName("curves.invert_normals"),
                                    HashName("curves.ray_bias")};
  if (!param) return false;
  for (UInt32 id : kLeftOut)
    if (static_cast<UInt32>(param->hostId) == id) return false;
  return TagTranslatorUtil::IsParameterExported(param);
}

HairTagTranslatorUtil* SharedHairTagTranslatorUtil() {
  static HairTagTranslatorUtil util;
  return &util;
}
