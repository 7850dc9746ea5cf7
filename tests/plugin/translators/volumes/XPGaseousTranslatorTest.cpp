// The X-Particles gaseous material as an "xp_gaseous" shader: plain values, eleven-point
// ramps from gradients or from the blackbody bitmap, texture slots and later keys.
#include <array>
#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_customdata.h"
#include "support/TranslatorFixture.h"
#include "support/XParticlesDouble.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/volumes/XPGaseousTranslator.h"

namespace xp_gaseous_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// The caller owns the result and frees it with Gradient::Free once it is stored in the material.
// The first knot sets no colour and relies on the default being black.
Gradient* BlackToWhite() {
  Gradient* gradient = Gradient::Alloc();
  GradientKnot black, white;
  black.pos = 0.0;
  white.col = Vector(1.0);
  white.pos = 1.0;
  gradient->InsertKnot(black);
  gradient->InsertKnot(white);
  return gradient;
}

class XPGaseousTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    xp_double::Install();
    material = BaseMaterial::Alloc(kXpGaseousMaterialId);
    doc->InsertMaterial(material);
  }
  void TearDown() override {
    xp_double::Uninstall();
    TranslatorTest::TearDown();
  }
  // Exports the fixture's one material as it stands at the moment of the call, so container values
  // must be set beforehand. A second call makes a new translator and picks up later changes.
  XPGaseousTranslator* Translate() {
    auto* translator = new XPGaseousTranslator(material, &context);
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
  // A grey through the colour manager as the material's translator converts it.
  OtRGB Converted(float grey) {
    XPGaseousTranslator probe(material, &context);
    return context.GetColorManager().ConvertRGB({grey, grey, grey}, probe.GetProfileConversionMode(), true);
  }

  BaseMaterial* material = nullptr;
};

// Each plain parameter gets a different value, so an id wired to the wrong node parameter would
// show.
TEST_F(XPGaseousTranslatorTest, ValuesAndGradientRamps) {
  BaseContainer* data = material->GetDataInstance();
  data->SetInt32(7004, 2);
  data->SetFloat(7028, 4.0);
  data->SetFloat(7013, 2.2);
  data->SetFloat(7022, 0.25);
  Gradient* gradient = BlackToWhite();
  data->SetData(7000, GeData(CUSTOMDATATYPE_GRADIENT, *gradient));
  Gradient::Free(gradient);
  OtNode* node = Translate()->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(OxNodeGetInt(node, "smoke_channel"), 2);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "smoke_max"), 4.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "smoke_gamma"), 2.2f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "fire_blue"), 0.25f);
  EXPECT_FALSE(OxNodeGetBool(node, "blackbody"));
  // Positions i / 10, the last one exactly 1.
  const std::vector<float> positions = Floats(node, "smoke_color_pos");
  ASSERT_EQ(positions.size(), 11u);
  for (size_t i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(positions[i], static_cast<float>(i) / 10.0f);
  // Compared exactly, unlike the loop above, since a sum of rounded tenths could miss 1.
  EXPECT_EQ(positions[10], 1.0f);
  const OtArray* colors = OxNodeGetArray(node, "smoke_color_col");
  const OtArray* interpolations = OxNodeGetArray(node, "smoke_color_int");
  for (uint32_t i = 0; i < 11; ++i) {
    // On a black-to-white gradient the grey equals the position: sample 3 is 0.3 before
    // conversion.
    const OtRGB expected = Converted(static_cast<float>(i) / 10.0f);
    EXPECT_NEAR(OxArrayGetRGB(colors, i).r, expected.r, 1e-5) << i;
    EXPECT_EQ(OxArrayGetInt(interpolations, i), 2);
  }
  // A slot without a gradient gives black samples.
  EXPECT_FLOAT_EQ(OxArrayGetRGB(OxNodeGetArray(node, "fire_transparency_col"), 10).g, Converted(0.0f).g);
}

TEST_F(XPGaseousTranslatorTest, BlackbodyBitmapFeedsTheFireRamp) {
  BaseContainer* data = material->GetDataInstance();
  // This switch makes the fire ramp sample the bitmap in place of the gradient in 7002.
  data->SetBool(7006, true);
  Gradient* gradient = BlackToWhite();
  data->SetData(7002, GeData(CUSTOMDATATYPE_GRADIENT, *gradient));
  Gradient::Free(gradient);
  // A red row: the ramp follows it, not the black-to-white gradient.
  xp_double::SetBlackbodyBitmap(std::vector<std::array<int, 3>>(25, {255, 0, 0}));
  OtNode* node = Translate()->GetNode();
  // One request serves all eleven samples. The check has to stay ahead of the second export below.
  EXPECT_EQ(xp_double::BlackbodyRequests(), 1);
  // The node's own flag stays off even with the switch on, as the colours are already in the ramp.
  EXPECT_FALSE(OxNodeGetBool(node, "blackbody"));
  const OtArray* colors = OxNodeGetArray(node, "fire_color_col");
  // The two ends tell the sources apart: the gradient would give no red at sample 0 and full green
  // at sample 10, the red row the reverse.
  EXPECT_GT(OxArrayGetRGB(colors, 0).r, 0.5f);
  EXPECT_FLOAT_EQ(OxArrayGetRGB(colors, 10).g, Converted(0.0f).g);

  // No bitmap to be had: black.
  xp_double::SetBlackbodyBitmap({});
  node = Translate()->GetNode();
  // Sample 5 would be mid grey if the ramp fell back on the gradient, which is still set.
  EXPECT_FLOAT_EQ(OxArrayGetRGB(OxNodeGetArray(node, "fire_color_col"), 5).r, Converted(0.0f).r);
}

TEST_F(XPGaseousTranslatorTest, TextureSlotsAndLaterKeys) {
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  material->InsertShader(shader);
  // The shader's translator gets its node before the material is exported, so there is a node for
  // the texture link to point at.
  TestTranslator* shaderTranslator = Make(shader, "image");
  graph.AddTranslator(shaderTranslator);
  shaderTranslator->EnsureNode();
  material->GetDataInstance()->SetLink(7043, shader);
  XPGaseousTranslator* translator = Translate();
  OtNode* node = translator->GetNode();
  EXPECT_EQ(OxNodeGetLink(node, "smoke_texture"), shaderTranslator->GetNode());
  // Only the smoke slot was given a shader; an empty slot leaves its parameter unlinked.
  EXPECT_FALSE(OxNodeIsLinked(node, "fire_texture"));

  // Keys after 0 leave the node alone.
  material->GetDataInstance()->SetFloat(7014, 0.5);
  translator->Export(1);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "fire_opacity"), 0.0f);
}

}  // namespace

}  // namespace xp_gaseous_translator_test
