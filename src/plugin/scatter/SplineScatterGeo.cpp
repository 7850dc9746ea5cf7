/*
 * Scatters points along a spline, on its points, edges, segments or whole length. Init reads the
 * spline, gives each point its curve parameter within its segment, builds edges between
 * neighbouring points, applies the selection and, in surface mode, measures the edges. The
 * sampling methods then turn an element index into a curve parameter and position. GetUV,
 * GetNormal and GetAttributeWeights work from that stored parameter, so they must run after
 * sampling. What an element index refers to depends on the scatter mode, which therefore has to be
 * the same in Init and in the later calls.
 */
#include "plugin/scatter/SplineScatterGeo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"

namespace {

constexpr Int32 kPointSelection = 5674;

Vector Normalized(const Vector& v) {
  const Float length = v.GetLength();
  return length > 0.0 ? v * (1.0 / length) : Vector();
}

}  // namespace

SplineScatterGeo::~SplineScatterGeo() { SplineScatterGeo::Clear(); }

String SplineScatterGeo::GetName() const { return _spline ? _spline->GetName() : String(); }

void SplineScatterGeo::Clear() {
  // The owned object is noted before the base class clears its state and freed after it. Resetting
  // the flag keeps a second Clear from freeing it again.
  BaseObject* owned = _ownsObject ? _object : nullptr;
  ScatterGeo::Clear();
  if (owned) BaseObject::Free(owned);
  _ownsObject = false;
  _spline = nullptr;
  _closed = false;
  _segmentCount = 0;
  _segments = nullptr;
  _ownSegments.clear();
  _selectedSegments.clear();
  _segmentStarts.clear();
  _pointParams.clear();
}

void SplineScatterGeo::Init(BaseObject* object, Bool owns, ScatterMode mode, const String& selection) {
  Clear();
  if (!object) return;
  ScatterGeo::Init(object, owns, mode, selection);
  if (!object->IsInstanceOf(Ospline)) {
    LogWarning("Invalid scatter surface object type. Expected spline, got %s", object->GetTypeName().GetUtf8().c_str());
    return;
  }
  _spline = static_cast<SplineObject*>(object);
  _pointCount = _spline->GetPointCount();
  _points = _spline->GetPointR();
  _segmentCount = _spline->GetSegmentCount();
  _segments = _spline->GetSegmentR();
  _closed = object->GetDataInstance()->GetBool(SPLINEOBJECT_CLOSED);
  // A spline without segment data is treated as one segment holding all its points. _segments then
  // points into _ownSegments, which must not grow afterwards, and CurvePoint tells this case by
  // that vector not being empty.
  if (_segmentCount == 0 && !_segments && _pointCount > 0) {
    _ownSegments.push_back(Segment{_pointCount, _closed});
    _segments = _ownSegments.data();
    _segmentCount = 1;
  }
  // Segments that claim more points than the spline has would be read past its points.
  Int32 start = 0;
  for (Int32 s = 0; s < _segmentCount; ++s) {
    const Int32 size = _segments[s].cnt;
    // The sum is made in 64 bits so that a huge count cannot wrap round and pass. With 10 points
    // and segments of 6 and 5, the second would end at 11 and is rejected.
    if (size < 0 || start + static_cast<Int64>(size) > _pointCount) {
      LogWarning("Invalid scatter surface object %s: segment %d needs points up to %d of %d",
                 object->GetName().GetUtf8().c_str(), s, start + size, _pointCount);
      // One bad segment empties the whole geometry, not just itself; no edges or parameters have
      // been built yet.
      _segmentCount = 0;
      _segments = nullptr;
      _segmentStarts.clear();
      _pointCount = 0;
      _points = nullptr;
      return;
    }
    _segmentStarts.push_back(start);
    start += size;
  }
  Int32 largest = 0;
  for (Int32 s = 0; s < _segmentCount; ++s) largest = std::max(largest, _segments[s].cnt);
  // A tenth of the parameter spacing in the segment with most points: 5 points give 0.02.
  // GetNormal uses it for all segments.
  _tangentStep = largest > 0 ? 0.1 * (1.0 / largest) : 0.0;

  _pointParams.assign(static_cast<size_t>(_pointCount), SplinePointParam());
  for (Int32 s = 0; s < _segmentCount; ++s) {
    const Int32 size = _segments[s].cnt;
    const Int32 first = _segmentStarts[static_cast<size_t>(s)];
    for (Int32 k = 0; k < size; ++k) {
      // A closed segment leaves room for the way back to its start: 4 points get 0, 0.25, 0.5 and
      // 0.75, but 0, 1/3, 2/3 and 1 when open. A single point gets 0, as the open formula would
      // divide by zero.
      const Float t = size == 1 ? 0.0 : _closed ? Float(k) / size : Float(k) / (size - 1);
      _pointParams[static_cast<size_t>(first + k)] = {s, t};
    }
  }
  if (mode == kScatterEdges || mode == kScatterSurface)
    for (Int32 s = 0; s < _segmentCount; ++s) {
      const Int32 size = _segments[s].cnt;
      const Int32 first = _segmentStarts[static_cast<size_t>(s)];
      if (size < 2) continue;
      for (Int32 k = 0; k + 1 < size; ++k) _edges.push_back({first + k, first + k + 1, s, s, 0.0});
      // The closing edge ends at the segment's first point, which is how EdgeRange recognises it.
      if (_closed) _edges.push_back({first + size - 1, first, s, s, 0.0});
    }
  // Needs the edges and point parameters built above, since it looks up both.
  ApplySelection(selection, mode);
  if (mode == kScatterSurface) ComputeTotal();
}

