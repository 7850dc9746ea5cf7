#include "plugin/objects/DriverTranslatorUtil.h"

#include <cstring>
#include <string>

#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/DisplayDriverIds.h"

namespace {

// Parameters of the display node that describe the job, not the user's driver settings: the
// options translator sets them for every render (and the object-mask pass switches the mode),
// so the driver object's own export must leave them as they are.
constexpr const char* kDisplayJobParameters[] = {
    "render_mode",           "render_data_ptr", "render_to_buffer", "c4d_color_transform",
    "ostrel_color_transform", "color_space",
};

bool IsDisplayJobParameter(const C4DOxParam& param) {
  const std::string prefix = std::string(kDisplayDriverEntryName) + ".";
  if (param.fullName.compare(0, prefix.size(), prefix) != 0) return false;
  for (const char* name : kDisplayJobParameters)
    if (param.name == OtString(name)) return true;
  return false;
}

// Written by the translators themselves (the imager chain, the switch, the layers).
bool IsTranslatorOwned(const C4DOxParam* param) {
  const char* name = param->name.c_str();
  return name && (!std::strcmp(name, "input") || !std::strcmp(name, "enable") || !std::strcmp(name, "layer_selection"));
}

}  // namespace

bool DriverTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  return param && !IsTranslatorOwned(param) && TranslatorUtil::IsParameterExported(param);
}

bool DriverTranslatorUtil::IsParameterShown(const C4DOxParam* param) const {
  return param && !IsTranslatorOwned(param) && !IsDisplayJobParameter(*param) && TranslatorUtil::IsParameterShown(param);
}

DriverTranslatorUtil* SharedDriverTranslatorUtil() {
  static DriverTranslatorUtil util;
  return &util;
}
