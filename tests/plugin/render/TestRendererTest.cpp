// The IPR window's test render: what it refuses, and a whole test render of the cube into
// the window's image area through the host's render, the video post and the display driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "IPRendererFixture.h"
#include "c4d_bitmap.h"
#include "c4d_renderdata.h"
#include "host_testing_app.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/TestRenderer.h"

namespace test_renderer_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

TEST(TestRendererTest, WithoutAnImageAreaNothingStarts) {
  hosttest::ResetEvents();
  TestRenderer renderer;
  EXPECT_TRUE(renderer.IsMotionBlurOn()) << "renders motion blur as a final render does";
  EXPECT_EQ(renderer.GetTestImageArea(), nullptr);
  EXPECT_EQ(renderer.Start(), 0);
  EXPECT_EQ(renderer.GetState(), IPRenderer::kStopped);
  EXPECT_TRUE(hosttest::PostedSpecialEvents().empty()) << "no state change to show";
  renderer.Stop(false);  // stopped: nothing to do
  EXPECT_EQ(renderer.GetState(), IPRenderer::kStopped);
  EXPECT_EQ(renderer.GetSessionMode(), 1);
}

class TestRenderEndToEndTest : public IPRendererTest {
protected:
  void SetUp() override {
    // The render goes through the renderer's own video post, not a stand-in other tests of
    // the program may have registered under its id.
    HostTestResetRegistry();
    IPRendererTest::SetUp();
    // The renderer's session begins the core with its display driver.
    OxEnd();
    OxTestingClearRenderScript();
    BaseContainer* settings = doc->GetActiveRenderData()->GetDataInstance();
    settings->SetFloat(RDATA_XRES, 64);
    settings->SetFloat(RDATA_YRES, 48);
    settings->SetInt32(RDATA_FRAMESEQUENCE, 2);  // a range: only the current frame renders
    area = std::make_unique<IPRImageArea>();
    area->SetImageSize(20, 10);  // what an earlier render left
    renderer = std::make_unique<TestRenderer>();
  }
  void TearDown() override {
    renderer.reset();
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    area.reset();
    IPRendererTest::TearDown();
  }

  const float* Rgba(Int32 x, Int32 y) const {
    const IPRBuffer* buffer = area->FindBuffer("RGBA");
    return static_cast<const float*>(buffer->pixels.data) + (static_cast<size_t>(y) * buffer->width + x) * 4;
  }

  std::unique_ptr<IPRImageArea> area;
  std::unique_ptr<TestRenderer> renderer;
};

TEST_F(TestRenderEndToEndTest, ATestRenderFillsTheImageAreaAtTheRenderSize) {
  const UInt32 documentDirty = doc->GetDirty(DIRTYFLAGS_ALL);
  renderer->SetImageArea(area.get());
  renderer->Start();
  EXPECT_EQ(renderer->GetState(), IPRenderer::kRunning);
  ASSERT_TRUE(WaitFor([&] { return renderer->IsStopped(); }));
  // The window hears of the start and the end (status lines in between).
  const std::vector<Int32> events = IprEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), kIprEventStateChanged), 2);
  EXPECT_EQ(events.back(), kIprEventStateChanged);

  ASSERT_EQ(area->GetImageWidth(), 64);
  ASSERT_EQ(area->GetImageHeight(), 48);
  EXPECT_EQ(area->GetViewBitmap()->GetBw(), 64);
  const float* centre = Rgba(32, 24);
  EXPECT_GT(centre[3], 0.9f);
  EXPECT_GT(centre[0], 2.0f * centre[2]) << "the red cube";
  EXPECT_EQ(Rgba(0, 0)[3], 0.0f);
  // The render went through this renderer's own display sync; drawing shows it.
  EXPECT_EQ(RenderContext::GetSharedDisplayData()->displaySync, &renderer->GetOwnDisplaySync());
  EXPECT_EQ(renderer->GetOwnDisplaySync().GetPassCounter(), 1u);
  renderer->GetOwnDisplaySync().RedrawNow();
  std::uint16_t r = 0, g = 0, b = 0;
  area->GetViewBitmap()->GetPixel(32, 24, &r, &g, &b);
  EXPECT_GT(r, 2 * b);
  EXPECT_EQ(renderer->GetLastResult(), 0);
  // The clone rendered; the user's document is as it was.
  EXPECT_EQ(doc->GetDirty(DIRTYFLAGS_ALL), documentDirty);
  EXPECT_FALSE(OxRenderIsAnyActive());

  // A renderer that goes away takes its sync out of the shared display data.
  renderer.reset();
  EXPECT_EQ(RenderContext::GetSharedDisplayData()->displaySync, nullptr);
}

TEST_F(TestRenderEndToEndTest, AnAreaOfTheRenderSizeIsOnlyCleared) {
  area->SetImageSize(64, 48);
  IPRBuffer* rgba = area->FindBuffer("RGBA");
  auto* pixels = static_cast<float*>(rgba->pixels.data);
  std::fill(pixels, pixels + 64 * 48 * 4, 1.0f);
  area->GetViewBitmap()->SetPixel(5, 5, 255, 255, 255);
  const void* before = rgba->pixels.data;
  // A render that delivers no bucket shows what the test render itself did to the area.
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED});
  renderer->SetImageArea(area.get());
  renderer->Start();
  ASSERT_TRUE(WaitFor([&] { return renderer->IsStopped(); }));
  EXPECT_EQ(rgba->pixels.data, before) << "not reallocated";
  EXPECT_EQ(Rgba(10, 10)[0], 0.0f);
  EXPECT_EQ(Rgba(10, 10)[3], 0.0f);
  std::uint16_t r = 1, g = 1, b = 1;
  area->GetViewBitmap()->GetPixel(5, 5, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
}

TEST_F(TestRenderEndToEndTest, AStopAtAnyMomentEndsTheRender) {
  renderer->SetImageArea(area.get());
  // From before the job's context exists to the core's render: the stop never reaches into
  // what the render thread is building, and always ends the render.
  for (int delayMs : {0, 1, 2, 5, 10, 20}) {
    renderer->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    renderer->Stop(false);
    EXPECT_EQ(renderer->GetState(), IPRenderer::kStopped) << delayMs;
    EXPECT_FALSE(OxRenderIsAnyActive()) << delayMs;
  }
  const std::vector<Int32> events = IprEvents();
  EXPECT_EQ(events.back(), kIprEventStateChanged);
}

TEST_F(TestRenderEndToEndTest, AStartRightAfterARenderEndedRendersAgain) {
  renderer->SetImageArea(area.get());
  for (unsigned run = 1; run <= 4; ++run) {
    renderer->Start();
    // The state turns to stopped while the render's thread is still leaving.
    ASSERT_TRUE(WaitFor([&] { return renderer->IsStopped(); })) << run;
    EXPECT_EQ(renderer->GetOwnDisplaySync().GetPassCounter(), run);
  }
  EXPECT_EQ(renderer->GetLastResult(), 0);
}

}  // namespace

}  // namespace test_renderer_test
