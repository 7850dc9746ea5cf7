// The background translator: the frame from the texture tag, the material's image, the
// colour outside the frame and the transmission visibility graph.
#include <string>

#include "support/NodeSpaceModule.h"
#include "support/RendererElements.h"
#include "support/TranslatorFixture.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/scene/BackgroundTranslator.h"
#include "host_testing.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/registry/NodeEntryRegistries.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

namespace background_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Hashed parameter id of a dotted name. A colour's shader link sits at the id one above it, hence
// the `+ 1` in the offscreen colour test.
Int32 Id(const char* name) { return ParamIdHash(name); }

// A shader translator of a chosen classification.
class ClassifiedTranslator : public TestTranslator {
public:
  // The node entry is "image" whatever the classes are, so a test that refuses this shader does so
  // by its classification and not by its node type.
  ClassifiedTranslator(BaseList2D* element, RenderContext* context, Int32 classes)
      : TestTranslator(element, context, "image"), classes(classes) {}
  // One shared bit is enough. The tests pass 0x4 for a shader that is accepted as a texture and
  // 0x1 for one that is refused.
  bool HasShaderClassification(Int32 bits) override { return (classes & bits) != 0; }
  Int32 classes;
};

class BackgroundTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    // Distances reach the renderer times 0.01, so 500 scene units are expected as 5.
    context.SetUnitScale(0.01);
    // Read after the base SetUp, because the universe belongs to the base fixture.
    options = OxUniverseGetOptions(universe);
  }
  void TearDown() override {
    host_testing::ClearNodeTemplates();  // those of the node-material cases
    // Only a test that called UseThePluginsMetadata has replaced the modules, session and
    // registries. They are put back before the base fixture is torn down, so that the next test
    // does not start with them.
    if (pluginMetadata) {
      ModuleManager::GetInstance().Clear();
      RendererSessionState::Get(false).Reset();
      ResetNodeEntryRegistries();
    }
    TranslatorTest::TearDown();
  }
  // The shader registry classifies entries by the plug-in's own metadata, as after its start.
  // The fixture's session began before the plug-in folder was known, so its metadata is
  // loaded here and the registries read again.
  void UseThePluginsMetadata() {
    // Set before anything is changed, so TearDown undoes the work even when a later step fails.
    pluginMetadata = true;
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    RendererSessionState::Get(false).Reset();
    // The order matters: the session is reset first, as that would otherwise come after the load,
    // and the registries are reset last so that their next reading sees the loaded metadata.
    EXPECT_TRUE(OxMetaDataLoadFile(TAMRIK_PLUGIN_DIR "/res/tamrik.mtd"));
    ResetNodeEntryRegistries();
  }
  bool pluginMetadata = false;
  // A background with a texture tag of a standard material; the material through `out`.
  BaseObject* AddBackground(BaseContainer** frame = nullptr, BaseMaterial** out = nullptr) {
    // Each call makes a new background with its own material, so cases in one test do not share
    // settings.
    BaseObject* background = Add(Obackground, "Background");
    BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String("Sky"));
    doc->InsertMaterial(material);
    auto* tag = static_cast<TextureTag*>(background->MakeTag(Ttexture));
    tag->SetMaterial(material);
    // This is the tag's live container and not a copy. Values a test writes to it before Translate
    // are the ones the translator reads.
    if (frame) *frame = tag->GetDataInstance();
    if (out) *out = material;
    return background;
  }
  // A background with a texture tag of a node material whose surface root is a node of the
  // entry.
  BaseObject* AddNodeMaterialBackground(const char* name, const char* rootEntry) {
    BaseObject* background = Add(Obackground, name);
    BaseMaterial* material =
        OstrelShaderNetwork::CreateNodeMaterial(doc, String(name), ParamIdOfPortIdText(rootEntry), String());
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_NE(material, nullptr) << rootEntry;
    static_cast<TextureTag*>(background->MakeTag(Ttexture))->SetMaterial(material);
    return background;
  }
  BaseContainer* Settings(BaseObject* background) {
    BaseTag* tag = background->GetTag(kOstrelObjectTagId);
    // An existing tag is reused, so repeated calls for one background write to the same settings.
    return (tag ? tag : background->MakeTag(kOstrelObjectTagId))->GetDataInstance();
  }
  // A shader with a translator in the graph.
  BaseShader* AddShader(BaseMaterial* owner, Int32 classes, TestTranslator** translator = nullptr) {
    BaseShader* shader = BaseShader::Alloc(Xbitmap);
    owner->InsertShader(shader);
    // The shader's translator has to be in the graph, with its node made, before the background is
    // translated; the background's link is then expected to lead to this very node.
    auto* made = new ClassifiedTranslator(shader, &context, classes);
    graph.AddTranslator(made);
    made->EnsureNode();
    if (translator) *translator = made;
    return shader;
  }
  // Runs the steps in the order the translator needs: into the graph, Init, node, export. Every
  // call makes a new translator, even for a background translated before.
  BackgroundTranslator* Translate(BaseObject* background) {
    auto* translator = new BackgroundTranslator(background, &context);
    graph.AddTranslator(translator);
    translator->Init();
    translator->EnsureNode();
    // A translator that made no node is returned without an export, so callers can still inspect
    // it.
    if (translator->GetNode()) translator->Export(0);
    return translator;
  }
  static OtVector2 Vec2(OtNode* node, const char* name) { return OxNodeGetVec2(node, name); }
  static std::string Str(OtNode* node, const char* name) { return OxNodeGetStr(node, name).str(); }

  OtNode* options = nullptr;
};

