// Spline and line objects: segments from the segment tag and a linear evaluation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"

namespace {
const VariableTag* SegmentTag(const SplineObject* spline) {
  return static_cast<const VariableTag*>(spline->GetTag(Tsegment));
}
}  // namespace

// 0 means there is no segment table; GetSplinePoint then treats all the points as one segment.
Int32 SplineObject::GetSegmentCount() const {
  const VariableTag* tag = SegmentTag(this);
  return tag ? tag->GetDataCount() : 0;
}

const Segment* SplineObject::GetSegmentR() const {
  const VariableTag* tag = SegmentTag(this);
  return tag && tag->GetDataCount() > 0 ? static_cast<const Segment*>(tag->GetLowlevelDataAddressR()) : nullptr;
}

Bool SplineObject::SetSegments(const std::vector<Segment>& segments) {
  KillTag(Tsegment);
  if (segments.empty()) return true;
  VariableTag* tag = VariableTag::Alloc(Tsegment, static_cast<Int32>(segments.size()));
  if (!tag) return false;
  // The segments are copied as raw bytes, so Segment has to stay plain data.
  std::memcpy(tag->GetLowlevelDataAddressW(), segments.data(), segments.size() * sizeof(Segment));
  InsertTag(tag);
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

Int32 SplineObject::GetInterpolationType() const { return _data.GetInt32(SPLINEOBJECT_TYPE, SPLINEOBJECT_TYPE_LINEAR); }

Bool SplineObject::IsClosed() const { return _data.GetBool(SPLINEOBJECT_CLOSED, false); }

Vector SplineObject::GetSplinePoint(Float t, Int32 segment) const {
  // The segment's first point and size.
  Int32 first = 0, count = GetPointCount();
  Bool closed = IsClosed();
  if (const Segment* segments = GetSegmentR()) {
    if (segment < 0 || segment >= GetSegmentCount()) return Vector();
    first = 0;
    // Segments lie one after another in the point array: with counts 4, 3 and 5, segment 2 starts
    // at point 7.
    for (Int32 i = 0; i < segment; ++i) first += segments[i].cnt;
    count = segments[segment].cnt;
    closed = closed || segments[segment].closed;
  } else if (segment != 0) {
    return Vector();
  }
  // Catches an empty segment and a table that counts more points than the object has, before any
  // point is read.
  if (count <= 0 || first + count > GetPointCount()) return Vector();
  const Vector* points = GetPointR() + first;
  if (count == 1) return points[0];
  // A closed segment has one more span, from its last point back to its first.
  const Int32 spans = closed ? count : count - 1;
  const Float at = std::clamp(t, 0.0, 1.0) * spans;
  // At t = 1 the floor would name a span past the end; the last span is used instead, with f = 1.
  // For 5 open points, t = 0.625 gives at = 2.5: span 2, f = 0.5.
  const Int32 span = std::min<Int32>(static_cast<Int32>(std::floor(at)), spans - 1);
  const Float f = at - span;
  const Vector& a = points[span];
  const Vector& b = points[(span + 1) % count];
  return a + (b - a) * f;
}
