/*
 * Turns a host spline into the arrays of a curves node: points, radii, point counts per curve, ids
 * and user data. Spans() describes how the host points split into curves, and the counting, the
 * index map and the writers in this code all walk it, which keeps their arrays aligned.
 * PrepareMotionKeys must run first: it sizes and attaches the arrays that Export(step) then fills
 * in place, one motion key per call. Export fills the channels, then writes either the host points
 * themselves or evenly spaced samples, and adds ids and vertex maps at step 0. BeginSegments and
 * EndSegments bracket the writing, because the point and radius arrays are mapped only between
 * them.
 */
#include "plugin/translators/geometry/AbstractSplineTranslator.h"

#include <algorithm>
#include <cmath>

#include "c4d_basedocument.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// Counts samples rather than intervals: six samples divide a curve into five stretches. Used when
// there is no host tag to give a rate.
constexpr Int32 kDefaultSamples = 6;
constexpr Int32 kMaxInvalidValueWarnings = 5;

// Parameter names converted once and shared by every translator; Names() builds them on its first
// call instead of at load time.
struct CurveNames {
  OtString points{ParamNames::kPoints}, radius{ParamNames::kRadius}, numPoints{ParamNames::kNumPoints}, basis{ParamNames::kBasis}, curveId{ParamNames::kCurveId};
};
const CurveNames& Names() {
  static const CurveNames names;
  return names;
}

bool IsFinite(const OtVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Measured between host points, before unit scaling. That is enough here, since callers only use
// distances as fractions of a curve's total length.
Float PointDistance(const Vector& a, const Vector& b) {
  const Float d = (b - a).GetLength();
  // A distance to a non-finite point counts as none, so the other parameters stay usable.
  return std::isfinite(d) ? d : 0.0;
}

}  // namespace

