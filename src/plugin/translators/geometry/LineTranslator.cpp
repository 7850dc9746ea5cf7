/*
 * Feeds the spline object's segments to the base class's curve export and times each export pass;
 * without a spline the segment count is 0 and the pointer null.
 */
#include "plugin/translators/geometry/LineTranslator.h"

LineTranslator::LineTranslator(BaseList2D* element, RenderContext* context)
    : AbstractSplineTranslator("LineTranslator", element, context) {}

const Segment* LineTranslator::GetSegments(Int32& count) {
  SplineObject* spline = GetSplineObject();
  count = spline ? spline->GetSegmentCount() : 0;
  return spline ? spline->GetSegmentR() : nullptr;
}

void LineTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  AbstractSplineTranslator::Export(step);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void LineTranslator::Export(int)", GetNode());
}
