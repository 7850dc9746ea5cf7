/*
 * Checks what happens to an image on its way to the screen and back: the display filter that
 * recolours it, the composition guides drawn over it, and the sampling that turns a window
 * position into a pixel's value. The filter is tested on single pixels, on its split into bands
 * and on the whole bitmap. Guides are checked through the draw calls the host records, in area
 * coordinates. Sampling depends on an earlier drawing, so its fixture fills the buffer, updates
 * the view and redraws before a test reads anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "IprFixture.h"
#include "c4d_bitmap.h"
#include "plugin/util/ids/HashName.h"

namespace ipr_filter_guides_sampling_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using hosttest::UserAreaDrawCall;

// ---- display filter -------------------------------------------------------------------------

TEST(IprDisplayFilterPixel, OperationsInOrder) {
  struct Case {
    const char* name;
    IprDisplayFilter filter;
    float in[3];
    float out[3];
  };
  // The default filter changes nothing; the other cases start from a copy, so each differs just in
  // the fields set here.
  IprDisplayFilter neutral;
  IprDisplayFilter exposure = neutral;
  exposure.exposure = 1.0f;
  IprDisplayFilter invert = neutral;
  invert.invert = true;
  // Turning the filter off disables the colour operations but not the channel choice: channel 4
  // still spreads red over all three components.
  IprDisplayFilter greyRedOff = neutral;
  greyRedOff.on = false;
  greyRedOff.channel = 4;
  greyRedOff.exposure = 3.0f;  // ignored while off
  IprDisplayFilter redOnly = neutral;
  redOnly.channel = 1;
  // Contrast works around 0.5 and comes before the offset: 0.75 becomes (0.75 - 0.5) * 2 + 0.5 =
  // 1.0, then 1.1. In the opposite order the result would be 1.2.
  IprDisplayFilter contrast = neutral;
  contrast.contrast = 1.0f;
  contrast.offset = 0.1f;
  // Invert keeps its results within 0 to 1, so 1.2 gives 0 and -0.1 gives 1, while exposure and
  // contrast may leave values above 1.
  const Case cases[] = {
      {"neutral", neutral, {0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f}},
      {"exposure doubles", exposure, {0.2f, 0.4f, 0.6f}, {0.4f, 0.8f, 1.2f}},
      {"invert", invert, {1.2f, -0.1f, 0.25f}, {0.0f, 1.0f, 0.75f}},
      {"red as grey without colour operations", greyRedOff, {0.3f, 0.9f, 0.1f}, {0.3f, 0.3f, 0.3f}},
      {"red only", redOnly, {0.3f, 0.9f, 0.1f}, {0.3f, 0.0f, 0.0f}},
      {"contrast then offset", contrast, {0.75f, 0.5f, 0.25f}, {1.1f, 0.6f, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Apply changes its arguments in place, so it gets copies and the case keeps its input.
    float r = c.in[0], g = c.in[1], b = c.in[2];
    c.filter.Apply(r, g, b);
    EXPECT_NEAR(r, c.out[0], 1e-6f);
    EXPECT_NEAR(g, c.out[1], 1e-6f);
    EXPECT_NEAR(b, c.out[2], 1e-6f);
  }
}

// 20 rows over eight bands give 20 / 8 = 2 rows each in integer division; the last band also takes
// the remainder, rows 14 to 19. The end row is exclusive.
TEST(IprDisplayFilterBands, HeightTwentyGivesBandsOfTwoAndTheRest) {
  Int32 first[kFilterThreadCount], end[kFilterThreadCount];
  FilterBands(0, 20, first, end);
  for (Int32 i = 0; i < 7; ++i) {
    EXPECT_EQ(first[i], 2 * i);
    EXPECT_EQ(end[i], 2 * i + 2);
  }
  EXPECT_EQ(first[7], 14);
  EXPECT_EQ(end[7], 20);
}

class IprFilterTest : public IprTest {
 protected:
  void SetUp() override {
    IprTest::SetUp();
    // Twenty rows give the uneven split tested above, so the short bands and the longer last one
    // are both in use.
    area->SetImageSize(6, 20);
    Fill(area->GetCurrentBuffer(), 0.8f, 0.4f, 0.2f, 1.0f);
  }
};

TEST_F(IprFilterTest, NeutralActiveFilterCopiesAndRedOnlyZeroesGreenAndBlue) {
  area->UpdateViewFromBuffer();
  area->FlushView();  // refilters on eight threads
  BaseBitmap* filtered = area->GetFilteredBitmap();
  ASSERT_NE(filtered, nullptr);
  EXPECT_EQ(area->GetDisplayBitmap(), filtered);
  // Rows 13 and 14 lie on either side of the border between the last two bands; 0 and 19 are the
  // outermost rows.
  for (Int32 y : {0, 13, 14, 19}) {
    std::uint16_t a[3], b[3];
    area->GetViewBitmap()->GetPixel(5, y, &a[0], &a[1], &a[2]);
    filtered->GetPixel(5, y, &b[0], &b[1], &b[2]);
    EXPECT_EQ(std::vector<int>(a, a + 3), std::vector<int>(b, b + 3)) << y;
  }
  area->filter.channel = 1;
  // Called directly, since changing the filter alone does not touch the copy. The result is read
  // through the earlier pointer, so the existing bitmap must be reused here.
  area->FilterBitmap(0, 0, 6, 20, true);
  for (Int32 y = 0; y < 20; ++y) {
    std::uint16_t r = 0, g = 0, b = 0;
    filtered->GetPixel(3, y, &r, &g, &b);
    EXPECT_GT(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
  }
  // Turned off, the next call frees the copy.
  area->filter.on = false;
  // The channel has to go back to 0 as well: as the red-as-grey case shows, a filter that is off
  // still applies its channel choice.
  area->filter.channel = 0;
  area->FilterBitmap(0, 0, 6, 20, true);
  EXPECT_EQ(area->GetFilteredBitmap(), nullptr);
}

// ---- composition guides -----------------------------------------------------------------------

class IprGuidesTest : public IprTest {
 protected:
  void SetUp() override {
    IprTest::SetUp();
    // Larger than the biggest image used below, 1000 x 200, so the guides fit inside the area.
    hosttest::LayoutUserArea(*area, 1100, 300);
  }
  // Runs one guide method on its own and returns the shapes the host recorded, leaving out other
  // kinds of draw calls. For a line, w and h hold its end point and not a size, as the
  // expectations below show.
  std::vector<UserAreaDrawCall> DrawnLines(void (IPRImageArea::*draw)()) {
    hosttest::RedrawUserArea(*area, 0, 0, 0, 0);  // forgets earlier calls
    (area.get()->*draw)();
    std::vector<UserAreaDrawCall> lines;
    for (const auto& c : hosttest::UserAreaDrawCalls(*area))
      if (c.kind == UserAreaDrawCall::Kind::Line || c.kind == UserAreaDrawCall::Kind::Frame ||
          c.kind == UserAreaDrawCall::Kind::Ellipse)
        lines.push_back(c);
    return lines;
  }
  // The image's left edge in area coordinates, cut to whole pixels. It depends on the image size,
  // so it is read after SetImageSize.
  Int32 L() const { return static_cast<Int32>(area->GetOffsetX()); }
  Int32 T() const { return static_cast<Int32>(area->GetOffsetY()); }
};

TEST_F(IprGuidesTest, GridOfThreeOnThreeHundredByTwoHundred) {
  area->SetImageSize(300, 200);
  const auto lines = DrawnLines(&IPRImageArea::DrawGrid);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].x, L() + 100);
  EXPECT_EQ(lines[1].x, L() + 200);
  // Lines end on the last pixel row, 199, and not on the height.
  EXPECT_EQ(lines[0].h, T() + 199);
  EXPECT_EQ(lines[2].y, T() + 66);
  // The step is cut to whole pixels before it is multiplied: 200 / 3 gives 66, and the second line
  // is at 132, not at 133.
  EXPECT_EQ(lines[3].y, T() + 132);
}

TEST_F(IprGuidesTest, GoldenSectionsAndCentreMarksOnAThousand) {
  area->SetImageSize(1000, 200);
  auto lines = DrawnLines(&IPRImageArea::DrawGoldenSections);
  ASSERT_EQ(lines.size(), 4u);
  // 1000 / 2.618 = 381.97 is cut to 381, and the second line mirrors it at 1000 - 381 = 619.
  EXPECT_EQ(lines[0].x, L() + 381);
  EXPECT_EQ(lines[1].x, L() + 619);
  lines = DrawnLines(&IPRImageArea::DrawCenterMarks);
  ASSERT_EQ(lines.size(), 6u);
  const Int32 cx = L() + 500;
  EXPECT_EQ(lines[0].x, cx - 15);
  EXPECT_EQ(lines[0].w, cx + 15);
  EXPECT_EQ(lines[2].x, L());
  EXPECT_EQ(lines[2].w, L() + 30);
  // The right mark mirrors the left one: it ends on the last column, 999, and starts 30 pixels
  // before it, at 969.
  EXPECT_EQ(lines[3].x, L() + 1000 - 31);
  EXPECT_EQ(lines[3].w, L() + 999);
}

TEST_F(IprGuidesTest, SlantsModeTwoDrawNothingAndTheSpiralEndsEarly) {
  area->SetImageSize(300, 200);
  area->guides.slantsMode = 2;
  EXPECT_TRUE(DrawnLines(&IPRImageArea::DrawGoldenSlants).empty());
  area->guides.slantsMode = 0;
  area->guides.slantsFlipped = true;
  const auto slants = DrawnLines(&IPRImageArea::DrawGoldenSlants);
  ASSERT_EQ(slants.size(), 2u);
  EXPECT_EQ(slants[0].w, L() + 114);  // (L, T)-(X1, B) with X1 = L + int(300 / 2.618)
  // On so small an image the spiral's cells soon become too small to draw, which keeps the number
  // of arcs below twelve.
  area->SetImageSize(30, 20);
  const auto arcs = DrawnLines(&IPRImageArea::DrawGoldenSpiral);
  EXPECT_GT(arcs.size(), 2u);
  EXPECT_LT(arcs.size(), 12u);
  for (const auto& arc : arcs) EXPECT_GT(arc.sourceW, 0);  // clipped to its cell
}

// ---- pixel sampling ---------------------------------------------------------------------------

class IprSamplingTest : public IprTest {
 protected:
  void SetUp() override {
    IprTest::SetUp();
    hosttest::LayoutUserArea(*area, 40, 30);
    area->SetImageSize(20, 10);  // at (10, 10) in the area
    area->filter.on = false;
    IPRBuffer* rgba = area->GetCurrentBuffer();
    auto* p = static_cast<float*>(rgba->pixels.data);
    // 20 * 10 pixels. Red rises by 0.05 per column and is the same in each row, so a sampled red
    // value tells which column was read.
    for (Int32 i = 0; i < 200; ++i) {
      p[i * 4] = static_cast<float>(i % 20) / 20.0f;
      p[i * 4 + 1] = 0.5f;
      p[i * 4 + 2] = 0.0f;
      p[i * 4 + 3] = 1.0f;
    }
    area->UpdateViewFromBuffer();
    // Sampling maps the cursor through the last drawing, so the area has to be drawn once before a
    // test samples it.
    hosttest::RedrawUserArea(*area, 0, 0, 39, 29);
  }
};

TEST_F(IprSamplingTest, PixelValueAndAverageAtACorner) {
  Int32 ix = 0, iy = 0;
  uint16_t colour[4];
  float value[4];
  // The image starts at (10, 10), so the cursor at (15, 12) is on pixel (5, 2), whose red is 5 /
  // 20 = 0.25.
  ASSERT_TRUE(area->SamplePixel(15, 12, ix, iy, colour, value, false));
  EXPECT_EQ(ix, 5);
  EXPECT_EQ(iy, 2);
  EXPECT_FLOAT_EQ(value[0], 0.25f);
  EXPECT_FLOAT_EQ(value[3], 1.0f);
  // The sampled colour is rounded: 0.5 * 255 = 127.5 becomes 128.
  EXPECT_EQ(colour[1], 128);
  EXPECT_EQ(colour[3], 255);
  // The top-left corner: 9 of 25 pixels exist; red 0, 0.05, 0.1 over three columns.
  ASSERT_TRUE(area->SamplePixel(10, 10, ix, iy, colour, value, true));
  EXPECT_EQ(ix, 0);
  // The sum is divided by the nine pixels that exist. Dividing by 25 would give 0.018 and darken
  // samples near the edges.
  EXPECT_NEAR(value[0], 0.05f, 1e-6f);
  // Column 9 is one pixel left of the image, so the call reports failure.
  EXPECT_FALSE(area->SamplePixel(9, 10, ix, iy, colour, value, false));
}

// The cursor reads the pixel that the last drawing put under it: a view moved since reads what
// is still shown until it is drawn again.
TEST_F(IprSamplingTest, TheCursorMapsThroughTheLastDrawing) {
  // Without this, clamping could pull the moved offsets back and there would be no shift to
  // measure.
  area->SetClampToView(false);
  area->SetOffsetX(area->GetOffsetX() + 2);
  area->SetOffsetY(area->GetOffsetY() + 1);
  Int32 ix = 0, iy = 0;
  float value[4];
  // The colour output is optional; null is passed when just the float value is wanted.
  ASSERT_TRUE(area->SamplePixel(15, 12, ix, iy, nullptr, value, false));
  EXPECT_EQ(ix, 5);
  EXPECT_EQ(iy, 2);
  EXPECT_FLOAT_EQ(value[0], 0.25f);
  hosttest::RedrawUserArea(*area, 0, 0, 39, 29);
  // After the redraw the image starts at (12, 11), so the same cursor is on pixel (3, 1) with red
  // 3 / 20 = 0.15.
  ASSERT_TRUE(area->SamplePixel(15, 12, ix, iy, nullptr, value, false));
  EXPECT_EQ(ix, 3);
  EXPECT_EQ(iy, 1);
  EXPECT_FLOAT_EQ(value[0], 0.15f);
}

TEST_F(IprSamplingTest, DepthAndIdOnlyOnTheImage) {
  area->SelectBuffer("Z", static_cast<Int32>(HashName("Z")));
  area->SelectBuffer("RGBA", IPRImageArea::RgbaId());
  IPRBuffer* depth = area->FindBuffer("Z");
  // The type is set before Allocate, which sizes the pixels by it. RGBA remains the selected
  // buffer, so depth is read from Z although Z is not shown.
  depth->type = OX_TYPE_FLOAT;
  depth->Allocate(20, 10);
  static_cast<float*>(depth->pixels.data)[3 + 4 * 20] = 12.5f;
  EXPECT_FLOAT_EQ(area->SampleDepth(13, 14), -1.0f);  // no data yet
  depth->hasData = true;
  EXPECT_FLOAT_EQ(area->SampleDepth(13, 14), 12.5f);
  EXPECT_FLOAT_EQ(area->SampleDepth(9, 14), -1.0f);  // left of the image
  // Starts as true to prove that the call clears it. An id of 0 alone does not say whether
  // anything was read.
  bool found = true;
  EXPECT_EQ(area->SampleObjectId(13, 14, found), 0u);
  EXPECT_FALSE(found);
  area->SelectBuffer("ID", IPRImageArea::IdBufferId());
  IPRBuffer* ids = area->GetCurrentBuffer();
  ids->type = OX_TYPE_UINT;
  ids->Allocate(20, 10);
  static_cast<uint32_t*>(ids->pixels.data)[3 + 4 * 20] = 77;
  ids->hasData = true;
  EXPECT_EQ(area->SampleObjectId(13, 14, found), 77u);
  EXPECT_TRUE(found);
  EXPECT_EQ(area->SampleObjectId(13, 9, found), 0u);  // above the image
  EXPECT_FALSE(found);
}

// Reading a stereo buffer combines the eyes by the same rule as the view: mode 0 takes red from
// the left, green and blue from the right and the larger alpha; mode 1 reads the left eye.
TEST(IprReadBufferPixel, StereoAnaglyphCombinesEyes) {
  IPRBuffer buffer("RGBA", OX_TYPE_RGBA, 1, 1);
  buffer.SetStereo(true);
  const float l[4] = {0.9f, 0.1f, 0.1f, 0.2f};
  const float r[4] = {0.0f, 0.7f, 0.6f, 0.5f};
  std::memcpy(buffer.left->pixels.data, l, 16);
  std::memcpy(buffer.right->pixels.data, r, 16);
  float out[4];
  ASSERT_TRUE(ReadBufferPixel(0, 0, &buffer, out, 0));
  EXPECT_FLOAT_EQ(out[0], 0.9f);
  EXPECT_FLOAT_EQ(out[1], 0.7f);
  EXPECT_FLOAT_EQ(out[2], 0.6f);
  EXPECT_FLOAT_EQ(out[3], 0.5f);
  ASSERT_TRUE(ReadBufferPixel(0, 0, &buffer, out, 1));
  EXPECT_FLOAT_EQ(out[1], 0.1f);
  // Column 1 is outside a buffer one pixel wide, so nothing is read and the call returns false.
  EXPECT_FALSE(ReadBufferPixel(1, 0, &buffer, out, 1));
}

}  // namespace

}  // namespace ipr_filter_guides_sampling_test
