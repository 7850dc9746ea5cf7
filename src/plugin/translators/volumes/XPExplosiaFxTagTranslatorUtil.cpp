/*
 * Controls which tag parameters of an ExplosiaFX object are shown and exported, and fills a new
 * tag with defaults. Values that the grid export writes are held back from the tag's export, and
 * the fixed step size is also hidden. The translator still reads that step from the tag when the
 * automatic step is off.
 */
#include "plugin/translators/volumes/XPExplosiaFxTagTranslatorUtil.h"

#include "c4d_basecontainer.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/util/ids/RendererIds.h"

bool XPExplosiaFxTagTranslatorUtil::IsParameterShown(const C4DOxParam* param) const {
  if (param && param->hostId == kExplosiaFixedStepSizeId) return false;
  return TagTranslatorUtil::IsParameterShown(param);
}

// The grids write these before the geometry base exports the tag's parameters: exported from
// the tag too, its stored values replaced the simulation's size, bounds and timing.
bool XPExplosiaFxTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  static constexpr Int32 kFromGrids[] = {
      ParamIds::kVolumeVoxelFieldNumVoxels,  ParamIds::kVolumeVoxelFieldStepSize,
      ParamIds::kVolumeVoxelFieldBboxMin,    ParamIds::kVolumeVoxelFieldBboxMax,
      ParamIds::kVolumeVoxelFieldMotionBlur, ParamIds::kVolumeVoxelFieldVelocityScale,
      ParamIds::kVolumeVoxelFieldFps,
  };
  // A null parameter is refused here, whereas IsParameterShown passes it on to the base.
  if (!param) return false;
  for (Int32 id : kFromGrids)
    if (param->hostId == id) return false;
  return TagTranslatorUtil::IsParameterExported(param);
}

void XPExplosiaFxTagTranslatorUtil::SetTagDefaults(BaseContainer* container) { SetExplosiaDefaults(container); }

void XPExplosiaFxTagTranslatorUtil::SetExplosiaDefaults(BaseContainer* container) {
  if (!container) return;
  // The translator reads these switches with false as the fallback, so a tag without stored values
  // would turn the object off and export no channel.
  for (Int32 id : {ParamIds::kXpexplosiafxEnabled, ParamIds::kXpexplosiafxAutoChannelExport,
                   ParamIds::kXpexplosiafxExportSmoke, ParamIds::kXpexplosiafxExportFire,
                   ParamIds::kXpexplosiafxExportTemperature, ParamIds::kXpexplosiafxExportVelocity,
                   ParamIds::kXpexplosiafxExportUv, ParamIds::kXpexplosiafxExportColor,
                   ParamIds::kXpexplosiafxAutoStepSize, ParamIds::kXpexplosiafxEnableMotionBlur})
    container->SetBool(id, true);
  // The step is not shown in the tag, so this default is what a new tag holds once the automatic
  // step is switched off.
  container->SetFloat(kExplosiaFixedStepSizeId, 10.0);
  container->SetFloat(ParamIds::kXpexplosiafxVelocityScale, 1.0);
}

XPExplosiaFxTagTranslatorUtil* GetXPExplosiaFxTagTranslatorUtil() {
  static XPExplosiaFxTagTranslatorUtil util;
  return &util;
}