AbstractSplineTranslator::AbstractSplineTranslator(const char* className, BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("AbstractSplineTranslator", element, context) {
  AddClassName(className);
}

AbstractSplineTranslator::~AbstractSplineTranslator() = default;

// ---- Host data ----

SplineObject* AbstractSplineTranslator::GetSplineObject() {
  // Looks for the points as deformed: first the object's own deform cache, then the deform cache
  // of its generated cache, else the object itself. The final cast yields null when the choice is
  // no spline, so callers have to test the result.
  BaseList2D* start = GetOverrideObject() ? GetOverrideObject() : GetElement();
  if (!start || !start->IsInstanceOf(Obase)) return nullptr;
  auto* object = static_cast<BaseObject*>(start);
  BaseObject* chosen = object;
  if (BaseObject* deformed = object->GetDeformCache(); deformed && deformed->IsInstanceOf(Opoint))
    chosen = deformed;
  else if (BaseObject* cache = object->GetCache(); cache && cache->GetDeformCache() &&
                                                   cache->GetDeformCache()->IsInstanceOf(Opoint))
    chosen = cache->GetDeformCache();
  return dynamic_cast<SplineObject*>(chosen);
}

Int32 AbstractSplineTranslator::GetSamplesPerSegment() {
  BaseTag* tag = GetHostObject(false);
  // The tag's rate counts intervals, hence the added one: a rate of 5 gives 6 samples, at 0, 0.2,
  // 0.4, 0.6, 0.8 and 1.
  const Int32 samples = tag ? tag->GetDataInstance()->GetInt32(ParamIds::kCurvesSampleRate) + 1 : kDefaultSamples;
  // Fewer than two samples cannot span a segment (and would divide by zero).
  return std::max<Int32>(samples, 2);
}

// Splits the host points into consecutive runs, one per host segment. Short segments are kept in
// the list, so each user has to skip spans of fewer than two points itself; skipping them
// differently in one place would shift that array against the others.
std::vector<AbstractSplineTranslator::SegmentSpan> AbstractSplineTranslator::Spans() {
  std::vector<SegmentSpan> spans;
  SplineObject* spline = GetSplineObject();
  if (!spline) return spans;
  Int32 count = 0;
  const Segment* segments = GetSegments(count);
  if (!segments || count <= 0) {
    // Without segment data the whole spline is one span, closed only if the object is.
    spans.push_back({0, spline->GetPointCount(), IsClosed(), 0});
    return spans;
  }
  Int32 first = 0;
  for (Int32 i = 0; i < count; ++i) {
    // A negative size counts as zero, so the running start index cannot move backwards. Segments
    // of 4, 1 and 3 points start at 0, 4 and 5.
    const Int32 size = std::max<Int32>(segments[i].cnt, 0);
    // Either flag closes the curve: a closed object closes all its segments, while an open one can
    // still hold single closed segments.
    spans.push_back({first, size, IsClosed() || segments[i].closed, i});
    first += size;
  }
  return spans;
}

Int32 AbstractSplineTranslator::CountCurves() {
  Int32 curves = 0;
  for (const SegmentSpan& span : Spans())
    if (span.count >= 2) ++curves;
  return curves;
}

// Must agree with what the writers emit. An open curve of 4 points gives 4 elements, or 6 with end
// points; a closed one gives 5 or 7, because its first point is repeated to close it. Sampled
// curves all have the same size, so no closing point is added.
Int32 AbstractSplineTranslator::CountPoints(bool withEndPoints) {
  const Int32 ends = withEndPoints ? 2 : 0;
  if (IsSampled()) return (GetSamplesPerSegment() + ends) * CountCurves();
  Int32 total = 0;
  for (const SegmentSpan& span : Spans())
    if (span.count >= 2) total += span.count + (span.closed ? 1 : 0) + ends;
  return total < 2 ? 0 : total;
}

// Gives the host point index behind each written point, for unsampled curves only, since samples
// lie between host points. It is empty until PrepareMotionKeys has set a non-zero radiusCount. A
// closed span of points 0 to 2 with end points maps to 0, 0, 1, 2, 0, 0.
std::vector<Int32> AbstractSplineTranslator::BuildPointIndexMap(bool withEndPoints) {
  std::vector<Int32> map;
  if (IsSampled() || radiusCount == 0) return map;
  for (const SegmentSpan& span : Spans()) {
    if (span.count < 2) continue;
    if (withEndPoints) map.push_back(span.first);
    for (Int32 i = 0; i < span.count; ++i) map.push_back(span.first + i);
    if (span.closed) map.push_back(span.first);
    // Repeats whatever came last: the first point on a closed curve, the last point on an open
    // one.
    if (withEndPoints) map.push_back(map.back());
  }
  return map;
}

// ---- Node ----

bool AbstractSplineTranslator::IsMotionBlurred() {
  // The tag can only narrow the base's answer: with a tag, blur needs its own option, which is off
  // by default; without a tag the base decides alone.
  if (!AbstractGeometryTranslator::IsMotionBlurred()) return false;
  BaseTag* tag = GetHostObject(false);
  return tag ? tag->GetDataInstance()->GetBool(OSTREL_TAG_LINE_MOTION_BLUR, false) : true;
}

OtNode* AbstractSplineTranslator::CreateNode() {
  BaseTag* tag = GetHostObject(false);
  // No node is made without a tag or with curve rendering switched off, so the other methods have
  // to cope with a null node.
  if (!tag || !tag->GetDataInstance()->GetBool(ParamIds::kCurvesRender, false)) return nullptr;
  return AbstractGeometryTranslator::CreateNode();
}

void AbstractSplineTranslator::EnsureNode() {
  if (GetUpdateFlags() & kGeometryRebuildMask) RecreateNode();
}

Matrix AbstractSplineTranslator::GetGlobalMatrix() {
  SplineObject* spline = GetSplineObject();
  // Takes the matrix of the object that GetSplineObject chose, so that it belongs to the same
  // object as the exported points.
  return spline ? spline->GetMg() : AbstractGeometryTranslator::GetGlobalMatrix();
}

// Writes one count per exported curve. Together the counts have to add up to the elements of the
// points array, so the end point and closing rules here mirror CountPoints.
void AbstractSplineTranslator::FillNumPoints() {
  OtArray* numPoints = OxNodeGetArray(GetNode(), Names().numPoints);
  if (!numPoints) return;
  const uint32_t capacity = OxArrayGetNumElements(numPoints);
  const bool sampled = IsSampled();
  const Int32 ends = NeedsEndPoints() ? 2 : 0;
  const Int32 samples = GetSamplesPerSegment();
  uint32_t written = 0;
  for (const SegmentSpan& span : Spans()) {
    // Skipped spans do not advance the write position, so entry n belongs to the nth exported
    // curve and not to the nth host segment.
    if (span.count < 2 || written >= capacity) continue;
    const Int32 count = sampled ? samples + ends : span.count + (span.closed ? 1 : 0) + ends;
    OxArraySetUInt(numPoints, written++, static_cast<uint32_t>(count));
  }
}

void AbstractSplineTranslator::PrepareMotionKeys(Int32 keyCount) {
  OtNode* node = GetNode();
  if (!node || !GetGeometryObject()) return;
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  // Limited to 1 to 255 because the key count is held in eight bits; a larger number would wrap
  // around.
  const uint8_t keys = static_cast<uint8_t>(std::clamp<Int32>(keyCount, 1, 255));
  // Points get several keys only when the shape itself deforms. With a single key, Export for
  // later steps starts beyond the array and its points are dropped by the bounds check in
  // WritePoint.
  const uint8_t pointKeys = HasDeformationMotion() ? keys : 1;
  const uint8_t channelKeys = HasTransformMotion() ? keys : 1;
  // Radii leave out the duplicated end points, so the two arrays can differ in length: one open
  // curve of 4 points with end points has 6 points and 4 radii.
  radiusCount = CountPoints(false);
  endPointCount = NeedsEndPoints() ? CountPoints(true) : 0;
  const Int32 pointCount = NeedsEndPoints() ? endPointCount : radiusCount;
  ClearChannels();
  CollectChannels();
  OxNodeSetArray(node, Names().points, CreateZeroedOxArray(static_cast<uint32_t>(pointCount), pointKeys, OX_TYPE_VECTOR));
  OxNodeSetArray(node, Names().radius, CreateZeroedOxArray(static_cast<uint32_t>(radiusCount), 1, OX_TYPE_FLOAT));
  for (auto& channel : channels) {
    if (channel->name.empty()) continue;
    // A radius channel gets no new array. The node's radius array is already set above, and the
    // lookup by name below has to come after that.
    if (channel->kind != CurveChannel::kRadiusChannelKind) {
      if (!channel->builtIn) OxNodeDeclare(node, channel->name, channel->declaration.c_str());
      OxNodeSetArray(node, channel->name,
                     CreateZeroedOxArray(static_cast<uint32_t>(radiusCount), channelKeys, channel->type));
    }
    channel->array = OxNodeGetArray(node, channel->name);
  }
  OxNodeSetArray(node, Names().numPoints, CreateZeroedOxArray(static_cast<uint32_t>(CountCurves()), 1, OX_TYPE_UINT));
  FillNumPoints();
}

// ---- Export ----

void AbstractSplineTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  if (!node || !GetSplineObject()) return;
  AbstractGeometryTranslator::Export(step);
  BaseTag* tag = GetHostObject(true);
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  if (tag) {
    BaseList2D* linked = tag->GetDataInstance()->GetLink(OSTREL_TAG_LINE_RADIUS_SHADER, doc, Xbase);
    // The shader may be sampled only between a successful InitRender and FreeRender. When the
    // initialisation fails the pointer is cleared, so ComputeRadius leaves the shader out and
    // FreeRender is not called for it.
    radiusShader = static_cast<BaseShader*>(linked);
    if (radiusShader) {
      InitRenderStruct irs;
      irs.doc = doc;
      if (radiusShader->InitRender(irs) != INITRENDERRESULT_OK) radiusShader = nullptr;
    }
  }
  // Has to come before the curves are written: with a radius channel, ComputeRadius takes the
  // value already in the radius array as its base.
  FillChannels(step);
  if (IsSampled())
    ExportSampledCurves(step);
  else
    ExportPoints(step);
  if (radiusShader) radiusShader->FreeRender();
  radiusShader = nullptr;
  // Ids and vertex maps do not change over the shutter, as their arrays have a single key, so the
  // first step writes them.
  if (step == 0) {
    if (tag && tag->GetDataInstance()->GetBool(ParamIds::kCurvesExportIds, false)) ExportCurveIds();
    ExportVertexMaps();
  }
  ClearChannels();
}

