// The preview GUIs of the started plug-in: found by id, a swatch render of a shader-network
// material reaching both gadgets that show it, two image previews of one file sharing one
// load, the material-preview window taking a render of its material, and, through `host`, an
// image node's attributes showing its file's thumbnail once the user expands the GUI.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "c4d_materialpreview.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "host_testing_swatch.h"
#include "hostapp/host.h"
#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/customgui/OstrelImgPreviewCustomGui.h"
#include "plugin/customgui/OstrelMatPreviewCustomGui.h"
#include "plugin/customgui/OstrelMatPreviewWindow.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/ids/HashName.h"
#include "support/StartedPluginFixture.h"
#include "support/ProgramRun.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace preview_gadgets_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using json = nlohmann::json;

const std::string kSceneFolder = std::string(TAMRIK_PLUGIN_DIR) + "/res/previewscenes";

// Two gadgets of one GUI, as an attribute view shows one parameter of two elements.
class TwoGadgets : public GeDialog {
public:
  explicit TwoGadgets(Int32 gui) : gui(gui) {}
  Bool CreateLayout() override {
    for (Int32 i = 0; i < 2; ++i) {
      gadgets[i] = AddCustomGui(100 + i, gui, String(), BFH_LEFT, 0, 0, BaseContainer());
      // The expanded layout, the one that shows the picture.
      if (auto* expandable = dynamic_cast<iCustomGui*>(gadgets[i])) expandable->SetLayoutMode(LAYOUTMODE_MAXIMIZED);
    }
    return gadgets[0] && gadgets[1];
  }
  Int32 gui;
  C4DGadget* gadgets[2] = {nullptr, nullptr};
};

Int32 RedOf(GeUserArea& area, Int32 x, Int32 y) {
  Int32 r = 0, g = 0, b = 0;
  hosttest::UserAreaPixel(area, x, y, r, g, b);
  return r;
}

class PreviewGadgets : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    Message(C4DPL_STARTACTIVITY);
  }
  void TearDown() override {
    hosttest::SetPreviewSceneFolder("");
    StartedPluginTest::TearDown();
  }
};

TEST_F(PreviewGadgets, ThePreviewGuisAndTheirDataTypesAreRegistered) {
  for (Int32 gui : {Int32(kOstrelImgPreviewCustomGui), Int32(kOstrelMatPreviewCustomGui)})
    EXPECT_NE(FindPlugin(gui, PLUGINTYPE_CUSTOMGUI), nullptr) << gui;
  for (Int32 type : {Int32(kOstrelImgPreviewDataType), Int32(kOstrelMatPreviewDataType)})
    EXPECT_NE(FindCustomDataTypePlugin(type), nullptr) << type;
  EXPECT_NE(PeekMatPreviewWindow(), nullptr) << "the window is made when the activity starts";
}

TEST_F(PreviewGadgets, OneSwatchRenderReachesBothGadgetsOfTheMaterial) {
  hosttest::SetPreviewSceneFolder(kSceneFolder);
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  ASSERT_NE(material, nullptr);
  doc->InsertMaterial(material);
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
  GvNode* lambert = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId,
                                                            static_cast<Int32>(HashName("lambert")), 0, 0, nullptr);
  ASSERT_NE(lambert, nullptr);
  lambert->GetOpContainerInstance()->SetVector(static_cast<Int32>(HashName("lambert.Kd_color")), Vector(1, 0, 0));
  OstrelShaderNetwork::ConnectToGvRoot(lambert, 0, OSTREL_ROOT_PORT_SHADER);

  TwoGadgets dialog(kOstrelMatPreviewCustomGui);
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  const GeData value = material->GetDataInstance()->GetData(kOstrelMatPreviewEntry);
  for (C4DGadget* gadget : dialog.gadgets) static_cast<iOstrelMatPreviewCustomGui*>(gadget)->SetData(value);
  BaseBitmap* swatch = BaseBitmap::Alloc();
  ASSERT_EQ(hosttest::RenderMaterialSwatch(material, 64, 64, swatch), 0);
  for (C4DGadget* gadget : dialog.gadgets) {
    ImageArea& area = static_cast<iOstrelMatPreviewCustomGui*>(gadget)->GetArea();
    hosttest::LayoutUserArea(area, 120, 120);
    hosttest::RedrawUserArea(area);
    EXPECT_GT(RedOf(area, 60, 60), 20) << "the red sphere";
  }
  BaseBitmap::Free(swatch);
  dialog.Close();
}

