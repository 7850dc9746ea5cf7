// The noise shader's "c4d_noise" node: the parameter table both ways, motion steps, and when
// a time change makes the noise dirty.
#include <memory>

#include "c4d_baseshader.h"
#include "c4d_hosttypes.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/translators/shaders/NoiseShaderTranslator.h"
#include "support/TranslatorFixture.h"

namespace noise_shader_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Drives the noise translator against a host shader that is made afresh for each test in a 30 fps
// document. SetUp puts the shader into a material, and Exported then runs Init, CreateNode,
// PrepareMotionKeys and Export in that order. The tests feed the translator through two pieces of
// shared state, the shader's data container and the document time, and read the renderer node it
// produced. The dirty test depends on order as well: the snapshot has to be stored before the time
// moves.
class NoiseShader : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    doc->SetFps(30);
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    shader = BaseShader::Alloc(Xnoise);
    material->InsertShader(shader);
  }
  // The caller owns the returned translator, so a test can go on to export a further motion step
  // or ask for dirty flags on the same object.
  std::unique_ptr<NoiseShaderTranslator> Exported(Int32 step = 0) {
    auto translator = std::make_unique<NoiseShaderTranslator>(shader, &context);
    translator->Init();
    translator->CreateNode();
    translator->PrepareMotionKeys(1);
    translator->Export(step);
    return translator;
  }
  static OtVector Vec(OtNode* node, const char* name) { return OxNodeGetVec(node, OtString(name)); }

  BaseMaterial* material = nullptr;
  BaseShader* shader = nullptr;
};

TEST_F(NoiseShader, ParametersThereAndBack) {
  BaseContainer* data = shader->GetDataInstance();
  data->SetInt32(SLA_NOISE_NOISE, 2001);
  // Host code 2101 has to come out as renderer index 2 and return as 2101; likewise noise 2001
  // becomes 0 and returns as 2001.
  data->SetInt32(SLA_NOISE_SPACE, 2099 + 2);
  data->SetInt32(SLA_NOISE_SEED, 12);
  data->SetFloat(SLA_NOISE_OCTAVES, 3.5);
  data->SetVector(SLA_NOISE_RELATIVE_SCALE, Vector(1, 2, 4));
  data->SetVector(SLA_NOISE_MOVEMENT, Vector(1, 2, 3));
  data->SetFloat(SLA_NOISE_SPEED, 0.5);
  data->SetBool(SLA_NOISE_ABSOLUTE, true);
  data->SetFloat(SLA_NOISE_HIGH_CLIP, 0.75);
  data->SetVector(SLA_NOISE_COLOR1, Vector(0.25, 0.5, 1));
  // With scale 0.01 the movement (1, 2, 3) becomes (0.01, 0.02, -0.03): lengths are scaled and z
  // changes sign.
  context.SetUnitScale(0.01);
  // Frame 15 at 30 fps is 0.5 s, the value expected in the node's "time".
  doc->SetTime(BaseTime(15, 30));

  auto translator = Exported();
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(OxNodeEntryGetName(OxNodeGetNodeEntry(node)).c_str(), "c4d_noise");
  EXPECT_EQ(OxNodeGetInt(node, OtString("noise")), 0);
  EXPECT_EQ(OxNodeGetInt(node, OtString("space")), 2);
  EXPECT_EQ(OxNodeGetInt(node, OtString("seed")), 12);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("octaves")), 3.5f);
  EXPECT_FLOAT_EQ(Vec(node, "relative_scale").z, 4.0f);
  const OtVector movement = Vec(node, "movement");
  EXPECT_FLOAT_EQ(movement.x, 0.01f);
  EXPECT_FLOAT_EQ(movement.y, 0.02f);
  EXPECT_FLOAT_EQ(movement.z, -0.03f);
  EXPECT_TRUE(OxNodeGetBool(node, OtString("absolute")));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("time")), 0.5f);
  const OtRGB color1 = OxNodeGetRGB(node, OtString("color1"));
  EXPECT_FLOAT_EQ(color1.g, 0.5f);  // the fixture's colour management converts nothing

  // Back into another host noise shader.
  BaseShader* imported = BaseShader::Alloc(Xnoise);
  material->InsertShader(imported);
  OstrelBaseShaderNode target(imported);
  // The scale of 100 undoes the 0.01 of the export, and z is flipped again: -0.03 * 100 = -3,
  // which becomes 3.
  NoiseShaderTranslator::ImportNoiseShader(node, &target, 100.0, context.GetColorManager());
  const BaseContainer* back = imported->GetDataInstance();
  EXPECT_EQ(back->GetInt32(SLA_NOISE_NOISE), 2001);
  EXPECT_EQ(back->GetInt32(SLA_NOISE_SPACE), 2101);
  EXPECT_EQ(back->GetInt32(SLA_NOISE_SEED), 12);
  EXPECT_DOUBLE_EQ(back->GetFloat(SLA_NOISE_HIGH_CLIP), 0.75);
  const Vector moved = back->GetVector(SLA_NOISE_MOVEMENT);
  // The movement went through single-precision floats on the node, so the comparison needs a
  // tolerance.
  EXPECT_NEAR(moved.x, 1.0, 1e-5);
  EXPECT_NEAR(moved.z, 3.0, 1e-5);
  EXPECT_NEAR(back->GetVector(SLA_NOISE_COLOR1).y, 0.5, 1e-6);
  EXPECT_TRUE(back->GetBool(SLA_NOISE_ABSOLUTE));

  // A null node has to leave the target alone, so the seed imported before is still 12.
  NoiseShaderTranslator::ImportNoiseShader(nullptr, &target, 1.0, context.GetColorManager());  // nothing
  EXPECT_EQ(back->GetInt32(SLA_NOISE_SEED), 12);
}

