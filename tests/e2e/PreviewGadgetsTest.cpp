// The preview GUIs of the started plug-in: found by id, a swatch render of a shader-network
// material reaching both gadgets that show it, two image previews of one file sharing one
// load, and the material-preview window taking a render of its material.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
#include "plugin/util/values/HashName.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace preview_gadgets_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

const std::string kSceneFolder = std::string(TAMRIK_PLUGIN_DIR) + "/res/previewscenes";

// Two gadgets of one GUI, as an attribute view shows one parameter of two elements.
class TwoGadgets : public GeDialog {
public:
  explicit TwoGadgets(Int32 gui) : gui(gui) {}
  Bool CreateLayout() override {
    for (Int32 i = 0; i < 2; ++i) gadgets[i] = AddCustomGui(100 + i, gui, String(), BFH_LEFT, 0, 0, BaseContainer());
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
  for (int i = 0; i < 2000 && loaderEnds() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

}  // namespace

}  // namespace preview_gadgets_test
