// Splines and line objects as "curves": point and sampled modes, counts per curve, radii,
// invalid points, the radius shader and the guards against degenerate input.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_baseshader.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/translators/geometry/LineTranslator.h"
#include "plugin/translators/geometry/SplineTranslator.h"
#include "support/NodeArrays.h"

namespace spline_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
using namespace node_arrays;

namespace {

constexpr Int32 kRenderAsCurvesId = 1156761653;
constexpr Int32 kSamplesMinusOneId = 407459560;
constexpr Int32 kWidthId = 1953584561;
constexpr Int32 kWidthCurveId = 1368519606;
constexpr Int32 kRadiusShaderId = 1398846273;
constexpr Int32 kExportCurveIdsId = 567186668;
constexpr Int32 kHalfShaderId = 1999201;

// A shader of constant colour 0.5 that counts its preparations.
struct HalfShader : ShaderData {
  static NodeData* Alloc() { return NewObjClear<HalfShader>(); }
  Vector Output(BaseShader*, ChannelData*) override { return Vector(0.5); }
};

std::vector<OtVector> Vectors(OtNode* node, const char* param) {
  std::vector<OtVector> values;
  const OtArray* array = OxNodeGetArray(node, param);
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array) * OxArrayGetNumKeys(array); ++i)
    values.push_back(OxArrayGetVec(array, i));
  return values;
}

class SplineTest : public TranslatorTest {
protected:
  // A spline of points along x (x = index) with the given segments, under the curve tag.
  SplineObject* Spline(Int32 type, Int32 interpolation, const std::vector<Segment>& segments, Int32 pointCount = -1) {
    auto* spline = static_cast<SplineObject*>(Add(type, "Curve"));
    Int32 points = 0;
    for (const Segment& s : segments) points += s.cnt;
    if (pointCount >= 0) points = pointCount;
    spline->ResizePoints(points);
    for (Int32 i = 0; i < points; ++i) spline->GetPointW()[i] = Vector(i, 0, i % 2);
    spline->SetSegments(segments);
    spline->GetDataInstance()->SetInt32(SPLINEOBJECT_TYPE, interpolation);
    tag = spline->MakeTag(kOstrelObjectTagId);
    tag->GetDataInstance()->SetBool(kRenderAsCurvesId, true);
    return spline;
  }
  OtNode* Translate(AbstractTranslator& translator) {
    translator.EnsureNode();
    OtNode* node = translator.GetNode();
    if (node) {
      translator.PrepareMotionKeys(1);
      translator.Export(0);
    }
    return node;
  }
  BaseTag* tag = nullptr;
};

TEST_F(SplineTest, LinearSegmentsAreControlPoints) {
  SplineObject* spline = Spline(Ospline, SPLINEOBJECT_TYPE_LINEAR, {{3, true}, {4, false}});
  SplineTranslator translator(spline, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "curves"));
  EXPECT_EQ(UInts(node, "num_points"), (std::vector<unsigned>{4, 4}));
  const std::vector<OtVector> points = Vectors(node, "points");
  ASSERT_EQ(points.size(), 8u);
  // The closed segment returns to its first point; z is negated.
  EXPECT_EQ(points[3], points[0]);
  EXPECT_EQ(points[1], (OtVector{1, 0, -1}));
  EXPECT_EQ(Floats(node, "radius").size(), 8u);
  EXPECT_EQ(OxNodeGetInt(node, "basis"), 3);
}

TEST_F(SplineTest, CubicSegmentsAreSampledWithEndPoints) {
  SplineObject* spline = Spline(Ospline, SPLINEOBJECT_TYPE_CUBIC, {{3, false}, {4, false}});
  tag->GetDataInstance()->SetInt32(kSamplesMinusOneId, 5);
  SplineTranslator translator(spline, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(UInts(node, "num_points"), (std::vector<unsigned>{8, 8}));
  const std::vector<OtVector> points = Vectors(node, "points");
  ASSERT_EQ(points.size(), 16u);
  EXPECT_EQ(points[0], points[1]);    // repeated first sample
  EXPECT_EQ(points[6], points[7]);    // repeated last sample
  EXPECT_EQ(points[1], (OtVector{0, 0, 0}));
  EXPECT_EQ(points[6], (OtVector{2, 0, 0}));  // the first segment ends at its third point
  EXPECT_EQ(Floats(node, "radius").size(), 12u);
  EXPECT_EQ(OxNodeGetInt(node, "basis"), 2);
}

TEST_F(SplineTest, InterpolationOfShortSplinesAndLines) {
  struct Case {
    Int32 type;
    Int32 interpolation;
    Int32 points;
    bool sampled;
    Int32 basis;
  };
  const Case cases[] = {
      {Ospline, SPLINEOBJECT_TYPE_CUBIC, 2, false, 3},   // two points: linear
      {Ospline, SPLINEOBJECT_TYPE_BEZIER, 2, true, 0},   // Bézier stays
      {Ospline, SPLINEOBJECT_TYPE_BSPLINE, 3, true, 1},
      {Oline, SPLINEOBJECT_TYPE_CUBIC, 5, false, 3},     // lines never sample
  };
  for (const Case& c : cases) {
    SplineObject* spline = Spline(c.type, c.interpolation, {}, c.points);
    spline->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, true);
    std::unique_ptr<AbstractSplineTranslator> translator;
    if (c.type == Oline)
      translator = std::make_unique<LineTranslator>(spline, &context);
    else
      translator = std::make_unique<SplineTranslator>(spline, &context);
    EXPECT_EQ(translator->IsSampled(), c.sampled) << c.interpolation;
    EXPECT_EQ(translator->GetCurveBasis(), c.basis) << c.interpolation;
    if (c.type == Oline) {
      OtNode* node = Translate(*translator);
      EXPECT_EQ(UInts(node, "num_points"), (std::vector<unsigned>{5}));  // not closed
    }
  }
}

