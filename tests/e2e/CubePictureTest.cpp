// The first picture: the cube example rendered by the `host` program as scripts/render.sh
// renders it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "c4d.h"
#include "support/RenderScript.h"

namespace cube_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

fs::path TempPath(const std::string& name) { return testsupport::TempPath("cube_" + name); }
using testsupport::Joined;
using testsupport::RenderScript;

const std::string& kCube = testsupport::kCubeExample;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// The checks of a rendered cube picture: size, a red opaque centre, transparent corners and
// opaque columns symmetric about the centre.
void ExpectCubePicture(const fs::path& file) {
  SCOPED_TRACE(file.string());
  ASSERT_TRUE(fs::exists(file));
  std::unique_ptr<BaseBitmap, BitmapDeleter> image(BaseBitmap::Alloc());
  ASSERT_EQ(image->InitFromFile(Filename(String(file.string()))), IMAGERESULT_OK);
  ASSERT_EQ(image->GetBw(), 320);
  ASSERT_EQ(image->GetBh(), 240);
  std::uint16_t r = 0, g = 0, b = 0;
  image->GetPixel(160, 120, &r, &g, &b);
  EXPECT_EQ(image->GetAlphaPixel(160, 120), 255);
  EXPECT_GT(r, 40) << "centre " << r << " " << g << " " << b;
  EXPECT_GE(r, 2 * g) << "centre " << r << " " << g << " " << b;
  EXPECT_GE(r, 2 * b) << "centre " << r << " " << g << " " << b;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 0}, std::pair{0, 239}, std::pair{319, 239}})
    EXPECT_EQ(image->GetAlphaPixel(x, y), 0) << "corner " << x << "," << y;
  Int32 left = 320, right = -1;
  for (Int32 y = 0; y < 240; ++y)
    for (Int32 x = 0; x < 320; ++x)
      if (image->GetAlphaPixel(x, y) > 127) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LE(left, right);
  EXPECT_LE(std::abs((left + right) - 319), 4) << "opaque columns " << left << " to " << right;
}

TEST(CubePicture, RendersRedInTheMiddleAndTransparentAtTheCorners) {
  const fs::path image = TempPath("cube.png");
  const auto run = RenderScript(kCube, image);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  ExpectCubePicture(image);
  fs::remove(image);
}

TEST(CubePicture, TwoFramesWriteTwoPictures) {
  const fs::path image = TempPath("frames.png");
  const auto run = RenderScript(kCube, image, {"-frame", "0", "1"});
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  for (const char* frame : {"_0000", "_0001"}) {
    const fs::path file = TempPath(std::string("frames") + frame + ".png");
    ExpectCubePicture(file);
    fs::remove(file);
  }
  EXPECT_FALSE(fs::exists(image));
}

// A single-frame Team Render job of three clients, in the host's process: the frame the
// server assembles from their buckets has the ordinary render's alpha, pixel for pixel.
TEST(CubePicture, ATeamRenderFrameHasTheAlphaOfTheOrdinaryRender) {
  const fs::path ordinary = TempPath("ordinary.png");
  const fs::path team = TempPath("team.png");
  ASSERT_EQ(RenderScript(kCube, ordinary).status, 0);
  const auto run = RenderScript(kCube, team, {"-teamrender", "3"});
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  ExpectCubePicture(team);
  std::unique_ptr<BaseBitmap, BitmapDeleter> a(BaseBitmap::Alloc()), b(BaseBitmap::Alloc());
  ASSERT_EQ(a->InitFromFile(Filename(String(ordinary.string()))), IMAGERESULT_OK);
  ASSERT_EQ(b->InitFromFile(Filename(String(team.string()))), IMAGERESULT_OK);
  Int32 differing = 0;
  for (Int32 y = 0; y < 240; ++y)
    for (Int32 x = 0; x < 320; ++x) differing += a->GetAlphaPixel(x, y) != b->GetAlphaPixel(x, y);
  EXPECT_EQ(differing, 0);
  fs::remove(ordinary);
  fs::remove(team);
}

// A relative -oimage names a file of the current folder for a Team Render job too, as for an
// ordinary render, not one beside the document.
TEST(CubePicture, ARelativeTeamRenderImageIsWrittenToTheCurrentFolder) {
  const fs::path documents = TempPath("documents");
  const fs::path work = TempPath("work");
  fs::create_directories(documents);
  fs::create_directories(work);
  fs::copy_file(kCube, documents / "cube.json", fs::copy_options::overwrite_existing);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  const auto run = RenderScript((documents / "cube.json").string(), "team.png", {"-teamrender", "2"});
  fs::current_path(before);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_FALSE(fs::exists(documents / "team.png"));
  ExpectCubePicture(work / "team.png");
  fs::remove_all(documents);
  fs::remove_all(work);
}

}  // namespace

}  // namespace cube_picture_test
