// The spline sampler: curve parameters, spans and their lengths, segments made for splines
// without any, selections, positions along the curve, normals and attribute weights.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "c4d.h"
#include "c4d_basetag.h"
#include "host_testing_app.h"
#include "plugin/scatter/SplineScatterGeo.h"

namespace spline_scatter_geo_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Objects from BaseObject::Alloc go back through BaseObject::Free, not delete. Taking the base
// type lets the same deleter serve SplinePtr and the plain cube in BadInputGivesNoPoints.
struct ObjectDeleter {
  void operator()(BaseObject* op) const { BaseObject::Free(op); }
};
using SplinePtr = std::unique_ptr<SplineObject, ObjectDeleter>;

// A linear spline through the points; segments as given (none: no segment tag).
SplinePtr MakeSpline(const std::vector<Vector>& points, const std::vector<Segment>& segments, bool closed = false) {
  auto* spline = static_cast<SplineObject*>(BaseObject::Alloc(Ospline));
  spline->ResizePoints(static_cast<Int32>(points.size()));
  // The copy writes straight into the spline's own array, so ResizePoints has to come first to
  // make the room.
  std::copy(points.begin(), points.end(), spline->GetPointW());
  spline->SetSegments(segments);
  // Closedness is stored twice, per segment and on the object. A test that wants a closed spline
  // passes both.
  spline->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, closed);
  return SplinePtr(spline);
}

// Five points on a square's outline in the XZ plane: a bend at every inner point.
std::vector<Vector> Bent() { return {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 8}}; }

// Keeps the parameters in point order and drops the segment index, so comparing whole vectors
// checks the number of points too.
std::vector<Float64> Params(const SplineScatterGeo& geo) {
  std::vector<Float64> out;
  for (const SplinePointParam& p : geo.GetPointParams()) out.push_back(p.t);
  return out;
}

}  // namespace

// Parameters divide a segment by its spans. Five open points have four spans, so point i lies at i
// / 4; closing adds a fifth span, so point i lies at i / 5 and no point reaches 1.
TEST(SplineScatterGeo, ParametersAndSpansOfOpenAndClosedSegments) {
  const struct {
    bool closed;
    std::vector<Float64> params;
    Int32 spans;
  } cases[] = {{false, {0, 0.25, 0.5, 0.75, 1}, 4}, {true, {0, 0.2, 0.4, 0.6, 0.8}, 5}};
  for (const auto& c : cases) {
    SplinePtr spline = MakeSpline(Bent(), {{5, c.closed}}, c.closed);
    SplineScatterGeo geo;
    geo.Init(spline.get(), false, kScatterEdges, String());
    EXPECT_EQ(Params(geo), c.params) << c.closed;
    ASSERT_EQ(geo.GetEdgeCount(), c.spans) << c.closed;
    // Elements are segments even in edge mode, so the count stays 1 while the spans number four or
    // five.
    EXPECT_EQ(geo.GetElementCount(), 1);
  }
  // The closing span runs from point 4 back to point 0 over 0.8 ... 1.
  SplinePtr closed = MakeSpline(Bent(), {{5, true}}, true);
  SplineScatterGeo geo;
  geo.Init(closed.get(), false, kScatterEdges, String());
  const ScatterEdge& last = geo.GetEdges()[4];
  EXPECT_EQ(last.start, 4);
  EXPECT_EQ(last.end, 0);
  ScatterSampleSettings settings;
  settings.centred = true;
  settings.stepStart = 0.0;
  settings.stepSize = 1.0;
  ScatterSample sample;
  sample.elementIndex = 4;
  // The step is a fraction of the span: centred in 0 ... 1 it lands halfway. Span 4 starts at 0.8
  // and is 0.2 long, which gives 0.8 + 0.5 * 0.2 = 0.9.
  geo.SampleEdge(settings, sample);
  EXPECT_DOUBLE_EQ(sample.parameter, 0.9);
  EXPECT_EQ(sample.localPosition, closed->GetSplinePoint(0.9, 0));
}

