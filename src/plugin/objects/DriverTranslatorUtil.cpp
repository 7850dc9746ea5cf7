#include "plugin/objects/DriverTranslatorUtil.h"

#include <cstring>
#include <string>

#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/DisplayDriverIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Parameters of the display node that describe the job, not the user's driver settings: the
// options translator sets them for every render (and the object-mask pass switches the mode),
// so the driver object's own export must leave them as they are.
constexpr const char* kDisplayJobParameters[] = {
    ParamNames::kRenderMode,         ParamNames::kRenderDataPtr,         ParamNames::kRenderToBuffer,
    ParamNames::kC4dColorTransform, ParamNames::kOstrelColorTransform, ParamNames::kColorSpace,
};

bool IsDisplayJobParameter(const C4DOxParam& param) {
  const std::string prefix = std::string(kDisplayDriverEntryName) + ".";
  if (param.fullName.compare(0, prefix.size(), prefix) != 0) return false;
  for (const char* name : kDisplayJobParameters)
    if (param.name == OtString(name)) return true;
  return false;
}

}  // namespace

bool IsTranslatorOwnedParameter(const C4DOxParam* param) {
  const char* name = param ? param->name.c_str() : nullptr;
  return name && (!std::strcmp(name, ParamNames::kInput) || !std::strcmp(name, ParamNames::kEnable) ||
                  !std::strcmp(name, ParamNames::kLayerSelection));
}

bool DriverTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  return param && !IsTranslatorOwnedParameter(param) && TranslatorUtil::IsParameterExported(param);
}

bool DriverTranslatorUtil::IsParameterShown(const C4DOxParam* param) const {
  return param && !IsTranslatorOwnedParameter(param) && !IsDisplayJobParameter(*param) &&
         TranslatorUtil::IsParameterShown(param);
}

DriverTranslatorUtil* SharedDriverTranslatorUtil() {
  static DriverTranslatorUtil util;
  return &util;
}