void SplineScatterGeo::ApplySelection(const String& name, ScatterMode mode) {
  FindSelectionTag(name);
  _selectedVertices.clear();
  _selectedEdges.clear();
  _selectedSegments.clear();
  // Set before the tag's type is checked: a tag of another kind leaves the lists empty, and
  // GetElementCount then returns 0 rather than all segments.
  _useSelection = _selectionTag != nullptr;
  // Only point selections select anything on a spline.
  if (!_selectionTag || _selectionTag->GetType() != kPointSelection) return;
  // Sets drop duplicates and hand the indices on in ascending order.
  std::set<Int32> V, E, S;
  const BaseSelect* select = static_cast<SelectionTag*>(_selectionTag)->GetBaseSelect();
  for (Int32 s = 0; s < select->GetSegments(); ++s) {
    Int32 first = 0, last = -1;
    if (!select->GetRange(s, std::numeric_limits<Int32>::max(), &first, &last)) continue;
    // Indices past the points select nothing.
    for (Int32 i = std::max(first, 0); i <= last && i < _pointCount; ++i) V.insert(i);
  }
  // An edge needs both ends selected: points 1 to 3 of an open segment select the edges 1-2 and
  // 2-3.
  if (mode == kScatterEdges || mode == kScatterSurface)
    for (size_t e = 0; e < _edges.size(); ++e)
      if (V.count(_edges[e].start) && V.count(_edges[e].end)) E.insert(static_cast<Int32>(e));
  // A single selected point is enough to select its whole segment.
  if (mode == kScatterPolygons)
    for (Int32 i : V) S.insert(_pointParams[static_cast<size_t>(i)].segment);
  _selectedVertices.assign(V.begin(), V.end());
  _selectedEdges.assign(E.begin(), E.end());
  _selectedSegments.assign(S.begin(), S.end());
}

Int32 SplineScatterGeo::SegmentSize(Int32 segment) const {
  // Zero for an index out of range, which GetNormal and GetAttributeWeights treat like an empty
  // segment.
  return segment >= 0 && segment < _segmentCount ? _segments[segment].cnt : 0;
}

Vector SplineScatterGeo::CurvePoint(Float64 t, Int32 segment) const {
  // The spline's own segments are evaluated as the host has them; one made here stands for
  // the whole point list, which is the host's segment 0.
  return _spline ? _spline->GetSplinePoint(t, _ownSegments.empty() ? segment : 0) : Vector();
}

void SplineScatterGeo::EdgeRange(const ScatterEdge& edge, Float64& tA, Float64& tB) const {
  tA = _pointParams[static_cast<size_t>(edge.start)].t;
  const Int32 first = _segmentStarts[static_cast<size_t>(edge.firstElement)];
  // The first point's own parameter is 0, which would send the closing edge backwards over the
  // whole segment. With 4 points it runs from 0.75 to 1 instead.
  tB = edge.end == first ? 1.0 : _pointParams[static_cast<size_t>(edge.end)].t;
}

Float64 SplineScatterGeo::EdgeLength(const ScatterEdge& edge) const {
  Float64 tA, tB;
  EdgeRange(edge, tA, tB);
  // The length is approximated by four chords through three curve points in between. An edge from
  // 0.25 to 0.5 is evaluated at 0.3125, 0.375 and 0.4375.
  const Float64 step = (tB - tA) * 0.25;
  Vector previous = _points[edge.start];
  Float64 length = 0.0;
  for (Int32 i = 1; i <= 3; ++i) {
    const Vector p = CurvePoint(tA + i * step, edge.firstElement);
    length += PointDistance(previous, p);
    previous = p;
  }
  return length + PointDistance(previous, _points[edge.end]);
}

