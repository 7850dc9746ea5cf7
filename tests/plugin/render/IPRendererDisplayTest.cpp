// What the interactive renderer hands its image area and display sync: the render size, the
// region, the colour manager for the session, the per-pass state, and the sync's pass
// bookkeeping from the render-update callback.
#include <gtest/gtest.h>

#include <memory>

#include "IPRendererFixture.h"
#include "c4d_basedraw.h"
#include "c4d_bitmap.h"
#include "c4d_renderdata.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"

namespace ip_renderer_display_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class IPRendererDisplayTest : public IPRendererTest {
protected:
  void SetUp() override {
    IPRendererTest::SetUp();
    area = std::make_unique<IPRImageArea>();
    // As the window wires them before a start.
    DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
    shared->imageArea = area.get();
    shared->displaySync = &ipr->GetOwnDisplaySync();
  }
  void TearDown() override {
    IPRenderer::DestroyInstance();
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    area.reset();
    IPRendererTest::TearDown();
  }

  IPRenderer* ipr = IPRenderer::GetInstance();
  std::unique_ptr<IPRImageArea> area;
};

TEST_F(IPRendererDisplayTest, StartHandsTheAreaItsSizeRegionAndColourManagerUntilStop) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
  ipr->SetFixedResolution(64, 48);
  const IprRegion region{true, 0.1f, 0.6f, 0.2f, 0.7f};
  ipr->SetRegion(region);
  area->InsertBucket(0, 0, 16, 16);  // left over from an earlier render
  area->unitScale = 0.0;

  ipr->Start();
  EXPECT_EQ(area->GetImageWidth(), 64);
  EXPECT_EQ(area->GetImageHeight(), 48);
  EXPECT_EQ(area->GetViewBitmap()->GetBw(), 64);
  EXPECT_EQ(area->GetCurrentBuffer()->width, 64);
  EXPECT_TRUE(area->region.on);
  EXPECT_FLOAT_EQ(area->region.x1, 0.6f);
  EXPECT_FLOAT_EQ(area->region.y0, 0.2f);
  EXPECT_TRUE(area->GetBucketsInProgress().empty());
  EXPECT_DOUBLE_EQ(area->unitScale, ipr->GetContext()->GetUnitScale());
  EXPECT_EQ(area->GetLeftView()->data, nullptr);  // not a stereo render
  EXPECT_TRUE(area->IsColorManaged());
  EXPECT_EQ(area->GetColorManager(), ipr->GetContext()->GetColorManager().GetColorManagerNode());

  // The callback drives the renderer's own sync: one render begun, its pass delivered.
  ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
  IPRDisplaySync& sync = ipr->GetOwnDisplaySync();
  EXPECT_EQ(sync.GetPassCounter(), 1u);
  EXPECT_TRUE(sync.IsReady());
  EXPECT_TRUE(area->GetCurrentBuffer()->shown);  // the delivered pass went on into the view

  ipr->Stop(false);
  EXPECT_FALSE(area->IsColorManaged());
  EXPECT_EQ(area->GetColorManager(), nullptr);
  EXPECT_EQ(RenderContext::GetSharedDisplayData()->imageArea, nullptr);
  EXPECT_EQ(RenderContext::GetSharedDisplayData()->displaySync, nullptr);
}

TEST_F(IPRendererDisplayTest, ANewSizeInterruptsThePassBeforeTheAreaIsResized) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
  ipr->SetFixedResolution(64, 48);
  ipr->Start();
  ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));

  OxTestingResetRenderCounts();
  ipr->UpdateContext();  // same size: the render goes on
  EXPECT_EQ(OxTestingGetRenderCounts().interrupt, 0);

  ipr->SetFixedResolution(32, 16);
  ipr->UpdateContext();
  EXPECT_EQ(OxTestingGetRenderCounts().interrupt, 1);
  EXPECT_EQ(area->GetImageWidth(), 32);
  EXPECT_EQ(area->GetViewBitmap()->GetBh(), 16);
  EXPECT_EQ(area->GetCurrentBuffer()->height, 16);
}

TEST_F(IPRendererDisplayTest, AnAreaInTheViewportTakesTheRenderViewsFrameAsBaseSize) {
  doc->GetActiveRenderData()->GetDataInstance()->SetFloat(RDATA_XRES, 400);
  doc->GetActiveRenderData()->GetDataInstance()->SetFloat(RDATA_YRES, 200);
  BaseDraw* view = doc->GetRenderBaseDraw();
  ASSERT_NE(view, nullptr);
  view->SetFrame(10, 20, 330, 260);
  area->viewportMode = true;
  double width = 0, height = 0;
  ipr->GetBaseResolution(width, height);
  EXPECT_EQ(width, 320.0);
  EXPECT_EQ(height, 240.0);
  area->viewportMode = false;
  ipr->GetBaseResolution(width, height);
  EXPECT_EQ(width, 400.0);
}

TEST_F(IPRendererDisplayTest, TheSharedDataForgetsTheSyncOfADestroyedRenderer) {
  IPRenderer::DestroyInstance();
  ipr = nullptr;
  EXPECT_EQ(RenderContext::GetSharedDisplayData()->displaySync, nullptr);
}

}  // namespace

}  // namespace ip_renderer_display_test