// Points at x = 0, 1 and 4 make spans of length 1 and 3, total 4. Lengths set the weights only:
// each span still covers half of the parameter range, so span 1 runs over 0.5 ... 1.
TEST(SplineScatterGeo, SurfaceModeWeighsSpansByLength) {
  SplinePtr spline = MakeSpline({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, {{3, false}});
  // Moving the object leaves the lengths alone but must show in worldPosition, whose y is 10
  // although every local point has y = 0.
  spline->SetMg(MatrixMove(Vector(0, 10, 0)));
  SplineScatterGeo geo;
  geo.Init(spline.get(), false, kScatterSurface, String());
  EXPECT_DOUBLE_EQ(geo.GetTotal(), 4.0);
  ASSERT_EQ(geo.GetTableCount(), 2);
  EXPECT_DOUBLE_EQ(geo.GetTableWeight(0), 1.0);
  EXPECT_DOUBLE_EQ(geo.GetTableWeight(1), 3.0);
  ScatterSampleSettings settings;
  // A fixed seed makes the twenty draws repeatable; the checks hold only their range, not
  // particular values.
  settings.random.Init(3);
  for (int i = 0; i < 20; ++i) {
    ScatterSample sample;
    sample.elementIndex = 1;
    ASSERT_TRUE(geo.SampleSurface(settings, sample));
    EXPECT_GE(sample.parameter, 0.5);
    EXPECT_LE(sample.parameter, 1.0);
    EXPECT_EQ(sample.worldPosition.y, 10.0);
    geo.GetUV(sample, kScatterSurface);
    // A curve has one dimension, so both texture coordinates carry the curve parameter.
    EXPECT_EQ(sample.u, sample.parameter);
    EXPECT_EQ(sample.v, sample.parameter);
  }
}

TEST(SplineScatterGeo, ASplineWithoutSegmentsIsOneSegmentOfAllPoints) {
  SplinePtr spline = MakeSpline(Bent(), {});
  SplineScatterGeo geo;
  geo.Init(spline.get(), false, kScatterPolygons, String());
  EXPECT_EQ(geo.GetSegmentCount(), 1);
  EXPECT_EQ(geo.GetElementCount(), 1);
  ScatterSampleSettings settings;
  ScatterSample sample;
  geo.SampleCentre(settings, sample);
  EXPECT_EQ(sample.localPosition, Vector(4, 0, 4));  // the middle of the five points
  geo.Clear();  // frees the segment it made
  EXPECT_EQ(geo.GetSegmentCount(), 0);

  SplinePtr empty = MakeSpline({}, {});
  // With no points there is nothing to cover, so no segment is made and the table and total stay
  // empty.
  geo.Init(empty.get(), false, kScatterSurface, String());
  EXPECT_EQ(geo.GetSegmentCount(), 0);
  EXPECT_EQ(geo.GetTableCount(), 0);
  EXPECT_EQ(geo.GetTotal(), 0.0);
}

TEST(SplineScatterGeo, BadInputGivesNoPoints) {
  // A segment claiming more points than the spline has.
  SplinePtr spline = MakeSpline({{0, 0, 0}, {1, 0, 0}}, {{2, false}});
  std::vector<Segment> tooMany = {{5, false}};
  spline->SetSegments(tooMany);
  SplineScatterGeo geo;
  geo.Init(spline.get(), false, kScatterSurface, String());
  // The whole spline is turned down, not cut to fit: the count is 0 although two real points
  // exist, so no index can run past them.
  EXPECT_EQ(geo.GetPointCount(), 0);
  EXPECT_EQ(geo.GetTableCount(), 0);
  // Not a spline at all.
  hosttest::ClearConsole();
  std::unique_ptr<BaseObject, ObjectDeleter> cube(BaseObject::Alloc(Ocube));
  geo.Init(cube.get(), false, kScatterVertices, String());
  EXPECT_EQ(geo.GetPointCount(), 0);
  const auto lines = hosttest::ConsoleLines();
  // Stops here if nothing was logged, because back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Invalid scatter surface object type. Expected spline, got"), std::string::npos);
}

TEST(SplineScatterGeo, TangentStepFollowsTheLongestSegment) {
  std::vector<Vector> points(13);
  for (size_t i = 0; i < points.size(); ++i) points[i] = Vector(Float(i), 0, 0);
  SplinePtr spline = MakeSpline(points, {{3, false}, {10, false}});
  SplineScatterGeo geo;
  geo.Init(spline.get(), false, kScatterVertices, String());
  EXPECT_DOUBLE_EQ(geo.GetTangentStep(), 0.01);
  // Points 0 to 2 belong to the first segment and 3 to 12 to the second. Parameters restart in
  // each segment, so point 4 is the second of ten and lies at (4 - 3) / (10 - 1).
  EXPECT_EQ(geo.GetPointParams()[4].segment, 1);
  EXPECT_DOUBLE_EQ(geo.GetPointParams()[4].t, 1.0 / 9.0);
}

TEST(SplineScatterGeo, NormalsFromTheBendAndStraightFallback) {
  SplinePtr straight = MakeSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{3, false}});
  SplineScatterGeo geo;
  geo.Init(straight.get(), false, kScatterEdges, String());
  ScatterSampleSettings settings;
  settings.centred = true;
  settings.stepSize = 1.0;
  ScatterSample sample;
  sample.elementIndex = 0;
  geo.SampleEdge(settings, sample);
  geo.GetNormal(sample, kScatterEdges);
  // Collinear points have no bend to take a normal from, so +Y is expected instead.
  EXPECT_EQ(sample.normal, Vector(0, 1, 0));

  // At a bend in the XZ plane the normal stands on the plane.
  SplinePtr bent = MakeSpline(Bent(), {{5, false}});
  geo.Init(bent.get(), false, kScatterVertices, String());
  // Point 1 joins a span along X to one along Z, so the direction perpendicular to both is the Y
  // axis.
  sample.elementIndex = 1;
  geo.SampleVertex(settings, sample);
  geo.GetNormal(sample, kScatterVertices);
  // Either side of the plane is accepted; only the axis is fixed.
  EXPECT_NEAR(std::fabs(sample.normal.y), 1.0, 1e-9);
  EXPECT_NEAR(sample.normal.x, 0.0, 1e-9);

  // A segment of one point.
  SplinePtr single = MakeSpline({{1, 2, 3}}, {{1, false}});
  geo.Init(single.get(), false, kScatterVertices, String());
  sample.elementIndex = 0;
  geo.SampleVertex(settings, sample);
  // One point has no span to divide by, so its parameter is plain 0.
  EXPECT_EQ(sample.parameter, 0.0);
  geo.GetNormal(sample, kScatterVertices);
  EXPECT_EQ(sample.normal, Vector(0, 1, 0));
}