TEST_F(BackgroundTranslatorTest, FrameFromTheTextureTag) {
  struct Case {
    bool tiling;
    // Repeats per axis. Zero means endless tiling, which gives "periodic" with a repeat of 1; with
    // tiling off the numbers are ignored, as the 5, 5 case shows.
    double ru, rv;
    const char* wrapU;
    const char* wrapV;
    // The expected scale is the tag's length times the repeat: length 0.5 with 3 repeats gives
    // 1.5, and length 2 with 2 repeats gives 4.
    float repeatU, repeatV, scaleU, scaleV;
  } cases[] = {
      {false, 5, 5, "color", "color", 1, 1, 2, 0.5f},
      {true, 0, 3, "periodic", "color", 1, 3, 2, 1.5f},
      {true, 2, 0, "color", "periodic", 2, 1, 4, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tiling << " " << c.ru << " " << c.rv);
    BaseContainer* frame = nullptr;
    BaseObject* background = AddBackground(&frame);
    frame->SetFloat(TEXTURETAG_OFFSETX, 0.1);
    frame->SetFloat(TEXTURETAG_OFFSETY, 0.2);
    frame->SetFloat(TEXTURETAG_LENGTHX, 2.0);
    frame->SetFloat(TEXTURETAG_LENGTHY, 0.5);
    frame->SetBool(TEXTURETAG_TILE, c.tiling);
    frame->SetFloat(TEXTURETAG_TILESX, c.ru);
    frame->SetFloat(TEXTURETAG_TILESY, c.rv);
    BackgroundTranslator* translator = Translate(background);
    EXPECT_TRUE(translator->IsBackground());
    EXPECT_TRUE(translator->IsEnabled());
    OtNode* node = translator->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Str(node, "wrap_frame_u"), c.wrapU);
    EXPECT_EQ(Str(node, "wrap_frame_v"), c.wrapV);
    EXPECT_FLOAT_EQ(Vec2(node, "repeat").x, c.repeatU);
    EXPECT_FLOAT_EQ(Vec2(node, "repeat").y, c.repeatV);
    EXPECT_FLOAT_EQ(Vec2(node, "scale_frame").x, c.scaleU);
    EXPECT_FLOAT_EQ(Vec2(node, "scale_frame").y, c.scaleV);
    EXPECT_FLOAT_EQ(Vec2(node, "translate_frame").x, 0.1f);
    // The vertical offset changes sign on its way to the renderer, while the horizontal one keeps
    // it.
    EXPECT_FLOAT_EQ(Vec2(node, "translate_frame").y, -0.2f);
    EXPECT_FLOAT_EQ(Vec2(node, "pivot_frame").y, 1.0f);
  }
}

