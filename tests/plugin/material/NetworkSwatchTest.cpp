// Swatches of the shader-network material through the host's swatch loop on the plug-in's
// preview scene "Ostrel Sphere".
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <fstream>
#include <sstream>

#include "c4d_materialpreview.h"
#include "c4d_materialpreview_messages.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "host_testing_swatch.h"
#include "ox_testing_hold.h"
#include "plugin/customgui/OstrelMatPreviewWindow.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/ids/HashName.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace network_swatch_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The compile-time plug-in folder leads to the preview scenes. SetUp hands this path to the host,
// and the last test reads the sphere scene from it to make a renamed copy.
const std::string kSceneFolder = std::string(TAMRIK_PLUGIN_DIR) + "/res/previewscenes";

// SetUp prepares a material whose network is one red lambert, together with an empty bitmap. The
// tests let the host render a swatch into that bitmap, then compare its pixels, the material's
// cache record and the number of renders started.
class NetworkSwatch : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    hosttest::SetPreviewSceneFolder(kSceneFolder);
    material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    ASSERT_NE(material, nullptr);
    material->SetName(String("Swatch"));
    // The document owns the material from here on, so TearDown frees just the bitmap.
    doc->InsertMaterial(material);
    GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
    GvNode* lambert = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId,
                                                              static_cast<Int32>(HashName("lambert")), 0, 0, nullptr);
    ASSERT_NE(lambert, nullptr);
    lambert->GetOpContainerInstance()->SetVector(static_cast<Int32>(HashName("lambert.Kd_color")), Vector(1, 0, 0));
    OstrelShaderNetwork::ConnectToGvRoot(lambert, 0, OSTREL_ROOT_PORT_SHADER);
    swatch = BaseBitmap::Alloc();
  }
  // gtest runs this even after a fatal failure in SetUp, when swatch may still be null. The
  // fixture's own state is undone before the base class ends its part.
  void TearDown() override {
    BaseBitmap::Free(swatch);
    hosttest::SetPreviewSceneFolder("");
    StartedPluginTest::TearDown();
  }
  // The components come back as whole byte steps, not scaled to 0..1, so limits such as 20 and 190
  // are on a scale up to 255.
  Vector Pixel(Int32 x, Int32 y) const {
    std::uint16_t r = 0, g = 0, b = 0;
    swatch->GetPixel(x, y, &r, &g, &b);
    return Vector(r, g, b);
  }
  // The cast holds because SetUp allocates the material with the network material's id. The
  // reference leads to the live record, so its contents change with later renders; the tests read
  // it this way when no render is running.
  SwatchCache& Cache() { return static_cast<OstrelShaderNetworkMaterial*>(material->GetNodeData())->GetSwatchCache(); }
  // How often the material started a swatch render (the editor's swatch event).
  static size_t Renders() {
    // The events add up over a test, so the expected numbers are running totals.
    const auto events = hosttest::PostedSpecialEvents();
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [](const auto& e) { return e.id == 1033989 && e.p1 == 1055; }));
  }

  BaseMaterial* material = nullptr;
  BaseBitmap* swatch = nullptr;
};

TEST_F(NetworkSwatch, RendersTheNetworkOnTheSphereAndReusesTheCache) {
  ASSERT_EQ(hosttest::RenderMaterialSwatch(material, 64, 64, swatch), 0);
  // Comparing the complete list also catches a scene that is prepared twice or an image that is
  // asked for again.
  const std::vector<Int32> sent = hosttest::LastSwatchMessages();
  EXPECT_EQ(sent, (std::vector<Int32>{MATPREVIEW_PREPARE_SCENE, MATPREVIEW_GET_OBJECT_INFO, MATPREVIEW_MODIFY_CACHE_SCENE,
                                      MATPREVIEW_GET_PREVIEW_ID, MATPREVIEW_GENERATE_IMAGE, MATPREVIEW_FREE_PREVIEW}));
  const Vector centre = Pixel(32, 32);
  EXPECT_GT(centre.x, 20);
  // The limit is relative: a red of 100 allows a green below 10, however brightly the sphere is
  // lit.
  EXPECT_LT(centre.y, centre.x * 0.1);
  EXPECT_LT(centre.z, centre.x * 0.1);
  EXPECT_EQ(Pixel(0, 0), Vector(0, 0, 0)) << "background at the corner";
  ASSERT_NE(Cache().bitmap, nullptr);
  EXPECT_EQ(Cache().bitmap->GetBw(), 120) << "rendered at the preview size and scaled down";
  EXPECT_EQ(Cache().bitmap->GetBh(), 120);
  EXPECT_EQ(Renders(), 1u);

  ASSERT_EQ(hosttest::RenderMaterialSwatch(material, 64, 64, swatch), 0);
  EXPECT_EQ(Renders(), 1u) << "an unchanged material is served from its cache";
  EXPECT_GT(Pixel(32, 32).x, 20);

  // The colour is unchanged, so the picture would be the same; the raised dirty count alone must
  // make the cache stale.
  material->SetDirty(DIRTYFLAGS_DATA);
  ASSERT_EQ(hosttest::RenderMaterialSwatch(material, 64, 64, swatch), 0);
  EXPECT_EQ(Renders(), 2u) << "a changed material renders again";
}

