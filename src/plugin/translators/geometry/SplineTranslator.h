// Host splines (5101) → "curves": linear splines (and splines of two points that are not
// Bézier) in point mode with basis 3; every other interpolation sampled with basis 2 and a
// repeated first and last sample.
#pragma once
#include "plugin/translators/geometry/AbstractSplineTranslator.h"

class SplineTranslator : public AbstractSplineTranslator {
public:
  SplineTranslator(BaseList2D* element, RenderContext* context);
  void Export(Int32 step) override;
  bool IsSampled() override;
  bool IsClosed() override;
  Int32 GetCurveBasis() override;
  bool NeedsEndPoints() override;
  const Segment* GetSegments(Int32& count) override;
  void ExportSampledCurves(Int32 step) override;

  // The interpolation in effect: the stored one for more than two points or Bézier, else
  // linear.
  Int32 GetEffectiveInterpolation();
};
