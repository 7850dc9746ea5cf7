// The parameter utility of driver translators: "input" (the imager chain), "enable" and
// "layer_selection" are written by the translators themselves, never from the settings; the
// display node's job parameters are the options translator's.
#pragma once
#include "plugin/translators/TranslatorUtil.h"

class DriverTranslatorUtil : public TranslatorUtil {
public:
  bool IsParameterShown(const C4DOxParam* param) const override;
};

// The process-wide instance.
DriverTranslatorUtil* SharedDriverTranslatorUtil();