// The preview GUI reads the swatch record on the main thread while the preview thread
// renders into it; both hold the record's mutex.
TEST_F(NetworkSwatch, ThePreviewGuiReadsTheRecordWhileASwatchRenders) {
  // The loop below watches this flag from another thread, hence the atomic. The plain result needs
  // none, because it is read after the join.
  std::atomic<bool> done{false};
  Int32 result = -1;
  std::thread preview([&] {
    result = hosttest::RenderMaterialSwatch(material, 64, 64, swatch);
    done = true;
  });
  int reads = 0;
  Int32 width = 0;
  while (!done) {
    BaseContainer request;
    request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_SWATCH_CACHE);
    material->Message(MSG_OSTREL_REQUEST, &request);
    auto* record = static_cast<SwatchCache*>(request.GetVoid(OSTREL_REQUEST_ANSWER1));
    ASSERT_NE(record, nullptr);
    // The lock lasts to the end of the pass, so the bitmap cannot be exchanged between the null
    // test and the width, and the render gets its turn between passes.
    std::lock_guard<std::mutex> lock(record->mutex);
    // Without a bitmap the last width is kept, so it stays 0 until a picture has been seen. A
    // width other than 0 or 120 would mean an unfinished record was visible.
    width = record->bitmap ? record->bitmap->GetBw() : width;
    ++reads;
  }
  preview.join();
  EXPECT_EQ(result, 0);
  EXPECT_GT(reads, 0);
  EXPECT_TRUE(width == 0 || width == 120) << "a reader sees no swatch or a whole one";
  ASSERT_NE(Cache().bitmap, nullptr);
  EXPECT_EQ(Cache().bitmap->GetBw(), 120);
}

TEST_F(NetworkSwatch, SizesDecideBetweenCacheAndRender) {
  // The steps share one cache and must run in this order. The render number is the total after the
  // step: the second step keeps it at 1 because the 200 x 200 picture of the first is large enough
  // for 100 x 100.
  struct Step {
    Int32 w, h;
    size_t renders;
    Int32 cacheWidth, cacheHeight;
  };
  const Step steps[] = {
      {200, 200, 1, 200, 200},  // larger than the preview size: rendered at its own size
      {100, 100, 1, 200, 200},  // the larger cache serves
      {64, 32, 2, 120, 120},    // another aspect renders again
      {64, 32, 3, 120, 120},    // and keeps doing so: its render size is square
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.w);
    ASSERT_EQ(hosttest::RenderMaterialSwatch(material, step.w, step.h, swatch), 0);
    EXPECT_EQ(Renders(), step.renders);
    EXPECT_EQ(Cache().bitmap->GetBw(), step.cacheWidth);
    EXPECT_EQ(Cache().bitmap->GetBh(), step.cacheHeight);
  }
}

TEST_F(NetworkSwatch, WithThePreviewOffTheLastImageIsFramedGrey) {
  // This first render supplies the picture that is later shown inside the frame.
  ASSERT_EQ(hosttest::RenderMaterialSwatch(material, 64, 64, swatch), 0);
  material->SetParameter(DescID(SHADER_NETWORK_RENDER_PREVIEW), GeData(false), DESCFLAGS_SET_NONE);
  ASSERT_EQ(hosttest::RenderMaterialSwatch(material, 64, 64, swatch), 0);
  EXPECT_EQ(Pixel(0, 0), Vector(190, 190, 190));
  EXPECT_GT(Pixel(32, 32).x, 20) << "the previous image inside the frame";
}

// The material-preview window renders its material whenever it asks, even with the swatch
// preview switched off.
TEST_F(NetworkSwatch, TheOpenPreviewWindowRendersItsMaterialWithTheSwatchPreviewOff) {
  // Releases the window through a destructor, so it also happens when a failing ASSERT leaves the
  // test early.
  struct WindowRelease {
    ~WindowRelease() { ReleaseMatPreviewWindow(); }
  } release;
  OstrelMatPreviewWindow* window = GetMatPreviewWindow();
  ASSERT_TRUE(window->Open(DLG_TYPE::ASYNC, kMatPreviewWindowId, -1, -1, 300, 300));
  hosttest::SetGadgetSize(*window, 1000, 40, 30);
  // The message follows the new gadget size, so the window handles it with the 40 x 30 area
  // already in place. The pixel read at the end, (20, 15), is the middle of that area.
  BaseContainer sized(BFM_SIZED), answer;
  window->Message(sized, answer);
  window->ShowMaterial(material);
  hosttest::PressButton(*window, 2003);
  material->SetParameter(DescID(SHADER_NETWORK_RENDER_PREVIEW), GeData(false), DESCFLAGS_SET_NONE);
  // Cleared after the window is set up, so that the count below covers the swatch request alone.
  hosttest::ClearPostedSpecialEvents();
  ASSERT_EQ(hosttest::RenderMaterialSwatch(material, 64, 64, swatch), 0);
  const auto events = hosttest::PostedSpecialEvents();
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const auto& e) { return e.id == kMatPreviewWindowId && e.p1 == kMatPreviewRenderStarted; }),
            1);
  BaseBitmap* shown = window->GetArea().GetImage();
  ASSERT_NE(shown, nullptr);
  std::uint16_t r = 0, g = 0, b = 0;
  shown->GetPixel(20, 15, &r, &g, &b);
  EXPECT_GT(r, g) << "the red lambert sphere";
}

