#include "plugin/translators/volumes/XPExplosiaFxTagTranslatorUtil.h"

#include "c4d_basecontainer.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"

bool XPExplosiaFxTagTranslatorUtil::IsParameterShown(const C4DOxParam* param) const {
  if (param && param->hostId == kExplosiaFixedStepSizeId) return false;
  return TagTranslatorUtil::IsParameterShown(param);
}

// The grids write these before the geometry base exports the tag's parameters: exported from
// the tag too, its stored values replaced the simulation's size, bounds and timing.
bool XPExplosiaFxTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  static const Int32 kFromGrids[] = {
      ParamIdHash("volume_voxel_field.num_voxels"), ParamIdHash("volume_voxel_field.step_size"),
      ParamIdHash("volume_voxel_field.bbox_min"),   ParamIdHash("volume_voxel_field.bbox_max"),
      ParamIdHash("volume_voxel_field.motion_blur"), ParamIdHash("volume_voxel_field.velocity_scale"),
      ParamIdHash("volume_voxel_field.fps"),
  };
  if (!param) return false;
  for (Int32 id : kFromGrids)
    if (param->hostId == id) return false;
  return TagTranslatorUtil::IsParameterExported(param);
}

void XPExplosiaFxTagTranslatorUtil::SetTagDefaults(BaseContainer* container) { SetExplosiaDefaults(container); }

void XPExplosiaFxTagTranslatorUtil::SetExplosiaDefaults(BaseContainer* container) {
  if (!container) return;
  for (const char* name : {"xpexplosiafx.enabled", "xpexplosiafx.auto_channel_export", "xpexplosiafx.export_smoke",
                           "xpexplosiafx.export_fire", "xpexplosiafx.export_temperature", "xpexplosiafx.export_velocity",
                           "xpexplosiafx.export_uv", "xpexplosiafx.export_color", "xpexplosiafx.auto_step_size",
                           "xpexplosiafx.enable_motion_blur"})
    container->SetBool(ParamIdHash(name), true);
  container->SetFloat(kExplosiaFixedStepSizeId, 10.0);
  container->SetFloat(ParamIdHash("xpexplosiafx.velocity_scale"), 1.0);
}

XPExplosiaFxTagTranslatorUtil* GetXPExplosiaFxTagTranslatorUtil() {
  static XPExplosiaFxTagTranslatorUtil util;
  return &util;
}
