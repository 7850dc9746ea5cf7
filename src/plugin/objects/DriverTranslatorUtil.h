// The parameter utility of driver objects and translators: "input" (the imager chain),
// "enable" and "layer_selection" are written by the translators themselves: they get no
// host parameter and are never written from the settings; the display node's job
// parameters are the options translator's.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

class DriverTranslatorUtil : public TranslatorUtil {
public:
  bool IsParameterExported(const C4DOxParam* param) const override;
  bool IsParameterShown(const C4DOxParam* param) const override;
};

// The process-wide instance.
DriverTranslatorUtil* SharedDriverTranslatorUtil();

// "input", "enable" or "layer_selection": written by the driver and imager translators
// themselves, never from the settings.
bool IsTranslatorOwnedParameter(const C4DOxParam* param);