// The window's picture fills in while it renders: held after its first buckets, the render
// already shows them in the window.
TEST_F(NetworkSwatch, TheOpenPreviewWindowFillsInWhileItRenders) {
  struct WindowRelease {
    ~WindowRelease() { ReleaseMatPreviewWindow(); }
  } release;
  OstrelMatPreviewWindow* window = GetMatPreviewWindow();
  ASSERT_TRUE(window->Open(DLG_TYPE::ASYNC, kMatPreviewWindowId, -1, -1, 300, 300));
  hosttest::SetGadgetSize(*window, 1000, 40, 30);
  BaseContainer sized(BFM_SIZED), answer;
  window->Message(sized, answer);
  window->ShowMaterial(material);
  hosttest::PressButton(*window, 2003);
  material->SetParameter(DescID(SHADER_NETWORK_RENDER_PREVIEW), GeData(false), DESCFLAGS_SET_NONE);
  bool held = false;
  int redWhileHeld = 0;
  // The hold is armed before the observer and the render start; armed later, the render could run
  // past its second bucket unseen.
  OxTestingHoldRendersAfterBuckets(2);
  // The render call below blocks this thread while it is held, so another thread has to look at
  // the window and let the render go on.
  std::thread observer([&] {
    held = OxTestingWaitForHeldRender(120000);
    if (held)
      if (const BaseBitmap* shown = window->GetArea().GetImage())
        for (Int32 y = 0; y < shown->GetBh(); ++y)
          for (Int32 x = 0; x < shown->GetBw(); ++x) {
            std::uint16_t r = 0, g = 0, b = 0;
            shown->GetPixel(x, y, &r, &g, &b);
            // Counts pixels whose red exceeds green by more than 20, which leaves out grey ones:
            // with green at 80, a red of 100 does not count and 101 does.
            redWhileHeld += r > g + 20;
          }
    // Stands outside the condition on purpose: a render held after the wait gave up would
    // otherwise never be released, and the join below would not be reached.
    OxTestingReleaseRenders();
  });
  const Int32 result = hosttest::RenderMaterialSwatch(material, 64, 64, swatch);
  // held and redWhileHeld are plain variables written by the observer, so they may be read only
  // after this join.
  observer.join();
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(held) << "the window's render never reached its buckets";
  EXPECT_GT(redWhileHeld, 0) << "the window still showed the picture it had before the render";
}

TEST_F(NetworkSwatch, ASceneNameThatNeverMatchesIsResetOnceThenPrepared) {
  // A scene whose name keeps its suffix never equals the document's name without it.
  TempFolderTree tree;
  // The new scene is the sphere's text under another file name, so its content is known to load
  // and the name is what differs.
  std::ifstream sphere(kSceneFolder + "/Ostrel Sphere.json");
  std::stringstream text;
  text << sphere.rdbuf();
  tree.AddFile("Ostrel Volume.json", text.str());
  hosttest::SetPreviewSceneFolder(tree.Path(""));
  MaterialPreviewData volume;
  volume.SetPreviewType(1050);
  volume.SetUserScene(String("Ostrel Volume.c4d"));
  material->GetDataInstance()->SetData(MATERIAL_PREVIEW_SETTINGS, GeData(CUSTOMDATATYPE_MATPREVIEW, volume));

  EXPECT_EQ(hosttest::RenderMaterialSwatch(material, 32, 32, swatch), 0);
  // Looks at the messages of the latest swatch alone, which is why the second render is expected
  // to give 1 and not a total of 3.
  const auto prepares = [] {
    const auto sent = hosttest::LastSwatchMessages();
    return std::count(sent.begin(), sent.end(), MATPREVIEW_PREPARE_SCENE);
  };
  EXPECT_EQ(prepares(), 2) << "one reset, then the scene is prepared as it is";
  // Makes the cached picture stale, so the second request has to go through the scene again
  // instead of being served.
  material->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_EQ(hosttest::RenderMaterialSwatch(material, 32, 32, swatch), 0);
  EXPECT_EQ(prepares(), 1) << "the reset happens once for a material and scene";
}

}  // namespace

}  // namespace network_swatch_test
