// X-Particles trail object (1027501) → its cache's objects, one child translator each, as
// for any generator. Dirty state and motion keys: the generator base's. Spline intermediate
// points of the trail are not rendered (one warning per export).
#pragma once
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class XPTrailTranslator : public ObjectGeneratorTranslator {
public:
  XPTrailTranslator(BaseList2D* element, RenderContext* context);
  const char* GetNodeEntryName() override { return EntryNames::kCurves; }
  void PrepareMotionKeys(Int32 keyCount) override;
};
