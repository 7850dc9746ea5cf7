/*
 * Decides from the switches in a settings container whether dependent light settings are enabled,
 * and recognises the colour-correction parameters by id. It only reads the container and keeps no
 * state.
 */
#include "plugin/util/documents/LightSettingEnabling.h"

#include "c4d_basecontainer.h"
#include "plugin/util/documents/LightSettingIds.h"
#include "plugin/util/ids/RendererIds.h"

std::optional<bool> SharedLightSettingEnabled(const BaseContainer& settings, Int32 param) {
  switch (param) {
    case LIGHT_TEMPERATURE:
    case LIGHT_TEMPERATURE_MULTIPLY: return settings.GetBool(LIGHT_USE_TEMPERATURE);
    case LIGHT_MESH_OVERRIDE: return settings.GetBool(LIGHT_MESH_EMIT);
    case LIGHT_MESH_INTENSITY:
    // Both switches are tested because the override can remain stored as on while emission is off.
    case LIGHT_MESH_EXPOSURE: return settings.GetBool(LIGHT_MESH_EMIT) && settings.GetBool(LIGHT_MESH_OVERRIDE);
    default: return std::nullopt;
  }
}

bool IsLightColorEnabled(const BaseContainer& settings) {
  // The colour is unused in one case only: temperature on and multiply off.
  return !settings.GetBool(LIGHT_USE_TEMPERATURE) || settings.GetBool(LIGHT_TEMPERATURE_MULTIPLY);
}

bool IsLightColorCorrectParam(Int32 param) {
  // The "enable" switch is not listed, so it is not reported as depending on itself.
  static constexpr const char* kParams[] = {"alpha_is_luminance", "alpha_multiply", "alpha_add", "invert",
                                            "invert_alpha",       "gamma",          "hue_shift", "saturation",
                                            "contrast",           "contrast_pivot", "exposure",  "multiply",
                                            "add",                "mask"};
  for (const char* name : kParams)
    if (param == NameId(EntryNames::kColorCorrect, name)) return true;
  return false;
}
