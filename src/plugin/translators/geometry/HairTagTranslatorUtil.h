// The object-tag parameter utility of hair: the curve settings "curves.basis",
// "curves.invert_normals" and "curves.ray_bias" of the object tag never reach a hair node
// (the hair translator sets the basis itself).
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

class HairTagTranslatorUtil : public TagTranslatorUtil {
public:
  bool IsParameterExported(const C4DOxParam* param) const override;
};

// The process-wide instance.
HairTagTranslatorUtil* SharedHairTagTranslatorUtil();