TEST_F(BackgroundTranslatorTest, ImageFromTheMaterial) {
  BaseMaterial* material = nullptr;
  BaseObject* plain = AddBackground(nullptr, &material);
  material->GetDataInstance()->SetVector(MATERIAL_COLOR_COLOR, Vector(0.2, 0.4, 0.6));
  OtNode* node = Translate(plain)->GetNode();
  EXPECT_FALSE(OxNodeIsLinked(node, "passthrough"));
  const OtRGBA color = OxNodeGetRGBA(node, "passthrough");
  // Only the order of the channels is compared, so the check does not depend on how the colour's
  // values are converted.
  EXPECT_GT(color.b, color.r);
  EXPECT_FLOAT_EQ(color.a, 1.0f);

  BaseMaterial* textured = nullptr;
  BaseObject* withShader = AddBackground(nullptr, &textured);
  TestTranslator* image = nullptr;
  // The shader goes into the material's colour channel; the background must link to the image's
  // node directly, with nothing in between.
  textured->GetDataInstance()->SetLink(MATERIAL_COLOR_SHADER, AddShader(textured, 0x4, &image));
  node = Translate(withShader)->GetNode();
  EXPECT_EQ(OxNodeGetLink(node, "passthrough"), image->GetNode());
  EXPECT_FLOAT_EQ(OxNodeGetRGBA(node, "passthrough").g, 1.0f);
}

TEST_F(BackgroundTranslatorTest, WithoutAUsableMaterialNothingRenders) {
  BaseObject* empty = Add(Obackground, "Empty");
  // No texture tag, so no material. IsEnabled can answer on a translator that has neither a node
  // nor a place in the graph.
  EXPECT_FALSE(BackgroundTranslator(empty, &context).IsEnabled());
  // A node material whose surface root is a surface shader is no background.
  UseThePluginsMetadata();
  const NodeSpaceModule nodeSpace(NodeSpaceModule::Nodes::ShaderNodes);
  BaseObject* nodeBased = AddNodeMaterialBackground("Sky", "standard_surface");
  BackgroundTranslator translator(nodeBased, &context);
  EXPECT_FALSE(translator.IsEnabled());
  // Asking IsEnabled must stay silent. The count is taken before the lookup below, which does
  // write the message.
  EXPECT_EQ(RendererMessageCount("Invalid background shader"), 0);
  // With true the lookup reports the refused material, and the message names it.
  EXPECT_EQ(translator.FindBackgroundTextureTag(true), nullptr);
  EXPECT_EQ(RendererMessageCount("Invalid background shader: Sky"), 1);
}

TEST_F(BackgroundTranslatorTest, ANodeMaterialWithATextureAtItsRootIsABackground) {
  const NodeSpaceModule nodeSpace(NodeSpaceModule::Nodes::ShaderNodes);
  // The same kind of material as in the test above, but with an "image" node at its root, which is
  // accepted.
  BaseObject* background = AddNodeMaterialBackground("Plate", "image");
  BackgroundTranslator translator(background, &context);
  EXPECT_TRUE(translator.IsEnabled());
  ASSERT_NE(translator.GetBackgroundMaterial(), nullptr);
  EXPECT_EQ(translator.GetBackgroundMaterial()->GetName(), String("Plate"));
  // Reporting is asked for here too, so the zero count below shows that there was nothing to
  // refuse.
  EXPECT_NE(translator.FindBackgroundTextureTag(true), nullptr);
  EXPECT_EQ(RendererMessageCount("Invalid background shader"), 0);
}