TEST_F(SplineTest, NoNodeWithoutTheCurveSwitch) {
  SplineObject* spline = Spline(Ospline, SPLINEOBJECT_TYPE_LINEAR, {{3, false}});
  tag->GetDataInstance()->SetBool(kRenderAsCurvesId, false);
  SplineTranslator off(spline, &context);
  EXPECT_EQ(Translate(off), nullptr);
  BaseTag* objectTag = tag;
  BaseTag::Free(objectTag);
  SplineTranslator untagged(spline, &context);
  EXPECT_EQ(Translate(untagged), nullptr);
}

TEST_F(SplineTest, RadiiFromWidthCurveAndShader) {
  SplineObject* spline = Spline(Ospline, SPLINEOBJECT_TYPE_LINEAR, {{3, false}});
  tag->GetDataInstance()->SetFloat(kWidthId, 2.0);
  {
    SplineTranslator translator(spline, &context);
    EXPECT_EQ(Floats(Translate(translator), "radius"), (std::vector<float>{1, 1, 1}));
  }
  // A width curve rising from 0 to 1 along the curve, and a shader of 0.5.
  SplineData curve;
  curve.MakeLinearSplineLinear(2);
  tag->GetDataInstance()->SetData(kWidthCurveId, GeData(CUSTOMDATATYPE_SPLINE, curve));
  if (!FindPlugin(kHalfShaderId))
    RegisterShaderPlugin(kHalfShaderId, String("Half"), 0, &HalfShader::Alloc, String(), 0);
  BaseShader* shader = BaseShader::Alloc(kHalfShaderId);
  tag->InsertShader(shader);
  tag->GetDataInstance()->SetLink(kRadiusShaderId, shader);
  SplineTranslator translator(spline, &context);
  const std::vector<float> radii = Floats(Translate(translator), "radius");
  ASSERT_EQ(radii.size(), 3u);
  EXPECT_FLOAT_EQ(radii[0], 0.0f);
  EXPECT_FLOAT_EQ(radii[1], 0.25f);
  EXPECT_FLOAT_EQ(radii[2], 0.5f);
  EXPECT_EQ(shader->GetPreparedCount(), 0);  // released after the export
}

TEST_F(SplineTest, InvalidPointsAreReplacedWithFiveWarningsAtMost) {
  SplineObject* spline = Spline(Ospline, SPLINEOBJECT_TYPE_LINEAR, {{9, false}});
  const Float nan = std::numeric_limits<Float>::quiet_NaN();
  Vector* points = spline->GetPointW();
  points[0] = Vector(nan, 0, 0);  // takes the next finite point
  for (Int32 i = 3; i < 8; ++i) points[i] = Vector(0, nan, 0);  // repeat point 2
  SplineTranslator translator(spline, &context);
  OtNode* node = Translate(translator);
  const std::vector<OtVector> out = Vectors(node, "points");
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[0], out[1]);
  for (int i = 3; i < 8; ++i) EXPECT_EQ(out[i], out[2]) << i;
  EXPECT_EQ(RendererMessageCount("Curve: Invalid value (NaN / inf) in segment 0 index"), 5);
  for (float r : Floats(node, "radius")) EXPECT_TRUE(std::isfinite(r));
}