// The six points form segments 0 to 2 and 3 to 5. Selecting points 0, 1 and 2 therefore gives
// spans 0-1 and 1-2, and none leads on to point 3.
TEST(SplineScatterGeo, OnlyPointSelectionsSelect) {
  std::vector<Vector> points(6);
  for (size_t i = 0; i < points.size(); ++i) points[i] = Vector(Float(i), 0, Float(i % 2));
  const struct {
    Int32 tagType;
    ScatterMode mode;
    std::vector<Int32> selected;
    Int32 elements;  // segments (Polygons) or spans (Edges)
  } cases[] = {
      {Tpointselection, kScatterPolygons, {1}, 1},     // one point selects its segment
      {Tpointselection, kScatterPolygons, {1, 4}, 2},  // one point in each
      {Tpointselection, kScatterEdges, {0, 1, 2}, 2},  // spans with both ends selected
      {Tpolygonselection, kScatterPolygons, {0}, 0},   // polygon selections select nothing
      {Tedgeselection, kScatterEdges, {0}, 0},
  };
  for (const auto& c : cases) {
    SplinePtr spline = MakeSpline(points, {{3, false}, {3, false}});
    SelectionTag* tag = SelectionTag::Alloc(c.tagType);
    tag->SetName(String("sel"));
    for (Int32 i : c.selected) tag->GetBaseSelect()->Select(i);
    spline->InsertTag(tag);
    SplineScatterGeo geo;
    geo.Init(spline.get(), false, c.mode, String("sel"));
    // Holds for polygon and edge selections as well: the named tag still counts as a restriction,
    // so those cases yield 0 elements and not the whole spline.
    EXPECT_TRUE(geo.UsesSelection());
    const Int32 count = c.mode == kScatterPolygons ? geo.GetElementCount() : geo.GetEdgeSampleCount();
    EXPECT_EQ(count, c.elements) << c.tagType << " " << c.mode;
  }
}

TEST(SplineScatterGeo, AttributeWeightsAlongASpan) {
  SplinePtr spline = MakeSpline(Bent(), {{5, false}});
  VariableTag* map = VariableTag::Alloc(Tvertexmap, 5);
  auto* values = static_cast<Float32*>(map->GetLowlevelDataAddressW());
  // Each weight equals its point's index, so the expected value on a span of this single segment
  // is edge + at, for example 2 + 0.5 = 2.5.
  for (int i = 0; i < 5; ++i) values[i] = static_cast<Float32>(i);
  spline->InsertTag(map);
  const std::vector<const BaseList2D*> keys = {map};
  SplineScatterGeo geo;
  geo.Init(spline.get(), false, kScatterEdges, String());
  ScatterSampleSettings settings;
  settings.stepSize = 1.0;
  const struct {
    Int32 edge;
    Float64 at;  // place within the step
    Float32 expected;
  } cases[] = {{1, 0.0, 1.0f}, {1, 1.0, 2.0f}, {2, 0.5, 2.5f}};
  for (const auto& c : cases) {
    settings.centred = true;
    // The centre is stepStart + 0.5 * stepSize. For at = 0 the start is -0.5, which puts the
    // sample exactly on the span's first point; at = 1 puts it on the last.
    settings.stepStart = c.at - 0.5;  // the centre of the step then lies at c.at
    ScatterSample sample;
    sample.elementIndex = c.edge;
    geo.SampleEdge(settings, sample);
    geo.GetAttributeWeights(sample, keys, kScatterEdges);
    // One value per key is expected, and the index below relies on it.
    ASSERT_EQ(sample.attributeValues.size(), 1u);
    EXPECT_NEAR(sample.attributeValues[0], c.expected, 1e-5) << c.edge << " " << c.at;
  }
  // Segment centres blend the two points around the middle.
  geo.Init(spline.get(), false, kScatterPolygons, String());
  ScatterSample centre;
  geo.SampleCentre(settings, centre);
  geo.GetAttributeWeights(centre, keys, kScatterPolygons);
  // The middle of five points falls on point 2 itself, so the blend gives that point's weight, 2.
  EXPECT_NEAR(centre.attributeValues[0], 2.0f, 1e-5);
}

}  // namespace spline_scatter_geo_test