// Maps the arrays and places the write positions at the start of the step's key. On false nothing
// has been mapped; after true the caller must call EndSegments on every way out.
bool AbstractSplineTranslator::BeginSegments(CurveSegmentContext& segment, Int32 step) {
  OtNode* node = GetNode();
  _mappedPoints = OxNodeGetArray(node, Names().points);
  _mappedRadius = OxNodeGetArray(node, Names().radius);
  if (!_mappedPoints) return false;
  segment.spline = GetSplineObject();
  const uint32_t pointElements = OxArrayGetNumElements(_mappedPoints);
  segment.points = static_cast<OtVector*>(OxArrayMap(_mappedPoints));
  segment.pointCapacity = pointElements * OxArrayGetNumKeys(_mappedPoints);
  // Keys lie one after another in the array. With 24 points and two keys the capacity is 48, and
  // step 1 begins at index 24.
  segment.pointIndex = static_cast<uint32_t>(step) * pointElements;
  if (_mappedRadius) {
    const uint32_t radiusElements = OxArrayGetNumElements(_mappedRadius);
    segment.radius = static_cast<float*>(OxArrayMap(_mappedRadius));
    segment.radiusCapacity = radiusElements * OxArrayGetNumKeys(_mappedRadius);
    segment.radiusIndex = static_cast<uint32_t>(step) * radiusElements;
  }
  segment.constantRadius = std::none_of(channels.begin(), channels.end(), [](const auto& channel) {
    return channel->kind == CurveChannel::kRadiusChannelKind;
  });
  RenderContext* context = GetRenderContext();
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  BaseTag* tag = GetHostObject(true);
  const BaseContainer* settings = tag ? tag->GetDataInstance() : nullptr;
  // The setting is a width and the node wants a radius, hence the half: a width of 3 at unit scale
  // 1 gives 1.5.
  segment.radiusValue = (settings ? settings->GetFloat(ParamIds::kCurvesCurveWidth, 1.0) : 1.0) * unitScale * 0.5;
  segment.widthCurve =
      settings ? static_cast<const SplineData*>(settings->GetCustomDataType(ParamIds::kCurvesCurveWidthScale, CUSTOMDATATYPE_SPLINE))
               : nullptr;
  // Replaced on each call, so that a later step does not continue from the state an earlier one
  // left behind.
  _variation = RadiusVariation();
  _variation.ReadWidth(settings);
  _variationActive = _variation.IsActive();
  segment.endPoints = NeedsEndPoints();
  return true;
}