TEST_F(PreviewGadgets, TwoImagePreviewsOfOneFileLoadItOnceAndBothShowItAfterTheReload) {
  TempFolderTree folders;
  const std::string path = folders.Path("red.png");
  BaseBitmap* picture = BaseBitmap::Alloc();
  picture->Init(32, 32, 24);
  picture->Clear(255, 0, 0);
  ASSERT_EQ(picture->Save(Filename(path.c_str()), FILTER_PNG), IMAGERESULT_OK);
  BaseBitmap::Free(picture);

  TwoGadgets dialog(kOstrelImgPreviewCustomGui);
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  OstrelImgPreviewData value;
  SetImgPreviewFile(value, Filename(path.c_str()));
  for (C4DGadget* gadget : dialog.gadgets) {
    auto* preview = static_cast<iOstrelImgPreviewCustomGui*>(gadget);
    preview->SetData(GeData(kOstrelImgPreviewDataType, value));
    hosttest::LayoutUserArea(preview->GetArea(), 120, 120);
    hosttest::RedrawUserArea(preview->GetArea());
  }
  // Each finished load posts one reload event.
  const auto loaderEnds = [] {
    const auto events = hosttest::PostedSpecialEvents();
    return std::count_if(events.begin(), events.end(), [](const auto& e) {
      return e.id == kOstrelImgPreviewCustomGui && e.p1 == kImgPreviewRedrawMessage;
    });
  };
  EXPECT_TRUE(hosttest::WaitForPostedSpecialEvents(kOstrelImgPreviewCustomGui, kImgPreviewRedrawMessage, 1, 4000));
  ASSERT_EQ(loaderEnds(), 1);
  hostapp::DeliverSpecialEvents();
  for (C4DGadget* gadget : dialog.gadgets) {
    ImageArea& area = static_cast<iOstrelImgPreviewCustomGui*>(gadget)->GetArea();
    hosttest::RedrawUserArea(area);
    EXPECT_GT(RedOf(area, 60, 60), 200);
  }
  EXPECT_EQ(loaderEnds(), 1);
  dialog.Close();
}


// The image node Tex of a shader-network material, its file a picture red on its left half and
// blue on its right, through `host -load DOC -answers STEPS`.
constexpr int kRendererShaderNode = 1033990;
constexpr int kImageEntry = 262700200;
constexpr int kImageFilename = 1737748425;
constexpr int kImagePreview = 581942520;  // the image node's preview value, shown by the image-preview GUI

std::string ImageNodeDocument(TempFolderTree& folder) {
  BaseBitmap* picture = BaseBitmap::Alloc();
  picture->Init(64, 64, 24);
  for (Int32 y = 0; y < 64; ++y)
    for (Int32 x = 0; x < 64; ++x) picture->SetPixel(x, y, x < 32 ? 255 : 0, 0, x < 32 ? 0 : 255);
  EXPECT_EQ(picture->Save(Filename(folder.Path("halves.png").c_str()), FILTER_PNG), IMAGERESULT_OK);
  BaseBitmap::Free(picture);
  const json tex = {{"type", kRendererShaderNode},
                    {"name", "Tex"},
                    {"position", {100, 100, 0}},
                    {"parameters", {{"200", kImageEntry}, {std::to_string(kImageFilename), {{"file", folder.Path("halves.png")}}}}}};
  const json document = {{"name", "preview"},
                         {"fps", 30},
                         {"frame", 0},
                         {"objects", json::array()},
                         {"materials", {{{"type", 1033991}, {"name", "Net"}, {"graph", {{"nodes", {tex}}, {"connections", json::array()}}}}}}};
  return folder.AddFile("preview.json", document.dump(1));
}

testsupport::ProgramRun RunAnswers(TempFolderTree& folder, const std::string& document, const std::string& steps) {
  const std::string answers = folder.AddFile("answers.json", "{\"steps\": [" + steps + "]}");
  return testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document, "-answers", answers}, folder.Root());
}

const std::string kPreviewRow =
    R"({"attributes": {"element": "Tex", "parameter": )" + std::to_string(kImagePreview) + "}, ";

// The node's attributes show its preview in the image-preview GUI: expanded, it draws the
// thumbnail its loader read off the main thread at the thumbnail's size, the file's left half
// red and its right half blue; compact, it shows no picture.
TEST(PreviewGadgetsInHost, TheImageNodesAttributesShowItsFilesThumbnailInTheExpandedLayout) {
  TempFolderTree folder;
  const std::string document = ImageNodeDocument(folder);
  const testsupport::ProgramRun run = RunAnswers(
      folder, document,
      kPreviewRow + R"("layout": "expanded"},)" + kPreviewRow +
          R"("wait": {"shown": 1, "at": [20, 60], "colour": [255, 0, 0]}},)" + kPreviewRow +
          R"("read": 1, "at": [100, 60]})");
  ASSERT_EQ(run.status, 0) << testsupport::Joined(run.lines);
  const std::string shown = "the gadget 1 of attributes \"Tex\" (parameter " + std::to_string(kImagePreview) + ") shows the colour ";
  EXPECT_NE(testsupport::Joined(run.lines).find(shown + "(0, 0, 255) at (100, 60)"), std::string::npos)
      << testsupport::Joined(run.lines);

  // The host lays the thumbnail out at its pixel size, 120 by 120 for the default size.
  const testsupport::ProgramRun outside =
      RunAnswers(folder, document, kPreviewRow + R"("layout": "expanded"},)" + kPreviewRow + R"("read": 1, "at": [130, 60]})");
  EXPECT_NE(outside.status, 0);
  EXPECT_NE(testsupport::Joined(outside.lines).find("steps[1]: the point (130, 60) lies outside the user area"), std::string::npos)
      << testsupport::Joined(outside.lines);

  const testsupport::ProgramRun compact = RunAnswers(
      folder, document, kPreviewRow + R"("layout": "expanded"},)" + kPreviewRow + R"("layout": "compact"},)" + kPreviewRow +
                            R"("read": 1, "at": [20, 60]})");
  EXPECT_NE(compact.status, 0);
  EXPECT_NE(testsupport::Joined(compact.lines).find("steps[2]: the gadget 1 of attributes \"Tex\""), std::string::npos)
      << testsupport::Joined(compact.lines);
}

}  // namespace

}  // namespace preview_gadgets_test
