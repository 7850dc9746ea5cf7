// The parameter utility of the renderer volume object: every volume-shape entry's
// parameters, by the base rules.
#pragma once
#include "plugin/translators/TranslatorUtil.h"

class VolumeTranslatorUtil : public TranslatorUtil {
public:
  ~VolumeTranslatorUtil() override = default;
};

// The process-wide instance, made on first use.
VolumeTranslatorUtil* GetVolumeTranslatorUtil();