void AbstractSplineTranslator::EndSegments() {
  if (_mappedPoints) OxArrayUnmap(_mappedPoints);
  if (_mappedRadius) OxArrayUnmap(_mappedRadius);
  _mappedPoints = _mappedRadius = nullptr;
}

// Meant to be called once per curve: the result is stored in the segment and applied to all of
// that curve's radii.
Float AbstractSplineTranslator::NextMultiplier() { return _variationActive ? _variation.Apply(1.0) : 1.0; }

OtVector AbstractSplineTranslator::ConvertPoint(const Vector& point) {
  RenderContext* context = GetRenderContext();
  OtVector out;
  ConvertVectorToOx(point, out, true, context ? context->GetUnitScale() : 1.0);
  return out;
}

void AbstractSplineTranslator::WritePoint(CurveSegmentContext& segment, const OtVector& point) {
  // The position advances even when nothing is stored, so running over the end never writes
  // outside the array.
  if (segment.pointIndex < segment.pointCapacity) segment.points[segment.pointIndex] = point;
  ++segment.pointIndex;
}

// Computes the radius at position t along the curve, from 0 to 1, and leaves advancing radiusIndex
// to the caller. With a base of 1, a shader value of 0.5, a width curve value of 0.8 and a
// multiplier of 1 the result is 0.4.
void AbstractSplineTranslator::ComputeRadius(CurveSegmentContext& segment, Float t) {
  if (segment.radiusIndex >= segment.radiusCapacity || !segment.radius) return;
  // With a radius channel the base is read from the same element that is overwritten below, so an
  // element must be computed once per fill; a second pass would scale it again.
  Float r = segment.constantRadius ? segment.radiusValue : segment.radius[segment.radiusIndex];
  if (radiusShader) {
    ChannelData data;
    // The shader sees the curve as a vertical line: t runs along the second coordinate, and only
    // the first component of the sampled colour scales the radius.
    data.p = Vector(0.0, t, 0.0);
    BaseDocument* doc = radiusShader->GetDocument();
    data.t = doc ? doc->GetTime() : BaseTime();
    data.texflag = 1;
    r *= radiusShader->Sample(&data).x;
  }
  Float m = segment.multiplier;
  if (segment.widthCurve) m *= segment.widthCurve->GetPoint(t).y;
  segment.radius[segment.radiusIndex] = static_cast<float>(r * m);
}

