// The IPR window's test render: what it refuses and how its state starts.
#include <gtest/gtest.h>

#include "host_testing_app.h"
#include "plugin/render/TestRenderer.h"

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

}  // namespace
