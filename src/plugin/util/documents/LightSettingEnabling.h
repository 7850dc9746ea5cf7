// When the temperature, emission and colour settings that every light shows are enabled, by the
// other settings of the same container (the light object and the mesh-light tag share them).
#pragma once
#include <optional>

#include "c4d_types.h"

class BaseContainer;

// Whether the setting is enabled: the temperature and its multiply switch by the temperature
// switch, the surface's own intensity switch by the emission switch, the surface's intensity and
// exposure by both. No answer for any other setting.
std::optional<bool> SharedLightSettingEnabled(const BaseContainer& settings, Int32 param);
// Whether the setting is one of the colour correction's ("color_correct.<parameter>"), which
// the lights and the sky enable by their colour-correction switch.
bool IsLightColorCorrectParam(Int32 param);
// Whether the light's colour is used: no temperature replaces it, or the temperature multiplies it.
bool IsLightColorEnabled(const BaseContainer& settings);