void AbstractSplineTranslator::ExportPoints(Int32 step) {
  if (!GetSplineObject()) return;
  CurveSegmentContext segment;
  if (!BeginSegments(segment, step)) return;
  // Too few points for a curve. The arrays are already mapped here, so they must be released
  // before returning.
  if (OxArrayGetNumElements(_mappedPoints) < 2) {
    EndSegments();
    return;
  }
  // Restarted for each step, and shared by all curves of that step.
  invalidValueWarnings = 0;
  Int32 segmentCount = 0;
  const bool hasSegments = GetSegments(segmentCount) != nullptr && segmentCount > 0;
  Int32 written = 0;
  for (const SegmentSpan& span : Spans()) {
    if (span.count < 2) continue;
    // Two numberings are kept: segmentIndex counts exported curves, hostSegment is the host's own
    // index. For segments of 4, 1 and 3 points the last one is curve 1 but host segment 2.
    segment.segmentIndex = written++;
    segment.hostSegment = span.hostIndex;
    segment.firstPoint = span.first;
    segment.pointCount = span.count;
    segment.closed = span.closed;
    segment.multiplier = hasSegments ? NextMultiplier() : 1.0;
    // Radii are written at step 0 only.
    if (step != 0) segment.radiusIndex = segment.radiusCapacity;
    ExportSegment(segment);
  }
  EndSegments();
  if (step == 0) OxNodeSetInt(GetNode(), Names().basis, GetCurveBasis());
}

void AbstractSplineTranslator::ExportSegment(CurveSegmentContext& segment) {
  const Int32 n = segment.pointCount;
  const OtArray* numPoints = OxNodeGetArray(GetNode(), Names().numPoints);
  if (n <= 0 || !numPoints || static_cast<uint32_t>(segment.segmentIndex) >= OxArrayGetNumElements(numPoints)) return;
  SplineObject* spline = segment.spline;
  const Int32 k = segment.firstPoint;
  // The segment data may describe more points than the object holds; such a span is left out
  // rather than read past the host's array.
  if (!spline || k + n > spline->GetPointCount()) return;
  const Vector* host = spline->GetPointR();
  if (segment.endPoints) WritePoint(segment, ConvertPoint(host[k]));
  std::vector<Float> distances;
  Float total = 0.0;
  OtVector previous{0, 0, 0};
  bool ranFull = false;
  for (Int32 i = 0; i < n; ++i) {
    OtVector point = ConvertPoint(host[k + i]);
    if (!IsFinite(point)) {
      if (invalidValueWarnings < kMaxInvalidValueWarnings) {
        RendererLogWarning("%s: Invalid value (NaN / inf) in segment %d index %d",
                           GetGeometryObject() ? GetGeometryObject()->GetName().GetUtf8().c_str() : "",
                           segment.segmentIndex, i);
        ++invalidValueWarnings;
      }
      // The previous point has already been repaired, so a run of invalid points repeats the last
      // finite one. At the start of a curve there is none, and the next finite point is used
      // instead, or the origin if the whole curve is invalid.
      if (i > 0) {
        point = previous;
      } else {
        point = OtVector{0, 0, 0};
        for (Int32 j = 1; j < n; ++j) {
          const OtVector later = ConvertPoint(host[k + j]);
          if (IsFinite(later)) {
            point = later;
            break;
          }
        }
      }
    }
    if (segment.pointIndex >= segment.pointCapacity) ranFull = true;
    WritePoint(segment, point);
    previous = point;
    if (i > 0) {
      const Float d = PointDistance(host[k + i - 1], host[k + i]);
      distances.push_back(d);
      total += d;
    }
  }
  if (!(ranFull && segment.closed)) {
    if (segment.closed) WritePoint(segment, ConvertPoint(host[k]));
    if (segment.endPoints) WritePoint(segment, segment.closed ? ConvertPoint(host[k]) : previous);
  }
  // Leaves here for every step but the first, for which ExportPoints has put the index at the
  // capacity.
  if (segment.radiusIndex >= segment.radiusCapacity) return;
  Float along = 0.0;
  for (Int32 i = 0; i < n; ++i) {
    // Radii follow length, not point number: distances of 1 and 3 put the three points at t = 0,
    // 0.25 and 1.
    if (i > 0) along += distances[static_cast<size_t>(i - 1)];
    // A segment of coincident points has no length: every point sits at its start.
    const Float t = total > 0.0 ? along / total : 0.0;
    ComputeRadius(segment, t);
    ++segment.radiusIndex;
  }
  if (segment.closed && k < radiusCount) {
    ComputeRadius(segment, 0.0);
    ++segment.radiusIndex;
  }
}

