/*
 * Checks how bitmaps keep pixels in memory: written singly or in rows, converted between 8-bit,
 * 16-bit and float storage, scaled, moved between colour profiles and split into layers. Most
 * tests write known values, read them back through another call or colour mode and compare them
 * with numbers worked out in the test. The BaseBitmap tests hold their bitmaps in BitmapPtr, while
 * multipass images and the profile converter are freed by hand. The tests share no data and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "c4d.h"

namespace bitmap_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Bitmaps come from Alloc and have to go back through Free, so the plain delete of unique_ptr must
// not be used on them.
struct BitmapDeleter {
  void operator()(BaseBitmap* b) const { BaseBitmap::Free(b); }
};
using BitmapPtr = std::unique_ptr<BaseBitmap, BitmapDeleter>;

// The depth counts the bits of a whole pixel: 24 means three channels of 8 bits, 96 three floats.
// A failed Init is reported, but the bitmap is returned all the same, since ASSERT cannot be used
// in a function with a result.
BitmapPtr MakeBitmap(Int32 w, Int32 h, Int32 depth = 24) {
  BitmapPtr bitmap(BaseBitmap::Alloc());
  EXPECT_EQ(bitmap->Init(w, h, depth), IMAGERESULT_OK);
  return bitmap;
}

TEST(BaseBitmap, InitRefusesBadSizesAndDepths) {
  BitmapPtr bitmap(BaseBitmap::Alloc());
  // A width of 0 and a depth of 13 bits are both refused. The same object is then set up properly,
  // so a refused Init must not leave it unusable.
  EXPECT_NE(bitmap->Init(0, 4), IMAGERESULT_OK);
  EXPECT_NE(bitmap->Init(4, 4, 13), IMAGERESULT_OK);
  ASSERT_EQ(bitmap->Init(3, 2, 24), IMAGERESULT_OK);
  EXPECT_EQ(bitmap->GetBw(), 3);
  EXPECT_EQ(bitmap->GetBh(), 2);
  EXPECT_EQ(bitmap->GetBt(), 24);
  EXPECT_EQ(bitmap->GetColorMode(), COLORMODE_RGB);
}

TEST(BaseBitmap, PixelsKeepTheirValuesInEveryMode) {
  BitmapPtr rgb8 = MakeBitmap(2, 2, 24);
  EXPECT_TRUE(rgb8->SetPixel(1, 1, 10, 128, 255));
  // With a width of 2 the valid columns are 0 and 1, so writing to column 2 must report failure.
  EXPECT_FALSE(rgb8->SetPixel(2, 0, 1, 1, 1));  // outside
  std::uint16_t r, g, b;
  rgb8->GetPixel(1, 1, &r, &g, &b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{10, 128, 255}));

  // 8-bit storage rounds to its steps; float storage keeps values above 1.
  rgb8->SetPixelFloat(0, 0, 0.5f, 0.0f, 2.0f);
  Float32 fr, fg, fb;
  rgb8->GetPixelFloat(0, 0, &fr, &fg, &fb);
  // 0.5 * 255 is 127.5, which rounds up to 128, so 128/255 comes back and not 0.5. The blue value
  // 2.0 is above the range and is cut to 1.
  EXPECT_FLOAT_EQ(fr, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(fb, 1.0f);
  BitmapPtr rgbf = MakeBitmap(2, 2, 96);
  rgbf->SetPixelFloat(0, 0, 0.5f, 0.0f, 2.0f);
  rgbf->GetPixelFloat(0, 0, &fr, &fg, &fb);
  EXPECT_FLOAT_EQ(fr, 0.5f);
  EXPECT_FLOAT_EQ(fb, 2.0f);
}

TEST(BaseBitmap, PixelRowsConvertBetweenModesWithAlpha) {
  BitmapPtr bitmap = MakeBitmap(2, 1, 24);
  // The second argument asks for straight alpha, which IsAlphaStraight confirms below: colours are
  // stored without being multiplied by their alpha.
  ASSERT_NE(bitmap->AddChannel(true, true), nullptr);
  // Two pixels of four floats each. Alpha comes last in memory although the mode's name puts the A
  // first.
  const std::array<Float32, 8> row = {1.0f, 0.0f, 0.5f, 0.25f, 0.0f, 1.0f, 0.0f, 1.0f};
  ASSERT_TRUE(bitmap->SetPixelCnt(0, 0, 2, row.data(), COLORMODE_ARGBf));
  std::array<UChar, 6> bytes{};
  ASSERT_TRUE(bitmap->GetPixelCnt(0, 0, 2, bytes.data(), COLORMODE_RGB));
  // The alpha of 0.25 leaves the first pixel's red at 255, and 0.5 becomes 128. The alpha itself
  // is stored as 0.25 * 255 = 63.75, rounded to 64.
  EXPECT_EQ(bytes, (std::array<UChar, 6>{255, 0, 128, 0, 255, 0}));
  EXPECT_EQ(bitmap->GetAlphaPixel(0, 0), 64);
  EXPECT_TRUE(bitmap->IsAlphaStraight());
  // Two pixels from column 1 would need column 2, which a bitmap of width 2 does not have; the row
  // is refused as a whole.
  EXPECT_FALSE(bitmap->GetPixelCnt(1, 0, 2, bytes.data(), COLORMODE_RGB));  // past the row
}

// A row stores each sample as the bitmap's precision keeps it: rounded half away from zero to
// its 8- or 16-bit steps after clamping, or unchanged in float storage. Halfway values and
// their neighbours are where a fast rounding goes wrong.
TEST(BaseBitmap, PixelRowsRoundEverySampleToTheStoredPrecision) {
  // Starts with values below, at, inside and above the range; the loop adds the critical ones
  // around the rounding steps.
  std::vector<Float32> values = {-1.0f, 0.0f, 1e-9f, 0.3f, 0.999999f, 1.0f, 2.0f};
  for (int k : {0, 1, 127, 128, 254}) {
    for (Float32 steps : {255.0f, 65535.0f}) {
      // The point midway between step k and the next: for k = 127 and 255 steps it is 127.5 / 255
      // = 0.5. Its nearest float neighbours on both sides are added too, as they must round to
      // different steps or stay just short of the turn.
      const Float32 half = (static_cast<Float32>(k) + 0.5f) / steps;
      values.insert(values.end(), {half, std::nextafter(half, 0.0f), std::nextafter(half, 1.0f)});
    }
  }
  const auto count = static_cast<Int32>(values.size());
  for (const Int32 depth : {8, 16, 32, 24, 48, 96}) {
    SCOPED_TRACE(depth);
    const bool gray = depth <= 32;
    // A value of 0 marks float storage, where nothing is rounded or clamped.
    const Float32 steps = depth == 8 || depth == 24 ? 255.0f : depth == 16 || depth == 48 ? 65535.0f : 0.0f;
    // Works out the expected sample independently of the bitmap. std::round takes halves away from
    // zero, so 0.5 at 255 steps gives 128/255. The results are compared exactly, without
    // tolerance.
    auto stored = [&](Float32 v) { return steps == 0.0f ? v : std::round(std::clamp(v, 0.0f, 1.0f) * steps) / steps; };
    BitmapPtr bitmap = MakeBitmap(count, 1, depth);
    // AddChannel returns the alpha channel as a bitmap of its own, so its samples can be read
    // below with full precision; GetAlphaPixel would give whole numbers.
    BaseBitmap* alpha = bitmap->AddChannel(true, false);
    ASSERT_NE(alpha, nullptr);
    std::vector<Float32> row;
    for (const Float32 v : values) row.insert(row.end(), {v, gray ? v : 0.5f, gray ? v : 1.0f - v, v});
    ASSERT_TRUE(bitmap->SetPixelCnt(0, 0, count, row.data(), COLORMODE_ARGBf));
    for (Int32 x = 0; x < count; ++x) {
      const Float32 v = values[static_cast<std::size_t>(x)];
      Float32 r, g, b, a, unused;
      bitmap->GetPixelFloat(x, 0, &r, &g, &b);
      alpha->GetPixelFloat(x, 0, &a, &unused, &unused);
      if (gray) {
        EXPECT_EQ(r, stored((v + v + v) / 3.0f)) << "at " << v;
      } else {
        EXPECT_EQ((std::array<Float32, 3>{r, g, b}), (std::array<Float32, 3>{stored(v), stored(0.5f), stored(1.0f - v)}))
            << "at " << v;
      }
      EXPECT_EQ(a, stored(v)) << "alpha at " << v;
    }
  }
}

TEST(BaseBitmap, ScaleItFillsTheDestination) {
  BitmapPtr source = MakeBitmap(32, 32);
  for (Int32 y = 0; y < 32; ++y)
    for (Int32 x = 0; x < 32; ++x) source->SetPixel(x, y, x < 16 ? 255 : 0, 0, 0);
  // Each icon pixel covers two source columns, so the edge at column 16 falls at icon column 8.
  // Columns 2 and 13 lie well away from it, and the result does not depend on how the edge is
  // smoothed.
  BitmapPtr icon = MakeBitmap(16, 16);
  source->ScaleIt(icon.get(), 256, true, true);
  std::uint16_t r, g, b;
  icon->GetPixel(2, 5, &r, &g, &b);
  EXPECT_EQ(r, 255);
  icon->GetPixel(13, 5, &r, &g, &b);
  EXPECT_EQ(r, 0);
  // The intensity is a fraction of 256: 255 * 128 / 256 is 127.5, stored as 128.
  source->ScaleIt(icon.get(), 128, false, false);  // half intensity
  icon->GetPixel(2, 5, &r, &g, &b);
  EXPECT_EQ(r, 128);
}

TEST(BaseBitmap, ScaleItKeepsProportionsUnlessAskedNotTo) {
  // A wide red image into a square: proportional scaling letterboxes it (black bands above
  // and below, whatever the destination held), non-proportional scaling fills the square.
  BitmapPtr source = MakeBitmap(4, 2);
  for (Int32 y = 0; y < 2; ++y)
    for (Int32 x = 0; x < 4; ++x) source->SetPixel(x, y, 255, 0, 0);
  BitmapPtr square = MakeBitmap(4, 4);
  // Samples one column per row, which is enough to tell bands from picture; the columns at the
  // left and right edge are checked separately below.
  auto rowColor = [&](Int32 y) {
    std::uint16_t r, g, b;
    square->GetPixel(2, y, &r, &g, &b);
    return std::array<std::uint16_t, 3>{r, g, b};
  };
  // The square is filled with white first, so black bands can come only from ScaleIt painting
  // them.
  constexpr std::array<std::uint16_t, 3> red{255, 0, 0}, black{0, 0, 0};
  for (Int32 y = 0; y < 4; ++y)
    for (Int32 x = 0; x < 4; ++x) square->SetPixel(x, y, 255, 255, 255);

  // The source already has the square's width, so it keeps its size of 4 by 2 and is centred: rows
  // 1 and 2 are red, one row above and one below stay for the bands.
  source->ScaleIt(square.get(), 256, true, false);
  EXPECT_EQ(rowColor(0), black);
  EXPECT_EQ(rowColor(1), red);
  EXPECT_EQ(rowColor(2), red);
  EXPECT_EQ(rowColor(3), black);
  std::uint16_t r, g, b;
  square->GetPixel(0, 2, &r, &g, &b);
  EXPECT_EQ(r, 255);  // the full width is covered
  square->GetPixel(3, 2, &r, &g, &b);
  EXPECT_EQ(r, 255);

  source->ScaleIt(square.get(), 256, true, true);
  for (Int32 y = 0; y < 4; ++y) EXPECT_EQ(rowColor(y), red) << y;
}

TEST(ColorProfile, ConverterMapsSrgbToLinearAndBack) {
  EXPECT_NE(ColorProfile::GetDefaultSRGB(), ColorProfile::GetDefaultLinearRGB());
  ColorProfileConvert* converter = ColorProfileConvert::Alloc();
  // An 8-bit input mode is refused; the same profiles are accepted in the next call once both
  // sides are float.
  EXPECT_FALSE(converter->PrepareTransform(COLORMODE_RGB, ColorProfile::GetDefaultSRGB(), COLORMODE_RGBf,
                                           ColorProfile::GetDefaultLinearRGB()));
  ASSERT_TRUE(converter->PrepareTransform(COLORMODE_RGBf, ColorProfile::GetDefaultSRGB(), COLORMODE_RGBf,
                                          ColorProfile::GetDefaultLinearRGB()));
  std::array<Float32, 8> pixels = {0.5f, 0.0f, 1.0f, 0.7f, 0.5f, 0.5f, 0.5f, 0.3f};
  // Source and destination are the same buffer, so the conversion must work in place. Each pixel
  // has three colour values followed by one to skip.
  converter->Convert(pixels.data(), pixels.data(), 2, 1, 1);
  // The sRGB curve gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214, while 0 and 1 map to
  // themselves.
  EXPECT_NEAR(pixels[0], 0.214f, 1e-3);
  EXPECT_FLOAT_EQ(pixels[1], 0.0f);
  EXPECT_FLOAT_EQ(pixels[2], 1.0f);
  EXPECT_FLOAT_EQ(pixels[3], 0.7f);  // skipped component untouched
  ColorProfileConvert::Free(converter);
  // Free takes the pointer by reference and sets it to null.
  EXPECT_EQ(converter, nullptr);
}

// Rows of RGBA floats are split four pixels at a time, the rest one at a time: every length
// keeps each pixel's own values and leaves the pixels beside the row as they were.
TEST(MultipassBitmap, FloatLinesOfEveryLengthKeepTheirPixelsAndNeighbours) {
  // The longest row written has 9 pixels and starts at column 1, so a width of 11 leaves at least
  // one untouched pixel on either side.
  constexpr Int32 kWidth = 11;
  // The counts lie around 4 and 8, where a row is all groups of four, or has a rest of one or
  // three pixels.
  for (const Int32 count : {3, 4, 5, 7, 8, 9}) {
    MultipassBitmap* image = MultipassBitmap::Alloc(kWidth, 1, COLORMODE_ARGBf);
    ASSERT_NE(image, nullptr);
    std::vector<Float32> line(static_cast<std::size_t>(count) * 4);
    // Every float in the line is different, so a swapped channel or a shifted pixel cannot go
    // unnoticed.
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = 0.01f * static_cast<Float32>(i + 1);
    ASSERT_TRUE(image->SetLine(1, 0, count, line.data()));
    std::vector<Float32> row(static_cast<std::size_t>(kWidth) * 4);
    ASSERT_TRUE(image->GetLine(0, 0, kWidth, row.data()));
    std::vector<Float32> expected(row.size());
    for (Int32 x = 0; x < kWidth; ++x) {
      const bool written = x >= 1 && x <= count;
      // Pixels outside the written range are expected as a new image holds them: black with an
      // alpha of 1.
      for (Int32 c = 0; c < 4; ++c)
        expected[static_cast<std::size_t>(x) * 4 + c] =
            written ? line[static_cast<std::size_t>(x - 1) * 4 + c] : (c == 3 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(row, expected) << count << " pixels";
    MultipassBitmap::Free(image);
  }
}

TEST(MultipassBitmap, LayersAndFloatLines) {
  MultipassBitmap* image = MultipassBitmap::Alloc(4, 2, COLORMODE_ARGBf);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetInfo(MultipassBitmap::INFO_CHANNELS), 4);
  const std::array<Float32, 8> line = {0.1f, 0.2f, 3.0f, 0.5f, 1, 1, 1, 1};
  ASSERT_TRUE(image->SetLine(1, 1, 2, line.data()));
  std::array<Float32, 8> back{};
  ASSERT_TRUE(image->GetLine(1, 1, 2, back.data()));
  EXPECT_EQ(back, line);
  // The pixels beside the written ones keep their values (black, opaque), whatever the count.
  const std::array<Float32, 16> untouched = {0, 0, 0, 1, 0.1f, 0.2f, 3.0f, 0.5f, 1, 1, 1, 1, 0, 0, 0, 1};
  std::array<Float32, 16> row{};
  ASSERT_TRUE(image->GetLine(0, 1, 4, row.data()));
  EXPECT_EQ(row, untouched);
  // The line holds two pixels but the count is 1, so just its first four floats may reach column
  // 2.
  ASSERT_TRUE(image->SetLine(2, 0, 1, line.data()));
  ASSERT_TRUE(image->GetLine(0, 0, 4, row.data()));
  EXPECT_EQ(row, (std::array<Float32, 16>{0, 0, 0, 1, 0, 0, 0, 1, 0.1f, 0.2f, 3.0f, 0.5f, 0, 0, 0, 1}));
  EXPECT_FALSE(image->GetLine(0, 0, 4, back.data(), 8));  // only 32-bit lines

  MultipassBitmap* alpha = image->AddLayer(nullptr, COLORMODE_RGBf);
  MultipassBitmap* depth = image->AddLayer(nullptr, COLORMODE_RGBf);
  // Passing nullptr adds a layer at the end, passing a layer adds the new one right behind it. The
  // order is therefore alpha, between, depth, and index 1 is between.
  MultipassBitmap* between = image->AddLayer(alpha, COLORMODE_RGBf);
  ASSERT_TRUE(alpha && depth && between);
  alpha->SetUserID(2000);
  depth->SetUserID(2001);
  EXPECT_EQ(image->GetLayerCount(), 3);
  EXPECT_EQ(image->GetLayerNum(1), between);
  EXPECT_EQ(image->FindUserID(2001), depth);
  // An id that no layer carries gives a null pointer.
  EXPECT_EQ(image->FindUserID(7), nullptr);
  EXPECT_EQ(depth->GetBw(), 4);
  EXPECT_TRUE(image->DeleteLayer(between));
  EXPECT_EQ(image->GetLayerCount(), 2);
  // The layers belong to the image and are not freed one by one.
  MultipassBitmap::Free(image);
}

}  // namespace

}  // namespace bitmap_test