// The shader's seed changes from 5 to 9 between the two exports, so a step 1 that wrote the
// parameters again would show 9.
TEST_F(NoiseShader, LaterMotionStepsKeepTheFirstStepsValues) {
  shader->GetDataInstance()->SetInt32(SLA_NOISE_SEED, 5);
  auto translator = Exported(0);
  shader->GetDataInstance()->SetInt32(SLA_NOISE_SEED, 9);
  translator->Export(1);
  EXPECT_EQ(OxNodeGetInt(translator->GetNode(), OtString("seed")), 5);
}

TEST_F(NoiseShader, OnlyAnAnimatedNoiseIsDirtiedByTime) {
  struct Case {
    Float animationSpeed, speed;
    Vector movement;
    bool dirty;
  };
  // Time matters when the animation speed is not zero, or when speed and movement are both
  // non-zero. Row three has speed 1 with no movement, so nothing moves and the noise stays clean.
  const Case cases[] = {
      {0.0, 0.0, Vector(0, 0, 1), false},
      {0.0, 1.0, Vector(0, 0, 1), true},
      {0.0, 1.0, Vector(0, 0, 0), false},
      {0.5, 0.0, Vector(0, 0, 0), true},
  };
  for (const Case& c : cases) {
    BaseContainer* data = shader->GetDataInstance();
    data->SetFloat(SLA_NOISE_ANIMATION_SPEED, c.animationSpeed);
    data->SetFloat(SLA_NOISE_SPEED, c.speed);
    data->SetVector(SLA_NOISE_MOVEMENT, c.movement);
    doc->SetTime(BaseTime(1, 30));
    auto translator = Exported();
    translator->StoreDirtySnapshot();
    // The flags start from zero, so a data bit seen below was set by the dirty computation itself.
    translator->SetDirtyFlags(0);
    translator->ComputeDirtyFlags();
    EXPECT_EQ(translator->GetDirtyFlags() & kDirtyData, 0) << "same time";
    doc->SetTime(BaseTime(2, 30));
    // The flags are not cleared again: the check above already found the data bit unset, so a bit
    // found now comes from the step to frame 2.
    translator->ComputeDirtyFlags();
    EXPECT_EQ((translator->GetDirtyFlags() & kDirtyData) != 0, c.dirty)
        << c.animationSpeed << " " << c.speed << " " << c.movement.z;
  }
}

}  // namespace

}  // namespace noise_shader_translator_test