void SplineScatterGeo::ComputeTotal() {
  const Int32 count = GetEdgeSampleCount();
  for (Int32 i = 0; i < count; ++i) {
    ScatterEdge& edge = _edges[static_cast<size_t>(GetEdgeElement(i))];
    edge.length = EdgeLength(edge);
    // Adds to _total without resetting it, so calling this again on its own would count the edges
    // twice.
    _total += edge.length;
  }
}

Int32 SplineScatterGeo::GetElementCount() const {
  return _useSelection ? static_cast<Int32>(_selectedSegments.size()) : _segmentCount;
}

Int32 SplineScatterGeo::GetElementIndex(Int32 i) const { return _useSelection ? _selectedSegments[static_cast<size_t>(i)] : i; }

Int32 SplineScatterGeo::GetTableCount() const { return GetEdgeSampleCount(); }

Int32 SplineScatterGeo::GetTableElement(Int32 j) const { return GetEdgeElement(j); }

// Weighting by length gives long edges proportionally more samples. Lengths are measured in
// surface mode only and are 0 otherwise.
Float64 SplineScatterGeo::GetTableWeight(Int32 j) const { return _edges[static_cast<size_t>(GetTableElement(j))].length; }

Int32 SplineScatterGeo::GetSampleSegment(const ScatterSample& sample, ScatterMode mode) const {
  // The element index names a point, an edge or a segment, depending on the mode.
  switch (mode) {
    case kScatterVertices: return _pointParams[static_cast<size_t>(sample.elementIndex)].segment;
    case kScatterEdges:
    case kScatterSurface: return _edges[static_cast<size_t>(sample.elementIndex)].firstElement;
    case kScatterPolygons: return sample.elementIndex;
    default: return 0;
  }
}

void SplineScatterGeo::SampleVertex(ScatterSampleSettings& settings, ScatterSample& sample) {
  ScatterGeo::SampleVertex(settings, sample);
  // GetUV and GetNormal read the parameter, so it has to be set for vertices too.
  sample.parameter = _pointParams[static_cast<size_t>(sample.elementIndex)].t;
}

void SplineScatterGeo::PlaceOnEdge(ScatterSample& sample, const ScatterEdge& edge, Float64 t) const {
  sample.parameter = t;
  sample.localPosition = CurvePoint(t, edge.firstElement);
  Place(sample);
}

Bool SplineScatterGeo::SampleEdge(ScatterSampleSettings& settings, ScatterSample& sample) {
  const ScatterEdge& edge = _edges[static_cast<size_t>(sample.elementIndex)];
  Float64 tA, tB;
  EdgeRange(edge, tA, tB);
  const Float r = settings.random.Get01();  // drawn also when centred, so sequences stay aligned
  // The step gives a fraction of the edge, which is then mapped to its parameters. Start 0.5 and
  // size 0.25, centred, give 0.625, which is 0.40625 on an edge from 0.25 to 0.5.
  const Float t = (settings.stepStart + settings.stepSize * (settings.centred ? 0.5 : r)) * (tB - tA) + tA;
  PlaceOnEdge(sample, edge, t);
  return true;
}

Bool SplineScatterGeo::SampleCentre(ScatterSampleSettings&, ScatterSample& sample) {
  // The middle of the segment's parameter range, which need not be the middle of its length.
  sample.parameter = 0.5;
  sample.localPosition = CurvePoint(0.5, sample.elementIndex);
  Place(sample);
  return true;
}

Bool SplineScatterGeo::SampleSurface(ScatterSampleSettings& settings, ScatterSample& sample) {
  const ScatterEdge& edge = _edges[static_cast<size_t>(sample.elementIndex)];
  Float64 tA, tB;
  EdgeRange(edge, tA, tB);
  // Uniform in the parameter, not in length, within the edge.
  PlaceOnEdge(sample, edge, settings.random.Get01() * (tB - tA) + tA);
  return true;
}

void SplineScatterGeo::GetUV(ScatterSample& sample, ScatterMode) { sample.u = sample.v = sample.parameter; }

