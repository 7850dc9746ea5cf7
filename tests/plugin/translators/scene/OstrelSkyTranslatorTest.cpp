// The sky translator: the skydome's frame in each mode, the physical sky feeding its colour,
// camera visibility and the environment-cache flush of a rotated physical sky.
#include <string>

#include "support/RendererElements.h"
#include "support/TranslatorFixture.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/scene/OstrelSkyPhysicalSkyTranslator.h"
#include "plugin/translators/scene/OstrelSkyTranslator.h"

using namespace translator_fixture;

namespace {

class OstrelSkyTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    context.SetUnitScale(0.01);
  }
  BaseObject* AddSky(Int32 mode) {
    BaseObject* sky = Add(kOstrelSkyObjectId, "Sky");
    sky->GetDataInstance()->SetInt32(kSkyModeId, mode);
    // Turned a quarter about the host's Y axis: X → -Z, Z → X.
    sky->SetMg(Matrix(Vector(0, 0, 0), Vector(0, 0, -1), Vector(0, 1, 0), Vector(1, 0, 0)));
    return sky;
  }
  OstrelSkyTranslator* Translate(BaseObject* sky) {
    auto* translator = new OstrelSkyTranslator(sky, &context);
    translator->Init();
    graph.AddTranslator(translator);
    if (AbstractTranslator* physical = translator->GetPhysicalSkyTranslator()) {
      physical->EnsureNode();
      physical->Export(0);
    }
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  static OtMatrix MatrixOf(OtNode* node) { return OxArrayGetMtx(OxNodeGetArray(node, "matrix"), 0); }
};

TEST_F(OstrelSkyTranslatorTest, PhysicalSkyFeedsTheColourAndCarriesTheAxes) {
  BaseObject* sky = AddSky(1);
  OstrelSkyTranslator* translator = Translate(sky);
  OtNode* dome = translator->GetNode();
  ASSERT_NE(dome, nullptr);
  EXPECT_TRUE(translator->IsEnvironment());
  EXPECT_FALSE(translator->IsBackground());
  OtNode* physical = OxNodeGetLink(dome, "color");
  ASSERT_NE(physical, nullptr);
  EXPECT_EQ(OxNodeGetName(physical).str(), "/Sky_physical_sky");
  EXPECT_EQ(OxNodeEntryGetName(OxNodeGetNodeEntry(physical)).str(), "physical_sky");
  // The axes through the handedness flip: X (0, 0, -1) → (0, 0, 1), Z (1, 0, 0) → (-1, 0, 0).
  const OtVector x = OxNodeGetVec(physical, "X"), z = OxNodeGetVec(physical, "Z");
  EXPECT_FLOAT_EQ(x.z, 1.0f);
  EXPECT_FLOAT_EQ(z.x, -1.0f);
  const OtMatrix m = MatrixOf(dome);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m[r][c], r == c ? 1.0f : 0.0f) << r << c;
  EXPECT_EQ(translator->GetPhysicalSkyTranslator()->IsElementMapped(), false);
  EXPECT_EQ(graph.FindByElement(sky), translator);
}

TEST_F(OstrelSkyTranslatorTest, DomeFrameIsAQuarterTurnWithOptionalFlip) {
  for (bool flip : {false, true}) {
    BaseObject* sky = AddSky(0);
    sky->SetMg(Matrix());
    sky->GetDataInstance()->SetBool(ParamIdHash("skydome_light.flip"), flip);
    OstrelSkyTranslator* translator = Translate(sky);
    EXPECT_EQ(translator->GetPhysicalSkyTranslator(), nullptr);
    const Matrix m = translator->GetGlobalMatrix();
    EXPECT_EQ(m.v1, Vector(0, 0, 1)) << flip;
    EXPECT_EQ(m.v2, Vector(0, 1, 0)) << flip;
    EXPECT_EQ(m.v3, flip ? Vector(1, 0, 0) : Vector(-1, 0, 0)) << flip;
  }
}

TEST_F(OstrelSkyTranslatorTest, HiddenFromTheCameraWritesCameraZero) {
  for (bool visible : {true, false}) {
    BaseObject* sky = AddSky(0);
    sky->GetDataInstance()->SetBool(kSkyCameraVisibleId, visible);
    sky->GetDataInstance()->SetFloat(ParamIdHash("skydome_light.camera"), 0.75);
    OstrelSkyTranslator* translator = Translate(sky);
    OtNode* dome = translator->GetNode();
    EXPECT_FLOAT_EQ(OxNodeGetFlt(dome, "camera"), visible ? 0.75f : 0.0f);
  }
}

TEST_F(OstrelSkyTranslatorTest, SurfaceClosureOnTheColourBecomesTheShader) {
  BaseObject* sky = AddSky(0);
  auto* translator = new OstrelSkyTranslator(sky, &context);
  graph.AddTranslator(translator);
  translator->EnsureNode();
  OtNode* dome = translator->GetNode();
  OtNode* surface = OxNode(universe, "standard_surface", "surface");
  ASSERT_TRUE(OxNodeLink(surface, "color", dome));
  translator->Export(0);
  EXPECT_EQ(OxNodeGetPtr(dome, "shader"), surface);
  EXPECT_FALSE(OxNodeIsLinked(dome, "color"));
  const OtRGB color = OxNodeGetRGB(dome, "color");
  EXPECT_FLOAT_EQ(color.r + color.g + color.b, 3.0f);
}

TEST_F(OstrelSkyTranslatorTest, RotatedPhysicalSkyAsksForAnEnvironmentFlush) {
  BaseObject* sky = AddSky(1);
  OstrelSkyTranslator* translator = Translate(sky);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  translator->StoreDirtySnapshot();
  sky->SetMg(Matrix());
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
  EXPECT_TRUE(translator->IsDirtyFor(kSkyUpdateFlush));
}

}  // namespace
