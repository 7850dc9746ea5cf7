// The object tag's parameters of X-Particles ExplosiaFX objects ("xpexplosiafx"): which
// channels are exported, the step size and motion settings. A new tag gets the defaults of
// SetExplosiaDefaults, so a freshly tagged object renders.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/RendererIds.h"

// The step size in host units used when the automatic step is off (not shown in the tag).
inline constexpr Int32 kExplosiaFixedStepSizeId = ParamIds::kVolumeVoxelFieldStepSize;

class XPExplosiaFxTagTranslatorUtil : public TagTranslatorUtil {
public:
  bool IsParameterShown(const C4DOxParam* param) const override;
  // Never the node's values that the grids give (voxel count, bounds, step, motion, fps):
  // the tag's export after the grids must not overwrite them.
  bool IsParameterExported(const C4DOxParam* param) const override;
  void SetTagDefaults(BaseContainer* container) override;
  // Every switch on, the fixed step 10 and the velocity scale 1.
  void SetExplosiaDefaults(BaseContainer* container);
};

// The process-wide instance, made on first request.
XPExplosiaFxTagTranslatorUtil* GetXPExplosiaFxTagTranslatorUtil();