// Writes points evenly spaced in the spline's parameter. The host is asked with its own segment
// index, because skipped short segments make the exported numbering differ.
void AbstractSplineTranslator::ExportSampledSegment(CurveSegmentContext& segment, Int32 samples) {
  SplineObject* spline = segment.spline;
  if (!spline || samples < 2) return;
  const Float dt = 1.0 / static_cast<Float>(samples - 1);
  const auto sample = [&](Float t) { return ConvertPoint(spline->GetSplinePoint(t, segment.hostSegment)); };
  if (segment.endPoints) WritePoint(segment, sample(0.0));
  for (Int32 i = 0; i < samples; ++i) {
    const Float t = i * dt;
    WritePoint(segment, sample(t));
    // Only the radius is held back when its array is full; the points of later motion keys still
    // have to be written.
    if (segment.radiusIndex < segment.radiusCapacity) {
      ComputeRadius(segment, t);
      ++segment.radiusIndex;
    }
  }
  if (segment.endPoints) WritePoint(segment, sample(1.0));
}

// Numbers the exported curves from 0 without gaps, one value per curve, so skipped host segments
// use up no id.
void AbstractSplineTranslator::ExportCurveIds() {
  OtNode* node = GetNode();
  if (!node) return;
  const uint32_t count = static_cast<uint32_t>(CountCurves());
  OxNodeDeclare(node, Names().curveId, "uniform UINT");
  OtArray* ids = CreateZeroedOxArray(count, 1, OX_TYPE_UINT);
  for (uint32_t i = 0; i < count; ++i) OxArraySetUInt(ids, i, i);
  OxNodeSetArray(node, Names().curveId, ids);
}

