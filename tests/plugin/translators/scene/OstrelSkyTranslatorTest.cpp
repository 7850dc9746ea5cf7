// The sky translator: the skydome's frame in each mode, the physical sky feeding its colour,
// the colour correction and attribute string of the dome, camera visibility and the
// environment-cache flush of a rotated physical sky or an edited dome colour.
#include <functional>
#include <string>

#include "c4d_baseshader.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/util/documents/ObjectSubContainer.h"

#include "support/RendererElements.h"
#include "support/ShaderLinkedColour.h"
#include "support/TranslatorFixture.h"
#include "plugin/objects/OstrelSky.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/scene/OstrelSkyPhysicalSkyTranslator.h"
#include "plugin/translators/scene/OstrelSkyTranslator.h"

namespace ostrel_sky_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Most tests go through Translate. Those that need a shader on the colour do its steps by hand
// instead, because the shader has to be fed in after the dome's node exists and before it is
// exported.
class OstrelSkyTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    // An override replaces the base set-up unless it calls it, so this comes first and the lines
    // below add to it.
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    context.SetUnitScale(0.01);
  }
  // Mode 1 is the physical sky. In mode 0 the dome stands alone and has no physical sky
  // translator.
  BaseObject* AddSky(Int32 mode) {
    BaseObject* sky = Add(kOstrelSkyObjectId, "Sky");
    sky->GetDataInstance()->SetInt32(SKY_KIND, mode);
    // Turned a quarter about the host's Y axis: X → -Z, Z → X.
    sky->SetMg(Matrix(Vector(0, 0, 0), Vector(0, 0, -1), Vector(0, 1, 0), Vector(1, 0, 0)));
    return sky;
  }
  OstrelSkyTranslator* Translate(BaseObject* sky) {
    auto* translator = new OstrelSkyTranslator(sky, &context);
    translator->Init();
    // Handed to the graph and not deleted here. The graph can then find the translator by its sky
    // object.
    graph.AddTranslator(translator);
    // The physical sky is exported before the dome, so that its node is ready when the dome links
    // it to its colour. In mode 0 this is null and the step is skipped.
    if (AbstractTranslator* physical = translator->GetPhysicalSkyTranslator()) {
      physical->EnsureNode();
      physical->Export(0);
    }
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  // Only one motion key is prepared, so the matrix array is read at index 0.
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
  // The name is built from the dome's: the object "Sky" gives "/Sky" plus "_physical_sky".
  EXPECT_EQ(OxNodeGetName(physical).str(), "/Sky_physical_sky");
  EXPECT_EQ(OxNodeEntryGetName(OxNodeGetNodeEntry(physical)).str(), "physical_sky");
  // The axes through the handedness flip: X (0, 0, -1) → (0, 0, 1), Z (1, 0, 0) → (-1, 0, 0).
  const OtVector x = OxNodeGetVec(physical, "X"), z = OxNodeGetVec(physical, "Z");
  // The flip negates the parts that mix z with another axis, which is z in the X axis and x in the
  // Z axis. Those are the only non-zero parts here, so both signs turn.
  EXPECT_FLOAT_EQ(x.z, 1.0f);
  EXPECT_FLOAT_EQ(z.x, -1.0f);
  // The dome's own matrix stays the identity although the object is turned. The rotation is
  // already in the physical sky's axes and would otherwise be applied twice. The unit scale of
  // 0.01 does not show in the axes either.
  const OtMatrix m = MatrixOf(dome);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m[r][c], r == c ? 1.0f : 0.0f) << r << c;
  // The helper translator is not mapped to the sky object, so a lookup by that object finds the
  // dome's translator and not this one.
  EXPECT_EQ(translator->GetPhysicalSkyTranslator()->IsElementMapped(), false);
  EXPECT_EQ(graph.FindByElement(sky), translator);
}

