// X-Particles trails and generators: trail lines as "curves" with the trail's width and
// colour per point, the trail object's warning, and generator children that stay with their
// particle when the generator rebuilds its cache in another order.
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "support/XParticlesDouble.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/particles/XPGeneratorTranslator.h"
#include "plugin/translators/particles/XPTrailLineTranslator.h"
#include "plugin/translators/particles/XPTrailTranslator.h"

namespace xp_trails_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

constexpr Int32 kRenderAsCurvesId = 1156761653;
constexpr Int32 kKeepLineRadius = 264513142;
constexpr Int32 kTrailWidthFactor = 1587027400;
constexpr Int32 kParticleIdOfCacheObject = 1027527;

XPTrailPoint Point(float width, unsigned char red, unsigned char green, unsigned char blue) {
  XPTrailPoint point{};
  point.width = width;
  point.red = red;
  point.green = green;
  point.blue = blue;
  return point;
}

class XPTrailsTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    context.SetUnitScale(1.0);
    xp_double::Install();
  }
  void TearDown() override {
    xp_double::Uninstall();
    TranslatorTest::TearDown();
  }
  // A line of three points with a trail data tag and the curve switch on.
  SplineObject* TrailLine(BaseContainer** settings = nullptr) {
    auto* line = static_cast<SplineObject*>(Add(Oline, "Trail"));
    line->ResizePoints(3);
    for (Int32 i = 0; i < 3; ++i) line->GetPointW()[i] = Vector(i, 0, 0);
    BaseTag* trailData = line->MakeTag(kXpTrailTagId);
    xp_double::SetTrail(trailData, {Point(4.0f, 255, 0, 0), Point(6.0f, 0, 255, 0), Point(8.0f, 0, 0, 255)});
    BaseContainer* tag = line->MakeTag(kOstrelObjectTagId)->GetDataInstance();
    tag->SetBool(kRenderAsCurvesId, true);
    tag->SetFloat(kTrailWidthFactor, 1.0);
    if (settings) *settings = tag;
    return line;
  }
  template <typename T>
  T* Translate(BaseObject* object) {
    auto* translator = new T(object, &context);
    translator->Init();
    graph.AddTranslator(translator);
    translator->EnsureNode();
    if (translator->GetNode()) {
      translator->PrepareMotionKeys(1);
      translator->Export(0);
    }
    return translator;
  }
  static std::vector<float> Floats(OtNode* node, const char* name) {
    std::vector<float> out;
    const OtArray* array = OxNodeGetArray(node, name);
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) out.push_back(OxArrayGetFlt(array, i));
    return out;
  }
};

TEST_F(XPTrailsTest, TrailLineWidthAndColour) {
  BaseContainer* settings = nullptr;
  SplineObject* line = TrailLine(&settings);
  context.SetUnitScale(0.5);
  XPTrailLineTranslator* translator = Translate<XPTrailLineTranslator>(line);
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  // Radius: factor x width x unit scale / 2.
  EXPECT_EQ(Floats(node, "radius"), (std::vector<float>{1.0f, 1.5f, 2.0f}));
  // Colour: the record's bytes / 255 through the colour manager.
  const Vector green =
      context.GetColorManager().ConvertVector(Vector(0, 1, 0), translator->GetProfileConversionMode(), true);
  const OtArray* colors = OxNodeGetArray(node, "xp_color");
  ASSERT_NE(colors, nullptr);
  EXPECT_NEAR(OxArrayGetRGB(colors, 1).g, green.y, 1e-5);
  EXPECT_NEAR(OxArrayGetRGB(colors, 1).r, green.x, 1e-5);

  // The tag keeps the line's own radius; the colour stays.
  settings->SetBool(kKeepLineRadius, true);
  node = Translate<XPTrailLineTranslator>(line)->GetNode();
  EXPECT_NE(Floats(node, "radius")[2], 2.0f);
  EXPECT_NE(OxNodeGetArray(node, "xp_color"), nullptr);
}

TEST_F(XPTrailsTest, TrailLineWithoutTheLibrary) {
  SplineObject* line = TrailLine();
  hosttest::RemoveLibrary(XPLibrary::kLibraryId);
  OtNode* node = Translate<XPTrailLineTranslator>(line)->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(OxArrayGetRGB(OxNodeGetArray(node, "xp_color"), 0).r, 0.0f);
}

TEST_F(XPTrailsTest, TrailObjectWarnsOfIntermediatePoints) {
  BaseObject* trail = Add(kXpTrailId, "Trail object");
  trail->GetDataInstance()->SetInt32(11710, 2);
  Translate<XPTrailTranslator>(trail);
  EXPECT_EQ(RendererMessageCount("Trail object: xpTrail Spline intermediate points are not supported"), 1);
}

TEST_F(XPTrailsTest, GeneratorChildrenFollowTheirParticles) {
  // Cache: objects for particles 7 and 9; the next cache has them the other way round.
  BaseObject* generator = Add(kXpGeneratorId, "Generator");
  auto cache = [](std::vector<Int32> particles) {
    BaseObject* first = nullptr;
    BaseObject* previous = nullptr;
    for (Int32 particle : particles) {
      BaseObject* object = BaseObject::Alloc(Onull);
      object->GetDataInstance()->SetInt32(kParticleIdOfCacheObject, particle);
      if (previous)
        object->InsertAfter(previous);
      else
        first = object;
      previous = object;
    }
    return first;
  };
  generator->SetCache(cache({7, 9, -1}));
  auto* translator = new XPGeneratorTranslator(generator, &context);
  graph.AddTranslator(translator);
  translator->PrepareMotionKeys(1);
  BaseObject* seven = translator->GetPolygonObject(0);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->GetDataInstance()->GetInt32(kParticleIdOfCacheObject), 7);
  // An object without particle id stands for no child.
  EXPECT_EQ(translator->GetPolygonObject(2), nullptr);

  // The next key's cache lists particle 9 first: index 0 still finds particle 7.
  generator->SetCache(cache({9, 7}));
  BaseObject* again = translator->GetPolygonObject(0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetDataInstance()->GetInt32(kParticleIdOfCacheObject), 7);
  EXPECT_EQ(again, generator->GetCache()->GetNext());
}

}  // namespace

}  // namespace xp_trails_test
