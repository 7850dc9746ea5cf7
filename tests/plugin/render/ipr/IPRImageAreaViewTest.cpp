/*
 * Drives one image area without a window and checks its offsets, zoom, region, drawing and
 * viewport hover. The fixture lays the area out at 200 by 100, so the expected offsets start from
 * a view centre of (100, 50). A test sets the image size, acts through setters, input messages or
 * redraws, and reads the result back from the area or from what the host recorded. Scripted mouse
 * input has to be queued before the call that starts a drag, because the drag runs to its end
 * inside that call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "IprFixture.h"
#include "c4d_basecontainer.h"
#include "c4d_basedraw.h"
#include "host_testing_views.h"

namespace ipr_image_area_view_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using hosttest::UserAreaDrawCall;

class IPRImageAreaViewTest : public IprTest {
 protected:
  // The base set-up creates the area, so it has to run before the layout dereferences it.
  void SetUp() override {
    IprTest::SetUp();
    hosttest::LayoutUserArea(*area, 200, 100);
  }
  std::vector<UserAreaDrawCall> Calls(UserAreaDrawCall::Kind kind) const {
    std::vector<UserAreaDrawCall> out;
    for (const auto& c : hosttest::UserAreaDrawCalls(*area))
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // Builds only the press; what the mouse does afterwards comes from the scripted states or drag
  // steps.
  static BaseContainer Mouse(Int32 channel, Int32 qualifier, Int32 x, Int32 y) {
    BaseContainer msg(BFM_INPUT);
    msg.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
    msg.SetInt32(BFM_INPUT_CHANNEL, channel);
    msg.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
    msg.SetInt32(BFM_INPUT_X, x);
    msg.SetInt32(BFM_INPUT_Y, y);
    return msg;
  }
};

TEST_F(IPRImageAreaViewTest, FirstSizeCentresLaterSizesKeepTheCentre) {
  // Centring gives (200 - 100) / 2 = 50 across and (100 - 50) / 2 = 25 down.
  area->SetImageSize(100, 50);
  EXPECT_FLOAT_EQ(area->GetOffsetX(), 50.0f);
  EXPECT_FLOAT_EQ(area->GetOffsetY(), 25.0f);
  area->SetOffsetX(30.0f);
  area->SetImageSize(200, 100);  // the image point in the middle stays there
  // The view centre lies 70 pixels into the 100-pixel image. At twice the width that point is 140
  // pixels in, so the offset becomes 100 - 140 = -40.
  EXPECT_FLOAT_EQ(area->GetOffsetX(), 100.0f - 2.0f * (100.0f - 30.0f));
  // Without this request the next size would keep the centre and bring the offset back to 100 - 70
  // = 30.
  area->RequestRecenter();
  area->SetImageSize(100, 50);
  EXPECT_FLOAT_EQ(area->GetOffsetX(), 50.0f);
}

TEST_F(IPRImageAreaViewTest, ZoomKeepsThePointUnderTheCursor) {
  area->SetImageSize(100, 50);
  area->SetZoom(-1, -1, 2.0f);
  // Centre (100, 50): the image is twice its size about it.
  EXPECT_FLOAT_EQ(area->GetOffsetX(), 0.0f);
  EXPECT_FLOAT_EQ(area->GetOffsetY(), 0.0f);
  Int32 ix = 0, iy = 0;
  area->ScreenToImage(ix, iy, 30, 40, false);
  // At zoom 2 the screen point (30, 40) shows image point (15, 20). Zooming to 3 about it moves
  // the offsets to -15 and -20, and (30 + 15) / 3 is 15 again.
  area->SetZoom(30, 40, 3.0f);
  Int32 jx = 0, jy = 0;
  area->ScreenToImage(jx, jy, 30, 40, false);
  EXPECT_EQ(ix, jx);
  EXPECT_EQ(iy, jy);
}

TEST_F(IPRImageAreaViewTest, ClampKeepsTwoPixelsOfBackgroundOrCentres) {
  area->SetImageSize(400, 50);
  area->SetClampToView(true);
  area->SetOffsetX(50.0f);
  // An offset of 50 would bare 50 pixels on the left, so it is cut to 2.
  EXPECT_FLOAT_EQ(area->GetOffsetX(), 2.0f);
  area->SetOffsetX(-1000.0f);
  // The lower limit of -202 puts the right edge at -202 + 400 = 198, two pixels inside the area.
  EXPECT_FLOAT_EQ(area->GetOffsetX(), 200.0f - 400.0f - 2.0f);
  area->SetOffsetY(-30.0f);  // smaller than the area: always centred
  EXPECT_FLOAT_EQ(area->GetOffsetY(), 25.0f);
}

TEST_F(IPRImageAreaViewTest, PixelRatioTwoHalvesTheDisplayedSize) {
  hosttest::SetUserAreaPixelRatio(*area, 2.0);
  area->SetZoom(-1, -1, 1.0f);
  // The scaled zoom is the zoom divided by the pixel ratio: 1 / 2.
  EXPECT_FLOAT_EQ(area->GetZoomScaled(), 0.5f);
  area->SetImageSize(100, 50);
  EXPECT_FLOAT_EQ(area->GetOffsetX(), 75.0f);  // 50 pixels wide, centred in 200
  Int32 ix = 0, iy = 0;
  area->ScreenToImage(ix, iy, 85, 40, false);
  // The screen distance from the image's left edge is divided by the scaled zoom: (85 - 75) / 0.5
  // = 20.
  EXPECT_EQ(ix, 20);
  // The image covers columns 75 up to but not including 125, so 124 is the last one inside.
  EXPECT_TRUE(area->IsInsideImage(124, 40));
  EXPECT_FALSE(area->IsInsideImage(125, 40));
}

TEST_F(IPRImageAreaViewTest, ZoomDragMovesByAThousandthPerPixelAndStaysPositive) {
  area->SetImageSize(100, 50);
  float shown = 0.0f;
  area->zoomFieldCallback = [&shown](float zoom) { shown = zoom; };
  // The drag runs from x = 100 to 150, and 50 pixels at 0.001 each add 0.05 to a zoom of 1.
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSERIGHT, {{1, QCTRL, 150, 0}});
  EXPECT_TRUE(area->InputEvent(Mouse(BFM_INPUT_MOUSERIGHT, QCTRL, 100, 10)));
  EXPECT_NEAR(area->GetZoom(), 1.05f, 1e-6);
  EXPECT_NEAR(shown, 1.05f, 1e-6);
  // A drag far to the left would reach zero: it stops at 0.01 %.
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSERIGHT, {{1, QCTRL, -5000, 0}});
  // 5100 pixels to the left would give 1.05 - 5.1 = -4.05, so the lower limit applies.
  area->InputEvent(Mouse(BFM_INPUT_MOUSERIGHT, QCTRL, 100, 10));
  EXPECT_FLOAT_EQ(area->GetZoom(), 0.0001f);
  EXPECT_TRUE(std::isfinite(area->GetOffsetX()));
  // The drag is not bounded above: 500 pixels to the right of a zoom of 16 give 16.5.
  area->SetZoom(-1, -1, 16.0f);
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSERIGHT, {{1, QCTRL, 600, 0}});
  area->InputEvent(Mouse(BFM_INPUT_MOUSERIGHT, QCTRL, 100, 10));
  EXPECT_NEAR(area->GetZoom(), 16.5f, 1e-5);
  // A press without a move goes to the window.
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSERIGHT, {});
  area->InputEvent(Mouse(BFM_INPUT_MOUSERIGHT, QCTRL, 100, 10));
  EXPECT_EQ(hosttest::UserAreaParentMessages(*area).size(), 1u);
}

// Codes 2 to 5 are the corners, 6 to 9 the edge midpoints, 1 the centre and 0 a miss. A point 5
// pixels off a corner both ways still hits, as (115, 85) does for (110, 80). In mode 0 the centre
// takes (70, 60) but not (80, 60); in mode 2 that second point counts as the centre too, while a
// point outside the region still misses.
TEST(IprRegionHandles, HitTestNumbersCornersEdgesAndCentre) {
  struct Case {
    Int32 x, y, mode, expected;
  };
  // Region (10, 110) x (20, 80): midpoints (60, 50).
  const Case cases[] = {{12, 18, 0, 2}, {108, 24, 0, 3}, {5, 80, 0, 4}, {115, 85, 0, 5}, {10, 50, 0, 6},
                        {110, 50, 0, 7}, {60, 20, 0, 8},  {60, 80, 0, 9}, {70, 60, 0, 1}, {80, 60, 0, 0},
                        {80, 60, 2, 1}, {200, 60, 2, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(HitTestRegionHandle(c.x, c.y, c.mode, 10, 110, 20, 80), c.expected) << c.x << "," << c.y;
}

TEST(IprRegionHandles, MoveStopsAtTheBordersWithoutResizing) {
  IprRegion region{true, 0.2f, 0.6f, 0.1f, 0.5f};
  // Positive deltas move left and up. The left edge can travel only 0.2 of the 0.5 and the bottom
  // edge 0.5 of the 0.9; both edges of an axis shift by that cut amount, so the region stays 0.4
  // by 0.4.
  region.ApplyDrag(1, 0.5f, -0.9f);  // left by 0.5, down by 0.9
  EXPECT_FLOAT_EQ(region.x0, 0.0f);
  EXPECT_FLOAT_EQ(region.x1, 0.4f);
  EXPECT_FLOAT_EQ(region.y1, 1.0f);
  EXPECT_FLOAT_EQ(region.y0, 0.6f);
}

TEST_F(IPRImageAreaViewTest, NewRegionDragPostsTheRegionAndEscapeRestores) {
  area->SetImageSize(200, 100);  // fills the area: display pixels = image pixels
  // Negative steps go right and down. They add up to 100 by 50 pixels, which is 0.5 of the image
  // on each axis, on top of the 5-pixel size a new region starts with.
  hosttest::ScriptMouseDrag(*area, {{-50.0, -30.0}, {-50.0, -20.0}}, false);
  EXPECT_TRUE(area->InputEvent(Mouse(BFM_INPUT_MOUSELEFT, QSHIFT, 20, 10)));
  EXPECT_TRUE(area->region.on);
  EXPECT_FLOAT_EQ(area->region.x0, 0.1f);
  EXPECT_FLOAT_EQ(area->region.x1, 0.1f + 5.0f / 200.0f + 0.5f);
  EXPECT_FLOAT_EQ(area->region.y1, 0.1f + 5.0f / 100.0f + 0.5f);
  // Two drag steps still post a single change event.
  EXPECT_EQ(IprEvents(), std::vector<Int32>{kIprEventRegionChanged});
  EXPECT_EQ(area->GetDragMode(), 0);
  // Dragging a corner past the opposite one swaps the edges at release.
  const IprRegion before = area->region;
  // The right edge moves left by 150 / 200 = 0.75, from 0.625 to below zero, and stops at 0. That
  // is left of x0 = 0.1, so the edges trade places and x0 ends at 0.
  hosttest::ScriptMouseDrag(*area, {{150.0, 0.0}}, false);
  area->DragRegion(5, 0, 0, BFM_INPUT_MOUSELEFT, true, nullptr);
  EXPECT_LT(area->region.x0, area->region.x1);
  EXPECT_FLOAT_EQ(area->region.x0, std::max(before.x1 - 0.75f, 0.0f));
  const IprRegion edited = area->region;
  // The final true ends the scripted drag with Escape, so the region must equal its state before
  // the drag.
  hosttest::ScriptMouseDrag(*area, {{10.0, 10.0}}, true);
  area->DragRegion(1, 0, 0, BFM_INPUT_MOUSELEFT, true, nullptr);
  EXPECT_EQ(area->region, edited);
  area->region.on = false;
  hosttest::ScriptMouseDrag(*area, {{10.0, 10.0}}, true);
  area->InputEvent(Mouse(BFM_INPUT_MOUSELEFT, QSHIFT, 20, 10));
  EXPECT_FALSE(area->region.on);  // the on flag is restored too
}

TEST_F(IPRImageAreaViewTest, DrawingShowsImageBucketsRegionLabelAndNavigator) {
  area->SetImageSize(200, 100);
  Fill(area->GetCurrentBuffer(), 1.0f, 0.0f, 0.0f, 1.0f);
  area->filter.on = false;
  // The fill changes only the float buffer; this step brings it into the view that the redraw
  // shows.
  area->UpdateViewFromBuffer();
  area->InsertBucket(16, 16, 16, 16);
  area->region = {true, 0.0f, 1.0f, 0.0f, 1.0f};
  area->regionHoverHandles = area->regionHoverLabel = true;
  area->imageGroupFrame = [](Int32& width, Int32& top) {
    width = 338;
    top = 2;
  };
  hosttest::RedrawUserArea(*area, 0, 0, 199, 99);
  Int32 r = 0, g = 0, b = 0;
  hosttest::UserAreaPixel(*area, 100, 50, r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(area->GetDrawnScreenRect().x1, 199);
  EXPECT_EQ(area->GetDrawnImageRect().x1, 199);
  const auto texts = Calls(UserAreaDrawCall::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  // The label gives the last pixel inclusively, so 0 to 199 goes with a width of 200.
  EXPECT_EQ(texts[0].text, "0,0 - 199,99 | 200 x 100");
  EXPECT_EQ(texts[0].x, 100);
  EXPECT_EQ(texts[0].y, 10);
  // A lower bound, so additional lines do not fail the test.
  EXPECT_GE(Calls(UserAreaDrawCall::Kind::Line).size(), 8u + 4u);
  EXPECT_TRUE(Calls(UserAreaDrawCall::Kind::Frame).empty());  // no navigator: the image fits
  // Ten of the 200 image columns now lie outside the view, which is enough to bring up the
  // navigator.
  area->SetOffsetX(-10.0f);
  hosttest::RedrawUserArea(*area, 0, 0, 199, 99);
  const auto frames = Calls(UserAreaDrawCall::Kind::Frame);
  ASSERT_EQ(frames.size(), 2u);
  const auto opacity = Calls(UserAreaDrawCall::Kind::Opacity);
  ASSERT_EQ(opacity.size(), 2u);
  EXPECT_DOUBLE_EQ(opacity[0].opacity, 0.5);
  // The opacity has to return to 1, or whatever is drawn next would be half transparent.
  EXPECT_DOUBLE_EQ(opacity[1].opacity, 1.0);
}

TEST_F(IPRImageAreaViewTest, OnePixelWideRedrawDrawsItsColumn) {
  area->SetImageSize(200, 100);
  Fill(area->GetCurrentBuffer(), 1.0f, 0.0f, 0.0f, 1.0f);
  area->filter.on = false;
  area->UpdateViewFromBuffer();
  // Both ends of the redraw range are inclusive, so 100 to 100 is one column and not an empty
  // range.
  hosttest::RedrawUserArea(*area, 100, 0, 100, 99);
  Int32 r = 0, g = 0, b = 0;
  hosttest::UserAreaPixel(*area, 100, 50, r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(area->GetDrawnScreenRect().x0, 100);
  EXPECT_EQ(area->GetDrawnScreenRect().x1, 100);
}

TEST_F(IPRImageAreaViewTest, AlphaDisplayDrawsTheAlphaChannelUnfiltered) {
  area->SetImageSize(4, 4);
  area->showAlpha = true;
  area->FilterBitmap(0, 0, 4, 4, true);
  EXPECT_EQ(area->GetFilteredBitmap(), nullptr);
  // Compares pointers: the alpha channel of the view bitmap is displayed itself, not a copy.
  EXPECT_EQ(area->GetDisplayBitmap(), area->GetViewBitmap()->GetInternalChannel());
}

TEST_F(IPRImageAreaViewTest, ViewportDrawingAndHover) {
  area->SetImageSize(64, 32);
  area->viewportMode = true;
  area->region = {true, 0.25f, 0.75f, 0.0f, 0.5f};
  BaseDraw view;
  view.SetFrame(0, 0, 640, 320);
  area->DrawInViewport(&view);
  // The 64 by 32 image has the frame's 2:1 shape and fills it, so the edges fall at 0.25 * 640 =
  // 160 and 0.75 * 640 = 480.
  EXPECT_EQ(area->regionViewport.x0, 160);
  EXPECT_EQ(area->regionViewport.x1, 480);
  const auto calls = hosttest::ViewDrawCalls(&view);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().kind, hosttest::ViewDrawCall::Kind::Texture);
  EXPECT_EQ(calls.back().alphaMode, 10);
  // The region's lower edge is at 0.5 * 320 = 160, so y = 100 is inside. The change of hover state
  // asks for one redraw.
  area->UpdateViewportHover(300, 100);
  EXPECT_TRUE(area->regionHoverHandles);
  EXPECT_EQ(hosttest::DrawViewsCalls(), std::vector<Int32>{0x1502});
  area->UpdateViewportHover(300, 165);  // strictly beyond the 5-pixel margin
  EXPECT_FALSE(area->regionHoverHandles);
}

}  // namespace

}  // namespace ipr_image_area_view_test
