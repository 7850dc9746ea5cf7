// Hair as curves: points and radii per guide, guides of no segment, the default taper, motion
// keys, the hair video post's strands, a busy hair object, curve ids and root UVs, and the
// release of generated strands.
#include <memory>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_hair.h"
#include "c4d_hosttypes.h"
#include "host_testing_hair.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/geometry/HairTagTranslatorUtil.h"
#include "plugin/translators/geometry/HairTranslator.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/util/ids/HashName.h"
#include "support/NodeArrays.h"

namespace hair_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
using namespace node_arrays;

namespace {

// Guides along y, one unit per segment, guide g at x = g.
std::vector<Vector> StraightGuides(Int32 guides, Int32 segments) {
  // Points are laid out guide after guide, each with segments + 1 points: StraightGuides(2, 4)
  // gives ten, guide 0 at indices 0 to 4 and guide 1 at 5 to 9.
  std::vector<Vector> points;
  for (Int32 g = 0; g < guides; ++g)
    for (Int32 j = 0; j <= segments; ++j) points.emplace_back(g, j, 0);
  return points;
}

// Each test gets a fresh hair object with an object tag. Translators are built directly on the
// test's stack, so no module or factory is set up here.
class HairTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    hosttest::ResetHair();
    hosttest::SetFakeSleepClock(true);
    hair = Add(Ohair, "Hair");
    tag = hair->MakeTag(kOstrelObjectTagId);
  }
  // The hosttest state belongs to the whole process, so a fake clock or strands left behind would
  // carry over into the next test.
  void TearDown() override {
    hosttest::SetFakeSleepClock(false);
    hosttest::ResetHair();
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
  // Runs the export in the order it needs: node first, then the number of motion keys, then one
  // Export per step from 0 to keys - 1. Init is not called, so a test that depends on it must call
  // it itself. Returns null, with nothing exported, when the translator gets no node.
  OtNode* Translate(HairTranslator& translator, Int32 keys = 1) {
    translator.EnsureNode();
    OtNode* node = translator.GetNode();
    if (!node) return nullptr;
    translator.PrepareMotionKeys(keys);
    for (Int32 step = 0; step < keys; ++step) translator.Export(step);
    return node;
  }
  // The parameter id is the hash of its name, so a misspelt name sets some other id and gives no
  // error here.
  void SetTag(const char* name, bool on) { tag->GetDataInstance()->SetBool(static_cast<Int32>(HashName(name)), on); }
  BaseObject* hair = nullptr;
  BaseTag* tag = nullptr;
};

TEST_F(HairTest, GuidesBecomeCurvesWithRepeatedEnds) {
  hosttest::SetHairStrands(hair, 4, StraightGuides(2, 4));
  HairTranslator translator(hair, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "curves"));
  EXPECT_EQ(OxNodeGetInt(node, "basis"), 2);
  // Four segments make five points, and the first and last are each written twice: 5 + 2 = 7 per
  // curve, 14 in all.
  EXPECT_EQ(UInts(node, "num_points"), (std::vector<unsigned>{7, 7}));
  const OtArray* points = OxNodeGetArray(node, "points");
  ASSERT_EQ(OxArrayGetNumElements(points), 14u);
  EXPECT_EQ(OxArrayGetVec(points, 0), OxArrayGetVec(points, 1));
  EXPECT_EQ(OxArrayGetVec(points, 5), OxArrayGetVec(points, 6));
  EXPECT_EQ(OxArrayGetVec(points, 6), (OtVector{0, 4, 0}));
  // The second curve starts at index 7, so index 8 is the repeat of its root.
  EXPECT_EQ(OxArrayGetVec(points, 8), (OtVector{1, 0, 0}));
  // Default taper: 0.005 at the root, 0.0005 at the tip, 0.00275 half way.
  const std::vector<float> radii = Floats(node, "radius");
  // Radii are not repeated at the ends as points are: five per guide, ten for both. Index 2 of 0
  // to 4 is the middle of the guide, (0.005 + 0.0005) / 2 = 0.00275.
  ASSERT_EQ(radii.size(), 10u);
  EXPECT_FLOAT_EQ(radii[0], 0.005f);
  EXPECT_FLOAT_EQ(radii[2], 0.00275f);
  EXPECT_FLOAT_EQ(radii[4], 0.0005f);
  EXPECT_EQ(hosttest::LiveHairAllocations(), 0);  // released after the export
  EXPECT_EQ(hosttest::HairExecutionCount(), 1);
  EXPECT_TRUE(translator.GetGlobalMatrix() == Matrix());
}