void SplineScatterGeo::GetNormal(ScatterSample& sample, ScatterMode mode) {
  // The fallback when no plane can be found: a segment of at most one point, or one that is
  // straight throughout.
  sample.normal = Vector(0.0, 1.0, 0.0);
  const Int32 s = GetSampleSegment(sample, mode);
  const Int32 n = SegmentSize(s);
  if (n <= 1) return;
  const Float t = sample.parameter, e = _tangentStep;
  const Vector S = sample.localPosition;
  Vector A, B;
  // Both neighbours must stay within 0 to 1. With e = 0.02, t = 0 looks ahead to 0.02 and 0.04, t
  // = 0.99 looks back to 0.97 and 0.95, and t = 0.5 uses 0.48 and 0.52.
  if (t < e) {
    A = CurvePoint(t + e, s);
    B = CurvePoint(t + 2.0 * e, s);
  } else {
    A = CurvePoint(t - e, s);
    B = t > 1.0 - e ? CurvePoint(t - 2.0 * e, s) : CurvePoint(t + e, s);
  }
  // Perpendicular to the plane through the sample and its two neighbours; zero when the three lie
  // on a line.
  Vector normal = Cross(A - S, B - S);
  if (IsNearZeroVector(normal)) {
    // A straight piece: try the segment's control points, upwards from the sample, then down.
    const Vector* points = _points + _segmentStarts[static_cast<size_t>(s)];
    // With 5 points and t = 0.5 this is 2, so points 2, 3 and 4 are tried, then 1 and 0.
    const Int32 k0 = static_cast<Int32>(std::floor(n * t));
    bool found = false;
    for (Int32 k = std::max(k0, 0); !found && k < n; ++k) {
      normal = Cross(A - S, points[k] - S);
      found = !IsNearZeroVector(normal);
    }
    // From the last point at most: at t = 1 the point k0 lies past the segment's points.
    for (Int32 k = std::min(k0, n) - 1; !found && k >= 0; --k) {
      normal = Cross(A - S, points[k] - S);
      found = !IsNearZeroVector(normal);
    }
    if (!found) return;
  }
  sample.normal = Normalized(normal);
}

void SplineScatterGeo::GetAttributeWeights(ScatterSample& sample, const std::vector<const BaseList2D*>& sources,
                                           ScatterMode mode) {
  if (sources.empty()) return;
  Int32 a = -1, b = -1;
  Float64 w0 = 0.0, w1 = 0.0;
  switch (mode) {
    case kScatterVertices:
      a = sample.elementIndex;
      w0 = sample.weights[0];
      w1 = sample.weights[1];
      break;
    case kScatterEdges:
    case kScatterSurface: {
      const ScatterEdge& edge = _edges[static_cast<size_t>(sample.elementIndex)];
      Float64 tA, tB;
      EdgeRange(edge, tA, tB);
      // An edge of no length (two equal parameters) would weigh by 0 / 0, NaN.
      const Float64 d = tB != tA ? (sample.parameter - tA) / (tB - tA) : 0.0;
      a = edge.start;
      b = edge.end;
      w0 = 1.0 - d;
      w1 = d;
      break;
    }
    case kScatterPolygons: {
      const Int32 s = sample.elementIndex;
      const Int32 n = SegmentSize(s);
      if (n == 0) break;
      const Int32 start = _segmentStarts[static_cast<size_t>(s)];
      if (n == 1) {
        // All weight goes to the only point, as there is no second one to blend with.
        a = b = start;
        w0 = 1.0;
        break;
      }
      const Float64 t = sample.parameter;
      Int32 lower, upper;
      Float64 tUp;
      // The bracket is clamped to the segment: t = 1 would name the point after its last.
      if (_closed) {
        const Int32 h = std::clamp(static_cast<Int32>(std::floor(n * t)), 0, n - 1);
        lower = start + h;
        // Past the last point the bracket wraps to the first, taken at parameter 1. With 4 points
        // and t = 0.9 it spans 0.75 to 1, and the weights are 0.4 for the last point and 0.6 for
        // the first.
        upper = h == n - 1 ? start : start + h + 1;
        tUp = h == n - 1 ? 1.0 : _pointParams[static_cast<size_t>(upper)].t;
      } else {
        lower = start + std::clamp(static_cast<Int32>(std::floor((n - 1) * t)), 0, n - 1);
        // At t = 1 the lower point would be the last one, with none after it. Stepping back gives
        // the final span, where the last point gets the full weight.
        if (lower == start + n - 1) --lower;
        upper = lower + 1;
        tUp = _pointParams[static_cast<size_t>(upper)].t;
      }
      const Float64 tLow = _pointParams[static_cast<size_t>(lower)].t;
      a = lower;
      b = upper;
      if (tUp == tLow) {
        w0 = 1.0;
      } else {
        w0 = (tUp - t) / (tUp - tLow);
        w1 = 1.0 - w0;
      }
      break;
    }
    default: break;
  }
  InterpolateVertexWeights(sources, sample.attributeValues, a, b, -1, w0, w1, 0.0);
}
