/*
 * Writes the starting values into a tag's container, ignoring a null one, and hands out one shared
 * static instance, which callers must not delete.
 */
#include "plugin/translators/volumes/TFDTagTranslatorUtil.h"

#include "c4d_basecontainer.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/RendererIds.h"

void TFDTagTranslatorUtil::SetTagDefaults(BaseContainer* container) {
  if (!container) return;
  container->SetFloat(ParamIds::kVolumeTfdStepSize, 10.0);
  container->SetBool(kTFDTagMotionId, true);
  container->SetFloat(kTFDTagVelocityScaleId, 1.0);
}

TFDTagTranslatorUtil* GetTFDTagTranslatorUtil() {
  static TFDTagTranslatorUtil util;
  return &util;
}