TEST_F(OstrelSkyTranslatorTest, DomeFrameIsAQuarterTurnWithOptionalFlip) {
  for (bool flip : {false, true}) {
    BaseObject* sky = AddSky(0);
    // Undoes the quarter turn from AddSky, so that what remains is the frame the dome adds by
    // itself.
    sky->SetMg(Matrix());
    sky->GetDataInstance()->SetBool(ParamIdHash("skydome_light.flip"), flip);
    OstrelSkyTranslator* translator = Translate(sky);
    EXPECT_EQ(translator->GetPhysicalSkyTranslator(), nullptr);
    const Matrix m = translator->GetGlobalMatrix();
    EXPECT_EQ(m.v1, Vector(0, 0, 1)) << flip;
    EXPECT_EQ(m.v2, Vector(0, 1, 0)) << flip;
    // Without the flip, v3 = v1 x v2 = (0, 0, 1) x (0, 1, 0) = (-1, 0, 0), a pure rotation. The
    // flip negates v3 alone, which mirrors the dome.
    EXPECT_EQ(m.v3, flip ? Vector(1, 0, 0) : Vector(-1, 0, 0)) << flip;
  }
}

TEST_F(OstrelSkyTranslatorTest, HiddenFromTheCameraWritesCameraZero) {
  for (bool visible : {true, false}) {
    BaseObject* sky = AddSky(0);
    sky->GetDataInstance()->SetBool(SKY_CAMERA_ENABLED, visible);
    // The same weight is set in both rounds, so the zero can only come from the camera switch.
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
  // Fed in between creating the node and exporting it, since the export is what decides where the
  // shader goes.
  shader_linked_colour::FeedColour(sky, ParamIdHash("skydome_light.color"), surface, graph, context);
  translator->Export(0);
  // A surface cannot serve as a colour, so it is linked to "shader" and the colour is left as a
  // plain, unlinked white: 1 + 1 + 1 = 3.
  EXPECT_EQ(OxNodeGetPtr(dome, "shader"), surface);
  EXPECT_FALSE(OxNodeIsLinked(dome, "color"));
  const OtRGB color = OxNodeGetRGB(dome, "color");
  EXPECT_FLOAT_EQ(color.r + color.g + color.b, 3.0f);
}

TEST_F(OstrelSkyTranslatorTest, ColourCorrectionSitsBetweenTheDomeAndItsColourSource) {
  BaseObject* sky = AddSky(0);
  BaseContainer* bc = sky->GetDataInstance();
  bc->SetBool(ParamIdHash("color_correct.enable"), true);
  bc->SetFloat(ParamIdHash("color_correct.saturation"), 0.5);
  auto* translator = new OstrelSkyTranslator(sky, &context);
  graph.AddTranslator(translator);
  translator->EnsureNode();
  OtNode* dome = translator->GetNode();
  OtNode* image = OxNode(universe, "image", "sky_image");
  shader_linked_colour::FeedColour(sky, ParamIdHash("skydome_light.color"), image, graph, context);
  // The expected chain is image, then colour correction, then dome, with the correction named
  // after the dome.
  translator->Export(0);
  OtNode* correct = OxNodeGetLink(dome, "color");
  ASSERT_NE(correct, nullptr);
  EXPECT_EQ(correct, translator->GetColorCorrectNode());
  EXPECT_EQ(OxNodeGetName(correct).str(), OxNodeGetName(dome).str() + "_color_correct");
  EXPECT_EQ(OxNodeGetLink(correct, "input"), image);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(correct, "saturation"), 0.5f);
  // Exported again, the correction stays the only helper between them.
  translator->Export(0);
  // A second export must neither put a correction on top of the first nor link the image straight
  // to the dome.
  EXPECT_EQ(OxNodeGetLink(dome, "color"), correct);
  EXPECT_EQ(OxNodeGetLink(correct, "input"), image);

  // Not in the physical-sky mode.
  BaseObject* physical = AddSky(1);
  // The switch is on, yet the physical sky is still linked directly and no correction node is
  // made.
  physical->GetDataInstance()->SetBool(ParamIdHash("color_correct.enable"), true);
  OstrelSkyTranslator* physicalTranslator = Translate(physical);
  EXPECT_EQ(physicalTranslator->GetColorCorrectNode(), nullptr);
  EXPECT_EQ(OxNodeEntryGetName(OxNodeGetNodeEntry(OxNodeGetLink(physicalTranslator->GetNode(), "color"))).str(),
            "physical_sky");
}

