// The object tag's parameters of X-Particles emitters ("xp_tag"): which particle values
// become "xp_*" channels, their range modes, and the once-per-tag class defaults (radius
// scale, velocity unit) of the emitter's translator.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

class XPTagTranslatorUtil : public TagTranslatorUtil {
public:
  // The radius switch, then the channel switches, in the order of XPTranslator::Switch.
  static const Int32 kSwitchIds[16];

  void SetTagDefaults(BaseContainer* container) override;
  // Radius scale 1 and velocity per second.
  void ApplyClassDefaults(BaseContainer* container);
  void InitObjectDefaults(BaseContainer* container, BaseObject* object) override;
};

// The process-wide instance, made on first request.
XPTagTranslatorUtil* GetXPTagTranslatorUtil();
