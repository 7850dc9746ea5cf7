// Host line objects (5137, the output of spline generators) → "curves" in point mode: never
// sampled, never closed, no end points, basis 3. The base of curve translators that add
// per-point channels of their own.
#pragma once
#include "plugin/translators/geometry/AbstractSplineTranslator.h"

class LineTranslator : public AbstractSplineTranslator {
public:
  LineTranslator(BaseList2D* element, RenderContext* context);
  void Export(Int32 step) override;
  bool IsSampled() override { return false; }
  bool IsClosed() override { return false; }
  Int32 GetCurveBasis() override { return 3; }
  bool NeedsEndPoints() override { return false; }
  const Segment* GetSegments(Int32& count) override;
  void ExportSampledCurves(Int32 step) override { (void)step; }
};