TEST_F(SplineTest, DegenerateInputKeepsTheArraysConsistent) {
  // A samples setting of 0 still samples each segment twice (no division by zero).
  SplineObject* cubic = Spline(Ospline, SPLINEOBJECT_TYPE_CUBIC, {{4, false}});
  tag->GetDataInstance()->SetInt32(kSamplesMinusOneId, 0);
  SplineTranslator sampled(cubic, &context);
  OtNode* node = Translate(sampled);
  EXPECT_EQ(UInts(node, "num_points"), (std::vector<unsigned>{4}));
  for (const OtVector& p : Vectors(node, "points")) EXPECT_TRUE(std::isfinite(p.x));

  // A one-point segment is no curve: points and num_points agree.
  SplineObject* mixed = Spline(Ospline, SPLINEOBJECT_TYPE_CUBIC, {{1, false}, {4, false}});
  tag->GetDataInstance()->SetInt32(kSamplesMinusOneId, 5);
  SplineTranslator skipping(mixed, &context);
  node = Translate(skipping);
  EXPECT_EQ(UInts(node, "num_points"), (std::vector<unsigned>{8}));
  EXPECT_EQ(Vectors(node, "points").size(), 8u);
  EXPECT_EQ(Floats(node, "radius").size(), 6u);
  EXPECT_EQ(Vectors(node, "points")[1], (OtVector{1, 0, -1}));  // the second segment's start

  // A segment whose points coincide has finite radii along a width curve.
  SplineObject* flat = Spline(Ospline, SPLINEOBJECT_TYPE_LINEAR, {{3, false}});
  for (Int32 i = 0; i < 3; ++i) flat->GetPointW()[i] = Vector(1, 1, 1);
  SplineData curve;
  curve.MakeLinearSplineLinear(2);
  tag->GetDataInstance()->SetData(kWidthCurveId, GeData(CUSTOMDATATYPE_SPLINE, curve));
  SplineTranslator coincident(flat, &context);
  for (float r : Floats(Translate(coincident), "radius")) EXPECT_FLOAT_EQ(r, 0.0f);
}

TEST_F(SplineTest, CurveIdsAndVertexMaps) {
  SplineObject* spline = Spline(Ospline, SPLINEOBJECT_TYPE_LINEAR, {{2, false}, {1, false}, {3, true}});
  tag->GetDataInstance()->SetBool(kExportCurveIdsId, true);
  SplineTranslator translator(spline, &context);
  OtNode* node = Translate(translator);
  EXPECT_EQ(UInts(node, "curve_id"), (std::vector<unsigned>{0, 1}));
  EXPECT_EQ(UInts(node, "num_points"), (std::vector<unsigned>{2, 4}));

  VariableTag* map = VariableTag::Alloc(Tvertexmap, 6);
  auto* weights = static_cast<Float32*>(map->GetLowlevelDataAddressW());
  for (Int32 i = 0; i < 6; ++i) weights[i] = static_cast<Float32>(i);
  spline->InsertTag(map);
  translator.ExportUserDataChannel(map, "vmap_weight");
  // Point order: segment 0 (points 0, 1), segment 2 (3, 4, 5 and back to 3).
  EXPECT_EQ(Floats(node, "vmap_weight"), (std::vector<float>{0, 1, 3, 4, 5, 3}));
}

TEST_F(SplineTest, VertexColoursFollowThePointsAndTheSamples) {
  // Point i has the colour (i, 1, 0, 0.5); a tag one colour short reads 0 for the last point.
  const auto colourTag = [](SplineObject* spline, Int32 count) {
    VertexColorTag* tag = VertexColorTag::Alloc(count);
    tag->SetName(String("Paint"));
    for (Int32 i = 0; i < count; ++i) tag->SetPointColor(i, ColorA32(static_cast<Float32>(i), 1, 0, 0.5f));
    spline->InsertTag(tag);
    return tag;
  };
  SplineObject* linear = Spline(Ospline, SPLINEOBJECT_TYPE_LINEAR, {{2, false}, {4, true}});
  colourTag(linear, 5);
  SplineTranslator points(linear, &context);
  OtNode* node = Translate(points);  // the export writes the object's vertex maps
  const OtUserParamEntry* declared = OxNodeLookUpUserParameter(node, "vmap_paint");
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(OxUserParamGetCategory(declared), OX_USERDEF_VARYING);
  EXPECT_EQ(OxUserParamGetType(declared), OX_TYPE_RGBA);
  std::vector<float> reds;
  for (const OtRGBA& c : Colours(node, "vmap_paint")) reds.push_back(c.r);
  // Segment 0 (points 0, 1), segment 1 (2, 3, 4, 5 and back to 2).
  EXPECT_EQ(reds, (std::vector<float>{0, 1, 2, 3, 4, 0, 2}));
  EXPECT_EQ(Colours(node, "vmap_paint")[1].a, 0.5f);

  // Sampled: one value per sample, interpolated along the host points by length, no value
  // for the repeated first and last samples (as many as radii).
  SplineObject* cubic = Spline(Ospline, SPLINEOBJECT_TYPE_CUBIC, {{3, false}, {4, false}});
  tag->GetDataInstance()->SetInt32(kSamplesMinusOneId, 5);
  SplineTranslator sampled(cubic, &context);
  node = Translate(sampled);
  sampled.ExportUserDataChannel(colourTag(cubic, 7), "vmap_paint");
  const std::vector<OtRGBA> colours = Colours(node, "vmap_paint");
  ASSERT_EQ(colours.size(), Floats(node, "radius").size());
  const float expected[] = {0, 0.4f, 0.8f, 1.2f, 1.6f, 2, 3, 3.6f, 4.2f, 4.8f, 5.4f, 6};
  for (size_t i = 0; i < colours.size(); ++i) {
    EXPECT_NEAR(colours[i].r, expected[i], 1e-5) << i;
    EXPECT_FLOAT_EQ(colours[i].g, 1.0f) << i;
  }
}

}  // namespace

}  // namespace spline_translator_test