void AbstractSplineTranslator::ExportUserDataChannel(BaseTag* tag, const std::string& name) {
  OtNode* node = GetNode();
  const OtArray* points = node ? OxNodeGetArray(node, Names().points) : nullptr;
  SplineObject* spline = GetSplineObject();
  // Needs the points array that PrepareMotionKeys made, since the size of the channel is derived
  // from it.
  if (!tag || name.empty() || !points || !spline || OxArrayGetNumElements(points) < 2) return;
  // One value per host point: a weight of a vertex map, a colour of a vertex colour tag (a
  // tag of polygon-corner colours has no point values on a spline: they read as 0).
  const bool colours = tag->GetType() == Tvertexcolor;
  if (!colours && tag->GetType() != Tvertexmap) return;
  std::vector<OtRGBA> values;
  if (colours) {
    const auto* colourTag = static_cast<const VertexColorTag*>(tag);
    if (colourTag->IsPerPointColor()) {
      values.resize(static_cast<size_t>(std::max<Int32>(colourTag->GetDataCount(), 0)));
      for (size_t i = 0; i < values.size(); ++i) {
        const ColorA32 c = colourTag->GetPointColor(static_cast<Int32>(i));
        values[i] = OtRGBA{c.x, c.y, c.z, c.w};
      }
    }
  } else {
    const auto* map = static_cast<const VariableTag*>(tag);
    const auto* weights = static_cast<const Float32*>(map->GetLowlevelDataAddressR());
    // Without weight data the list stays empty, and the lookup below then gives 0 for every point.
    values.resize(weights ? static_cast<size_t>(std::max<Int32>(map->GetDataCount(), 0)) : 0);
    for (size_t i = 0; i < values.size(); ++i) values[i] = OtRGBA{weights[i], 0, 0, 0};
  }
  const auto value = [&](Int32 index) {
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : OtRGBA{0, 0, 0, 0};
  };

  const bool sampled = IsSampled();
  // Varying values follow the curves' spans: one per point, without the repeated first and
  // last sample of each sampled curve (as "radius").
  const uint32_t elements = OxArrayGetNumElements(points);
  // Three sampled curves of 6 samples with end points have 24 points; 6 of them are duplicates,
  // which leaves 18 values.
  const uint32_t ends = sampled && NeedsEndPoints() ? 2u * static_cast<uint32_t>(CountCurves()) : 0u;
  const uint32_t limit = elements > ends ? elements - ends : 0u;
  OtArray* out = CreateZeroedOxArray(limit, 1, colours ? OX_TYPE_RGBA : OX_TYPE_FLOAT);
  uint32_t at = 0;
  const auto put = [&](const OtRGBA& v) {
    if (at < limit) {
      if (colours)
        OxArraySetRGBA(out, at, v);
      else
        OxArraySetFlt(out, at, v.r);
    }
    ++at;
  };
  const bool endPoints = NeedsEndPoints();
  const Int32 samples = GetSamplesPerSegment();
  for (const SegmentSpan& span : Spans()) {
    if (span.count < 2) continue;
    const Int32 k = span.first;
    if (!sampled) {
      // In the order the points are written: the leading duplicate, the points, the closing
      // point, the trailing duplicate.
      if (endPoints) put(value(k));
      for (Int32 i = 0; i < span.count; ++i) put(value(k + i));
      if (span.closed) put(value(k));
      if (endPoints) put(span.closed ? value(k) : value(k + span.count - 1));
      continue;
    }
    // Parameters of the host points by length; samples interpolate between them.
    std::vector<Float> u(static_cast<size_t>(span.count), 0.0);
    Float total = 0.0;
    for (Int32 i = 1; i < span.count && k + i < spline->GetPointCount(); ++i) {
      total += PointDistance(spline->GetPointR()[k + i - 1], spline->GetPointR()[k + i]);
      u[static_cast<size_t>(i)] = total;
    }
    for (Float& x : u) x = total > 0.0 ? x / total : 0.0;
    // When all points coincide, the last parameter is still set to 1, so the samples can move on
    // to the last point's value instead of all keeping the first.
    if (total <= 0.0) u.back() = 1.0;
    // Marks the upper end of the current interval. It only moves forward, as t grows from sample
    // to sample, and starting at 1 is valid because spans have at least two points.
    size_t j = 1;
    for (Int32 i = 0; i < samples; ++i) {
      const Float t = static_cast<Float>(i) / (samples - 1);
      while (j + 1 < u.size() && t > u[j]) ++j;
      const Float width = u[j] - u[j - 1];
      // An interval without length takes the value at its start, which avoids dividing by zero.
      const float f = static_cast<float>(width > 0.0 ? std::clamp((t - u[j - 1]) / width, 0.0, 1.0) : 0.0);
      const OtRGBA a = value(k + static_cast<Int32>(j) - 1), b = value(k + static_cast<Int32>(j));
      put(OtRGBA{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f});
    }
  }
  OxNodeDeclare(node, OtString(name.c_str()), colours ? "varying RGBA" : "varying FLOAT");
  OxNodeSetArray(node, OtString(name.c_str()), out);
}