TEST_F(HairTest, GuidesWithoutSegmentsGetTwoPointsAndReadNothing) {
  // The host gives no points at all for guides of no segment.
  hosttest::SetHairStrands(hair, 0, {});
  HairTranslator translator(hair, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  // No guide can be counted without points: no curve.
  EXPECT_TRUE(UInts(node, "num_points").empty());
  // One point per guide (segments 0): two zero points each, no radius.
  hosttest::SetHairStrands(hair, 0, {{1, 2, 3}, {4, 5, 6}});
  HairTranslator single(hair, &context);
  node = Translate(single);
  // With no segments each point is a guide of its own, so two points count as two curves.
  EXPECT_EQ(UInts(node, "num_points"), (std::vector<unsigned>{2, 2}));
  EXPECT_TRUE(Floats(node, "radius").empty());
  const OtArray* points = OxNodeGetArray(node, "points");
  ASSERT_EQ(OxArrayGetNumElements(points), 4u);
  // The host's {1, 2, 3} and {4, 5, 6} serve to count the guides and are not copied into the
  // curves.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(OxArrayGetVec(points, i), (OtVector{0, 0, 0}));
}

TEST_F(HairTest, MaterialThicknessCoincidentPointsAndMotionKeys) {
  // The strand has no length, so a taper measured along it would have nothing to divide by. The
  // root radius is expected at all three points.
  std::vector<Vector> points(3, Vector(1, 1, 1));  // a strand of one place
  hosttest::SetHairStrands(hair, 2, points);
  HairTranslator flat(hair, &context);
  EXPECT_EQ(Floats(Translate(flat), "radius"), (std::vector<float>{0.005f, 0.005f, 0.005f}));

  hosttest::SetHairStrands(hair, 2, StraightGuides(1, 2), {}, true, 4.0, 2.0);
  context.SetUnitScale(0.5);
  HairTranslator thick(hair, &context);
  OtNode* node = Translate(thick, 3);
  // Root 4 / 2 × 0.5 = 1, tip 2 / 2 × 0.5 = 0.5, and 0.75 at the point between them.
  EXPECT_EQ(Floats(node, "radius"), (std::vector<float>{1.0f, 0.75f, 0.5f}));  // thickness / 2 × scale
  EXPECT_EQ(OxArrayGetNumKeys(OxNodeGetArray(node, "points")), 3);
  // Three steps are exported, yet only the points hold a value per key. Counts and radii stay at
  // one.
  EXPECT_EQ(OxArrayGetNumKeys(OxNodeGetArray(node, "num_points")), 1);
  EXPECT_EQ(OxArrayGetNumKeys(OxNodeGetArray(node, "radius")), 1);
  EXPECT_EQ(hosttest::LiveHairAllocations(), 0);
}

TEST_F(HairTest, VideoPostStrandsInFinalRendersOnly) {
  SetTag("hair.use_videopost", true);
  BaseVideoPost* videoPost = BaseVideoPost::Alloc(VPhair);
  doc->GetActiveRenderData()->InsertVideoPost(videoPost);
  HairGuides guides;
  guides._count = 1;
  guides._segments = 1;
  guides._points = {{0, 0, 0}, {0, 1, 0}};
  // The entry holds the address of the local guides, which must therefore outlive both exports
  // below.
  hosttest::AddHairVideoPostEntry(videoPost, {hair, &guides, nullptr});
  // The object itself has three guides against the video post's one, so the number of curves tells
  // which source was read.
  hosttest::SetHairStrands(hair, 1, StraightGuides(3, 1));
  HairTranslator final(hair, &context);
  EXPECT_EQ(UInts(Translate(final), "num_points"), (std::vector<unsigned>{4}));  // the video post's one guide

  context.SetRenderKind(RenderContext::kIpr);
  HairTranslator interactive(hair, &context);
  // Tag and video post are unchanged. The render kind alone sends the translator back to the
  // object's own three guides, each with two points and two repeats.
  EXPECT_EQ(UInts(Translate(interactive), "num_points"), (std::vector<unsigned>{4, 4, 4}));
  EXPECT_EQ(hosttest::LiveHairAllocations(), 0);
}

TEST_F(HairTest, ABusyHairObjectIsWaitedForAtMost500Times) {
  hosttest::SetHairStrands(hair, 1, StraightGuides(1, 1));
  hosttest::SetHairBusy(hair, 3);
  HairTranslator translator(hair, &context);
  const Int64 before = hosttest::SleptMilliseconds();
  EXPECT_EQ(UInts(Translate(translator), "num_points").size(), 1u);
  // Three busy answers with 10 ms slept after each make 30 ms.
  EXPECT_EQ(hosttest::SleptMilliseconds() - before, 30);

  // Far more busy answers than the translator waits for, so it gives up after 500 sleeps of 10 ms,
  // which is 5000 ms.
  hosttest::SetHairBusy(hair, 10000);
  HairTranslator blocked(hair, &context);
  const Int64 start = hosttest::SleptMilliseconds();
  OtNode* node = Translate(blocked);
  EXPECT_EQ(hosttest::SleptMilliseconds() - start, 5000);
  EXPECT_TRUE(UInts(node, "num_points").empty());  // no strands, no curves
}

TEST_F(HairTest, CurveIdsRootUvsAndLeftOutTagParameters) {
  SetTag("hair.export_ids", true);
  SetTag("hair.export_uvs", true);
  hosttest::SetHairStrands(hair, 1, StraightGuides(2, 1), {{0.25, 0.75, 0}, {0.5, 0.0, 0}});
  HairTranslator translator(hair, &context);
  OtNode* node = Translate(translator);
  EXPECT_EQ(UInts(node, "curve_id"), (std::vector<unsigned>{0, 1}));
  const OtArray* uvs = OxNodeGetArray(node, "uvs");
  ASSERT_NE(uvs, nullptr);
  // The second coordinate is flipped: 0.75 becomes 1 - 0.75 = 0.25 here, and 0 becomes 1 for the
  // next guide.
  EXPECT_EQ(OxArrayGetVec2(uvs, 0), (OtVector2{0.25f, 0.25f}));
  EXPECT_EQ(OxArrayGetVec2(uvs, 1), (OtVector2{0.5f, 1.0f}));

  C4DOxParam basis;
  basis.SetHostId(static_cast<Int32>(HashName("curves.basis")));
  // Both flags are on, so a refusal can only come from the hair tag's own rule for this parameter.
  basis.visible = basis.exportable = true;
  EXPECT_FALSE(SharedHairTagTranslatorUtil()->IsParameterExported(&basis));
  EXPECT_EQ(translator.GetTagTranslatorUtil(), SharedHairTagTranslatorUtil());
}

TEST_F(HairTest, GeneratedGeometryRendersThroughAChildGenerator) {
  hair->GetDataInstance()->SetInt32(HAIRSTYLE_GENERATE, 1);
  HairTranslator translator(hair, &context);
  // Init makes the generator translator, so nothing has to be exported for this test.
  translator.Init();
  ASSERT_NE(translator.GetGeneratorTranslator(), nullptr);
  // Both translators stand for the same hair object: the generator is not given a cache object as
  // its element.
  EXPECT_EQ(translator.GetGeneratorTranslator()->GetElement(), hair);
  EXPECT_TRUE(translator.GetGeneratorTranslator()->IsPropagatingLinker(&translator));
  // Outside a render job the translator deletes the generator it made, as before deletion.
  translator.ReleaseLinks(false);
  EXPECT_TRUE(translator.GetLinkedTranslators().empty());
}

}  // namespace

}  // namespace hair_translator_test