TEST_F(BackgroundTranslatorTest, ColourOutsideTheFrame) {
  BaseMaterial* material = nullptr;
  BaseObject* background = AddBackground(nullptr, &material);
  BaseContainer* settings = Settings(background);
  settings->SetVector(Id("background.offscreen_color"), Vector(1, 0, 0));
  TestTranslator* texture = nullptr;
  settings->SetLink(Id("background.offscreen_color") + 1, AddShader(material, 0x4, &texture));
  OtNode* node = Translate(background)->GetNode();
  EXPECT_EQ(OxNodeGetLink(node, "wrap_frame_color"), texture->GetNode());
  // The colour is written as well as the link, so the red is still on the parameter beneath the
  // texture.
  EXPECT_GT(OxNodeGetRGBA(node, "wrap_frame_color").r, 0.5f);

  // A shader that is no texture is refused and only the colour stays.
  BaseObject* other = AddBackground(nullptr, &material);
  // 0x1 shares no bit with the 0x4 used above, so the link is dropped with one message that
  // carries the shader's name.
  BaseShader* surface = AddShader(material, 0x1);
  surface->SetName(String("Surface"));
  Settings(other)->SetLink(Id("background.offscreen_color") + 1, surface);
  node = Translate(other)->GetNode();
  EXPECT_FALSE(OxNodeIsLinked(node, "wrap_frame_color"));
  EXPECT_EQ(RendererMessageCount("Surface is not valid for Background offscreen_color"), 1);
}

TEST_F(BackgroundTranslatorTest, TransmissionVisibilityGraph) {
  BaseObject* background = AddBackground();
  OtNode* node = Translate(background)->GetNode();
  // The value without any settings; no uvcoords graph is built either.
  EXPECT_EQ(OxNodeGetByte(options, "background_visibility"), 1);
  EXPECT_FALSE(OxNodeIsLinked(node, "uvcoords"));

  // At the camera's far clip; a camera without one gives 10000 scene units.
  OtNode* camera = OxNode(universe, "persp_camera", "/Camera");
  OxNodeSetFlt(camera, "far_clip", 1e30f);
  // The camera must be on the options before the background is translated, as its far clip gives
  // the distance.
  OxNodeSetPtr(options, "camera", camera);
  BaseContainer* settings = Settings(background);
  settings->SetBool(Id("background.visible_in_transmission"), true);
  settings->SetBool(Id("background.render_as_object"), true);
  node = Translate(background)->GetNode();
  // 13 is the default 1 with 4 and 8 added.
  EXPECT_EQ(OxNodeGetByte(options, "background_visibility"), 13);
  // The graph's nodes have fixed names in the universe, so they can be looked up without the
  // translator.
  OtNode* uvcoords = OxNodeLookUpByName(universe, "__background_uvcoords");
  ASSERT_NE(uvcoords, nullptr);
  EXPECT_EQ(OxNodeGetLink(node, "uvcoords"), uvcoords);
  EXPECT_EQ(OxNodeGetLink(uvcoords, "Rd"), OxNodeLookUpByName(universe, "__background_Rd"));
  EXPECT_EQ(OxNodeGetStr(OxNodeLookUpByName(universe, "__background_sy"), "variable").str(), "sy");
  EXPECT_EQ(OxNodeGetInt(uvcoords, "render_as_object"), 1);
  // 10000 scene units times the unit scale of 0.01.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(uvcoords, "dist"), 100.0f);

  // Mode 1 takes the distance from the settings in place of the far clip.
  settings->SetInt32(Id("background.distance_mode"), 1);
  settings->SetFloat(Id("background.distance"), 500.0);
  // A second translator for the same background updates the existing uvcoords node, so the pointer
  // found earlier is read again below: 500 times 0.01 is 5.
  Translate(background);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(uvcoords, "dist"), 5.0f);
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

}  // namespace

}  // namespace background_translator_test
