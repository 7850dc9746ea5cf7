/*
 * Exercises a user area that owns one picture and stretches it over whatever size the area is
 * given. Pictures enter through InitImage, SetImage or LoadImage and are read back either from the
 * area's own bitmap or through the host's test calls, which record what a redraw draws. A redraw
 * needs a layout first, since an area without a size draws no bitmap. The bitmaps made here stay
 * with the test, which frees them after the area has taken its own pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "host_testing.h"
#include "host_testing_gui.h"
#include "plugin/util/host/ImageArea.h"
#include "support/TempFolderTree.h"

namespace image_area_test {  // this file's helpers and tests, apart from its neighbours'

using hosttest::UserAreaDrawCall;

namespace {

// The caller owns the result and hands it to BaseBitmap::Free. Init has to come before the pixel
// loop, because it gives the bitmap its size and 24-bit depth.
BaseBitmap* MakeBitmap(Int32 width, Int32 height, Int32 r, Int32 g, Int32 b) {
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  bitmap->Init(width, height, 24);
  for (Int32 y = 0; y < height; ++y)
    for (Int32 x = 0; x < width; ++x) bitmap->SetPixel(x, y, r, g, b);
  return bitmap;
}

void ExpectPixel(const GeUserArea& area, Int32 x, Int32 y, Int32 r, Int32 g, Int32 b) {
  // The -1 start values match no real colour, so a pixel that was not read back cannot pass as
  // black.
  Int32 pr = -1, pg = -1, pb = -1;
  hosttest::UserAreaPixel(area, x, y, pr, pg, pb);
  EXPECT_EQ(pr, r) << x << "," << y;
  EXPECT_EQ(pg, g) << x << "," << y;
  EXPECT_EQ(pb, b) << x << "," << y;
}

// The returned pointer points into the given vector, so the caller keeps that vector in a local
// for as long as it uses the call. Null means that no bitmap was drawn.
const UserAreaDrawCall* FindBitmapCall(const std::vector<UserAreaDrawCall>& calls) {
  for (const UserAreaDrawCall& call : calls)
    if (call.kind == UserAreaDrawCall::Kind::Bitmap) return &call;
  return nullptr;
}

}  // namespace

TEST(ImageArea, NewAreaIsBlack90By90) {
  ImageArea area;
  Int32 w = 0, h = 0;
  EXPECT_TRUE(area.GetMinSize(w, h));
  EXPECT_EQ(w, 90);
  EXPECT_EQ(h, 90);
  // The layout gives the area its size; 89,89 is then the last pixel inside it.
  hosttest::LayoutUserArea(area, 90, 90);
  hosttest::RedrawUserArea(area);
  ExpectPixel(area, 0, 0, 0, 0, 0);
  ExpectPixel(area, 89, 89, 0, 0, 0);
}

TEST(ImageArea, MinimumSizeFollowsThePictureUnlessLimited) {
  ImageArea area;
  area.InitImage(512, 256);
  Int32 w = 0, h = 0;
  area.GetMinSize(w, h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 256);
  // The limit changes only the minimum size reported to the layout. The picture keeps its 512 by
  // 256 pixels, as the last two checks show.
  area.SetSizeLimit(true);
  area.GetMinSize(w, h);
  EXPECT_EQ(w, 90);
  EXPECT_EQ(h, 90);
  EXPECT_EQ(area.GetImageWidth(), 512);
  EXPECT_EQ(area.GetImageHeight(), 256);
}

TEST(ImageArea, SetImageCopiesOrScalesIntoItsOwnPicture) {
  ImageArea area;
  // The area starts with a 90 by 90 picture, so 256 by 256 takes the scaling path, while the 90 by
  // 90 bitmap further down takes the copying path. The source is linear in both cases, which makes
  // the profile tell the two paths apart.
  BaseBitmap* large = MakeBitmap(256, 256, 200, 10, 20);
  large->SetColorProfile(ColorProfile::GetDefaultLinearRGB());
  area.SetImage(large);
  EXPECT_EQ(area.GetImage()->GetColorProfile(), ColorProfile::GetDefaultSRGB());  // a scaled picture is sRGB
  EXPECT_EQ(area.GetImageWidth(), 90);  // scaled down, the area keeps its size
  std::uint16_t r = 0, g = 0, b = 0;
  // The centre is read because a single-coloured source gives the same colour there after scaling.
  area.GetImage()->GetPixel(45, 45, &r, &g, &b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(g, 10);

  BaseBitmap* same = MakeBitmap(90, 90, 1, 2, 3);
  same->SetColorProfile(ColorProfile::GetDefaultLinearRGB());
  area.SetImage(same);
  same->SetPixel(0, 0, 255, 255, 255);  // the caller's bitmap is not shared
  area.GetImage()->GetPixel(0, 0, &r, &g, &b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(b, 3);
  // A copy keeps the picture's own profile: linear pixels are not shown as sRGB ones.
  EXPECT_EQ(area.GetImage()->GetColorProfile(), ColorProfile::GetDefaultLinearRGB());

  // A null bitmap leaves the current picture in place, so the pixel still holds the 1 of the
  // previous copy.
  area.SetImage(nullptr);
  area.GetImage()->GetPixel(5, 5, &r, &g, &b);
  EXPECT_EQ(r, 1);
  // None of the three SetImage calls asked for a redraw; whoever sets a picture has to request
  // one.
  EXPECT_EQ(hosttest::UserAreaRedrawRequests(area), 0);
  BaseBitmap::Free(large);
  BaseBitmap::Free(same);
}

TEST(ImageArea, PartialRedrawDrawsTheMatchingPartOfThePicture) {
  ImageArea area;
  area.InitImage(100, 100);
  // The left half is blue and the right half red, so a wrong source offset shows up as a wrong
  // colour.
  BaseBitmap* halves = MakeBitmap(100, 100, 0, 0, 255);
  for (Int32 y = 0; y < 100; ++y)
    for (Int32 x = 50; x < 100; ++x) halves->SetPixel(x, y, 255, 0, 0);
  area.SetImage(halves);
  hosttest::LayoutUserArea(area, 200, 100);
  // The last four arguments are corners, not a position and a size: x runs from 100 to 200, which
  // is the right half of the area.
  hosttest::RedrawUserArea(area, 100, 0, 200, 100);

  const auto calls = hosttest::UserAreaDrawCalls(area);
  const UserAreaDrawCall* call = FindBitmapCall(calls);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->bitmap, area.GetImage());
  EXPECT_EQ(call->mode, BMP_NORMALSCALED);
  EXPECT_EQ(call->pen, COLOR_BG);
  EXPECT_EQ((std::vector<Int32>{call->x, call->y, call->w, call->h}), (std::vector<Int32>{100, 0, 100, 100}));
  // The 100 pixel wide picture covers 200 pixels of area, so area x is halved: the start 100
  // becomes 50 and the width 100 becomes 50. The height is not stretched, so y stays as it is.
  EXPECT_EQ((std::vector<Int32>{call->sourceX, call->sourceY, call->sourceW, call->sourceH}),
            (std::vector<Int32>{50, 0, 50, 100}));
  // Off-screen drawing has to be switched on before anything else is drawn.
  EXPECT_EQ(calls.front().kind, UserAreaDrawCall::Kind::OffScreen);
  ExpectPixel(area, 150, 50, 255, 0, 0);  // the right half of the picture, stretched
  BaseBitmap::Free(halves);
}

TEST(ImageArea, AreaWithoutSizeFallsBackToTheDefaultDraw) {
  ImageArea area;
  // No layout ran, so there is nothing to scale the picture to and the redraw ends in a background
  // rectangle.
  hosttest::RedrawUserArea(area, 0, 0, 0, 0);
  const auto calls = hosttest::UserAreaDrawCalls(area);
  EXPECT_EQ(FindBitmapCall(calls), nullptr);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().kind, UserAreaDrawCall::Kind::Rectangle);
  EXPECT_EQ(calls.back().pen, COLOR_BG);
}

TEST(ImageArea, LoadImageTakesTheFilesSize) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tamrik_imagearea_test.png";
  BaseBitmap* picture = MakeBitmap(32, 16, 10, 20, 30);
  ASSERT_EQ(picture->Save(Filename(file.c_str()), FILTER_PNG), IMAGERESULT_OK);
  ImageArea area;
  // Unlike SetImage, which scales to the area's picture, loading replaces the 90 by 90 start size
  // with the 32 by 16 of the file.
  EXPECT_EQ(area.LoadImage(Filename(file.c_str())), IMAGERESULT_OK);
  EXPECT_EQ(area.GetImageWidth(), 32);
  EXPECT_EQ(area.GetImageHeight(), 16);
  TempFolderTree folder;
  EXPECT_NE(area.LoadImage(Filename(folder.MissingPath("x.png").c_str())), IMAGERESULT_OK);
  std::filesystem::remove(file);
  BaseBitmap::Free(picture);
}

TEST(ImageArea, PicturesHandedOverFromAnotherThreadWhileDrawing) {
  ImageArea area;
  hosttest::LayoutUserArea(area, 90, 90);
  BaseBitmap* red = MakeBitmap(90, 90, 255, 0, 0);
  BaseBitmap* green = MakeBitmap(90, 90, 0, 255, 0);
  // The thread uses the area and both bitmaps by reference, so it must be joined before they are
  // freed. The last pass has i = 199, which is odd, so red is the final picture.
  std::thread producer([&] {
    for (int i = 0; i < 200; ++i) area.SetImage(i % 2 ? red : green);
  });
  for (int i = 0; i < 200; ++i) hosttest::RedrawUserArea(area);
  producer.join();
  // Only a redraw after the join is certain to show the last picture; those in the loop may catch
  // either colour or the black start picture.
  hosttest::RedrawUserArea(area);
  Int32 r = 0, g = 0, b = 0;
  hosttest::UserAreaPixel(area, 10, 10, r, g, b);
  EXPECT_EQ(r, 255);  // the last picture handed over
  BaseBitmap::Free(red);
  BaseBitmap::Free(green);
}

}  // namespace image_area_test
