// A renderer light's colour edited in the attribute view through its shader-link gadget and
// rendered by the interactive renderer: a float EXR chosen for a quad light's colour feeds
// the light in the render, in linear sRGB; a linked material feeds it its colour texture;
// back to a constant, the render has the constant alone. Each edit is one undo step of the
// gadget.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "c4d_customguiplugin.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "hostapp/document_json.h"
#include "ox_testing.h"
#include "plugin/customgui/OstrelShaderLinkCustomGui.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/FloatExrImage.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace light_colour_link_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The started plug-in with the cube example as the active document; the core's render is
// scripted, so that only what the translators gave the renderer counts.
class LightColourLinkTest : public StartedPluginTest {
protected:
  void SetUp() override {
    threadsBefore = hosttest::UnjoinedThreadCount();
    StartedPluginTest::SetUp();
    std::string error;
    doc = hostapp::LoadDocumentJson(std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json", &error);
    ASSERT_NE(doc, nullptr) << error;
    // The document lies in a folder of its own, where the texture is: nothing is copied.
    doc->SetDocumentPath(Filename(folder.Root().c_str()));
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    OxTestingRenderScript script;
    script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED};
    OxTestingSetRenderScript(script);
  }
  void TearDown() override {
    item.reset();
    view.reset();
    IPRenderer::DestroyInstance();
    OxTestingClearRenderScript();
    StartedPluginTest::TearDown();
    // The plug-in's end joined every thread it started (the thumbnail loaders among them),
    // whether or not their events were delivered.
    EXPECT_EQ(hosttest::UnjoinedThreadCount(), threadsBefore);
  }
  // Renders the active document afresh with the interactive renderer; the render's universe.
  OtUniverse* Render() {
    IPRenderer::DestroyInstance();
    doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    IPRenderer* ipr = IPRenderer::GetInstance();
    EXPECT_EQ(ipr->Start(), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ipr->IsRendering() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(ipr->IsRendering());
    return ipr->GetContext() ? ipr->GetContext()->GetUniverse() : nullptr;
  }

  Int32 threadsBefore = 0;
  TempFolderTree folder;
  std::unique_ptr<DescriptionCustomGui> view;
  std::unique_ptr<hosttest::DescriptionItemGadget> item;
};

TEST_F(LightColourLinkTest, AQuadLightsColourLinkedToATextureReachesTheRender) {
  BaseObject* quad = BaseObject::Alloc(kOstrelLightObjectId);
  quad->SetName(String("Quad"));
  quad->GetDataInstance()->SetInt32(101, ParamIdHash("quad_light"));
  doc->InsertObject(quad, nullptr, nullptr);
  const Int32 color = ParamIdHash("quad_light.color");

  // The light's colour is shown with the shader-link gadget.
  view = std::make_unique<DescriptionCustomGui>(BaseContainer(), nullptr, 1);
  view->SetObject(quad);
  item = std::make_unique<hosttest::DescriptionItemGadget>(*view, DescID(DescLevel(color, DTYPE_COLOR, 0)));
  EXPECT_EQ(item->GetGuiId(), kShaderLinkCustomGuiId);
  auto* gadget = dynamic_cast<iOstrelShaderLinkCustomGui*>(item->GetGadget());
  ASSERT_NE(gadget, nullptr);

  // A float EXR: a texture of the light's own, in linear sRGB, in one undo step.
  const std::string exr = testsupport::WriteFloatExr(folder, "glow.exr");
  const size_t steps = doc->GetUndoSteps().size();
  hosttest::ScriptFileSelection(exr);
  hosttest::PickValue(*gadget, SHADERLINK_MODE_POPUP, GeData(Int32(SHADERLINK_MODE_TEXTURE)));
  BaseContainer* state = GetObjectSubContainer(quad->GetDataInstance(), color, false);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetInt32(SHADERLINK_MODE), SHADERLINK_MODE_TEXTURE);
  BaseShader* shader = quad->GetFirstShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(state->GetLink(SHADERLINK_SHADER, doc), shader);
  EXPECT_EQ(shader->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME), String("linear sRGB"));
  ASSERT_GT(doc->GetUndoSteps().size(), steps);
  EXPECT_EQ(doc->GetUndoSteps()[steps].entries.size(), 2u);  // the light changed, its texture made

  OtUniverse* universe = Render();
  ASSERT_NE(universe, nullptr);
  OtNode* light = OxNodeLookUpByName(universe, "/Quad");
  ASSERT_NE(light, nullptr);
  OtNode* texture = OxNodeGetLink(light, "color");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(OxNodeEntryGetName(OxNodeGetNodeEntry(texture)).str(), "image");
  EXPECT_EQ(OxNodeGetStr(texture, "filename").str(), exr);
  // The renderer's name of linear sRGB.
  EXPECT_EQ(OxNodeGetStr(texture, "color_space").str(), "scene-linear Rec.709-sRGB");

  // A material linked in its box: its colour texture feeds the light, in one undo step.
  auto* material = static_cast<Material*>(BaseMaterial::Alloc(Mmaterial));
  doc->InsertMaterial(material);
  BaseShader* paint = BaseShader::Alloc(Xbitmap);
  paint->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename(exr.c_str()));
  material->InsertShader(paint);
  material->GetDataInstance()->SetLink(MATERIAL_COLOR_SHADER, paint);
  hosttest::PickValue(*gadget, SHADERLINK_MODE_POPUP, GeData(Int32(SHADERLINK_MODE_MATERIAL)));
  const size_t materialSteps = doc->GetUndoSteps().size();
  hosttest::PickValue(*gadget, SHADERLINK_MATERIAL_LINK, GeData(static_cast<BaseList2D*>(material)));
  state = GetObjectSubContainer(quad->GetDataInstance(), color, false);
  EXPECT_EQ(state->GetLink(SHADERLINK_MATERIAL, doc), material);
  EXPECT_EQ(quad->GetFirstShader(), nullptr);  // the light's own texture went with the mode
  ASSERT_GT(doc->GetUndoSteps().size(), materialSteps);
  EXPECT_EQ(doc->GetUndoSteps()[materialSteps].entries.size(), 1u);
  universe = Render();
  ASSERT_NE(universe, nullptr);
  light = OxNodeLookUpByName(universe, "/Quad");
  ASSERT_NE(light, nullptr);
  texture = OxNodeGetLink(light, "color");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(OxNodeGetStr(texture, "filename").str(), exr);

  // Back to a constant: the texture goes, the colour stands alone.
  hosttest::PickValue(*gadget, SHADERLINK_MODE_POPUP, GeData(Int32(SHADERLINK_MODE_CONSTANT)));
  hosttest::PickValue(*gadget, SHADERLINK_CONSTANT, GeData(Vector(1, 0, 0)));
  EXPECT_EQ(quad->GetDataInstance()->GetVector(color), Vector(1, 0, 0));
  universe = Render();
  ASSERT_NE(universe, nullptr);
  light = OxNodeLookUpByName(universe, "/Quad");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(OxNodeGetLink(light, "color"), nullptr);
  const OtRGB rgb = OxNodeGetRGB(light, "color");
  EXPECT_FLOAT_EQ(rgb.r, 1.0f);
  EXPECT_FLOAT_EQ(rgb.g, 0.0f);
  EXPECT_FLOAT_EQ(rgb.b, 0.0f);
}

}  // namespace

}  // namespace light_colour_link_test
