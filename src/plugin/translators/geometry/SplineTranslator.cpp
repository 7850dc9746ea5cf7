/*
 * Turns a host spline into renderer curves by answering what the abstract spline base asks:
 * whether to sample, which basis to use, whether the curve is closed and where its segments lie.
 * Sampling, basis and end points all follow the effective interpolation, so they change together.
 * Export adds only timing around the base's export, while ExportSampledCurves writes the sampled
 * segments.
 */
#include "plugin/translators/geometry/SplineTranslator.h"
#include "plugin/util/ids/RendererIds.h"

#include "c4d_hosttypes.h"

SplineTranslator::SplineTranslator(BaseList2D* element, RenderContext* context)
    : AbstractSplineTranslator("SplineTranslator", element, context) {}

Int32 SplineTranslator::GetEffectiveInterpolation() {
  SplineObject* spline = GetSplineObject();
  if (!spline) return SPLINEOBJECT_TYPE_LINEAR;
  const Int32 stored = spline->GetInterpolationType();
  // The condition groups as (more than two points or Bézier): a B-spline of two points becomes
  // linear, a Bézier of two points stays Bézier.
  return spline->GetPointCount() > 2 || stored == SPLINEOBJECT_TYPE_BEZIER ? stored : SPLINEOBJECT_TYPE_LINEAR;
}

bool SplineTranslator::IsSampled() {
  return !GetSplineObject() || GetEffectiveInterpolation() != SPLINEOBJECT_TYPE_LINEAR;
}

bool SplineTranslator::IsClosed() {
  SplineObject* spline = GetSplineObject();
  return spline && spline->IsClosed();
}

Int32 SplineTranslator::GetCurveBasis() {
  switch (GetEffectiveInterpolation()) {
    case SPLINEOBJECT_TYPE_LINEAR: return 3;
    case SPLINEOBJECT_TYPE_BSPLINE: return 1;
    case SPLINEOBJECT_TYPE_BEZIER: return 0;
    default: return 2;
  }
}

bool SplineTranslator::NeedsEndPoints() { return GetEffectiveInterpolation() != SPLINEOBJECT_TYPE_LINEAR; }

const Segment* SplineTranslator::GetSegments(Int32& count) {
  SplineObject* spline = GetSplineObject();
  count = spline ? spline->GetSegmentCount() : 0;
  return spline ? spline->GetSegmentR() : nullptr;
}

void SplineTranslator::ExportSampledCurves(Int32 step) {
  if (!GetSplineObject()) return;
  CurveSegmentContext segment;
  if (!BeginSegments(segment, step)) return;
  const Int32 samples = GetSamplesPerSegment();
  Int32 written = 0;
  for (const SegmentSpan& span : Spans()) {
    // Skipped before the counter moves, so segmentIndex has no gaps: point counts 4, 1, 3 give
    // indices 0 and 1, while hostSegment keeps the span's own host index.
    if (span.count < 2) continue;
    segment.segmentIndex = written++;
    segment.hostSegment = span.hostIndex;
    segment.firstPoint = span.first;
    segment.pointCount = span.count;
    segment.closed = span.closed;
    segment.multiplier = NextMultiplier();
    if (step != 0) segment.radiusIndex = segment.radiusCapacity;
    ExportSampledSegment(segment, samples);
  }
  EndSegments();
  // Fixed at 2 whatever GetCurveBasis returns, because the points written are samples and not the
  // host's control points.
  if (step == 0) OxNodeSetInt(GetNode(), OtString(ParamNames::kBasis), 2);
}

void SplineTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  AbstractSplineTranslator::Export(step);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void SplineTranslator::Export(int)", GetNode());
}