TEST_F(OstrelSkyTranslatorTest, TheAttributeStringIsAppliedLast) {
  BaseObject* sky = AddSky(0);
  sky->GetDataInstance()->SetFloat(ParamIdHash("skydome_light.camera"), 0.75);
  // The parameter says 0.75 and the string 0.25. Reading 0.25 shows that the string overrides what
  // the parameters wrote.
  sky->GetDataInstance()->SetString(SKY_ATTRIBUTES, String("camera 0.25"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(Translate(sky)->GetNode(), "camera"), 0.25f);
}

TEST_F(OstrelSkyTranslatorTest, DomeColourEditsAskForAnEnvironmentFlush) {
  // One edit and whether it must ask for a flush; the text names the failing case in the output.
  struct Case {
    const char* what;
    std::function<void(BaseObject*, BaseShader*)> edit;
    bool flush;
  };
  // The first case is the control: the loop marks the sky's data as changed every time, so that
  // mark alone must not ask for a flush.
  const Case cases[] = {
      {"nothing", [](BaseObject*, BaseShader*) {}, false},
      {"colour correction switched on",
       [](BaseObject* sky, BaseShader*) { sky->GetDataInstance()->SetBool(ParamIdHash("color_correct.enable"), true); },
       true},
      {"another colour shader",
       [](BaseObject* sky, BaseShader* shader) {
         BaseContainer* record = GetObjectSubContainer(sky->GetDataInstance(), ParamIdHash("skydome_light.color"), true);
         record->SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_TEXTURE);
         record->SetLink(SHADERLINK_SHADER, shader);
       },
       true},
      {"a material dropped",
       [](BaseObject* sky, BaseShader*) {
         BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
         // The material goes into the sky's document before it is linked, since a link is resolved
         // through the document.
         sky->GetDocument()->InsertMaterial(material);
         BaseContainer* record = GetObjectSubContainer(sky->GetDataInstance(), ParamIdHash("skydome_light.color"), true);
         record->SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_MATERIAL);
         record->SetLink(SHADERLINK_MATERIAL, material);
       },
       true},
      {"resolution", [](BaseObject* sky, BaseShader*) { sky->GetDataInstance()->SetFloat(ParamIdHash("skydome_light.resolution"), 4096.0); },
       true},
  };
  for (const Case& c : cases) {
    BaseObject* sky = AddSky(0);
    // Every case gets a shader, used or not, and gets it before the snapshot, so that inserting it
    // does not count as the edit.
    BaseShader* shader = BaseShader::Alloc(Xbitmap);
    sky->InsertShader(shader);
    OstrelSkyTranslator* translator = Translate(sky);
    // The snapshot is what later changes are compared with, so it must come after the export and
    // before the edit.
    translator->StoreDirtySnapshot();
    sky->SetDirty(DIRTYFLAGS_DATA);
    c.edit(sky, shader);
    EXPECT_EQ(translator->IsDirtyFor(kSkyUpdateFlush), c.flush) << c.what;
  }
}

TEST_F(OstrelSkyTranslatorTest, RotatedPhysicalSkyAsksForAnEnvironmentFlush) {
  BaseObject* sky = AddSky(1);
  OstrelSkyTranslator* translator = Translate(sky);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  // Taken again after the query, so that the rotation below is the only difference.
  translator->StoreDirtySnapshot();
  // AddSky left the object a quarter turned, so going back to the identity is a real rotation. It
  // counts as a matrix change and also asks for the flush.
  sky->SetMg(Matrix());
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
  EXPECT_TRUE(translator->IsDirtyFor(kSkyUpdateFlush));
}

}  // namespace

}  // namespace ostrel_sky_translator_test
