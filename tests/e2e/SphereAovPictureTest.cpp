// The sphere example rendered by the `host` program: a sphere lit by a host distant light
// into the picture viewer, and its normals through a PNG driver object whose AOV names its
// own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "c4d.h"
#include "support/RenderScript.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using Picture = std::unique_ptr<BaseBitmap, BitmapDeleter>;

Picture Load(const fs::path& file) {
  Picture image(BaseBitmap::Alloc());
  if (image->InitFromFile(Filename(String(file.string()))) != IMAGERESULT_OK) return nullptr;
  return image;
}

struct Rgb {
  std::uint16_t r = 0, g = 0, b = 0;
};
Rgb PixelAt(const Picture& image, Int32 x, Int32 y) {
  Rgb p;
  image->GetPixel(x, y, &p.r, &p.g, &p.b);
  return p;
}

TEST(SphereAovPicture, BeautyInThePictureAndNormalsInTheAovsOwnFile) {
  // The example names its AOV file relative to nothing: point it into the temporary folder.
  const fs::path folder = testsupport::TempPath("sphere_aov");
  fs::create_directories(folder);
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/sphere_aov.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string token = "sphere_N.png";
  const size_t at = text.find(token);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, token.size(), (folder / token).string());
  const fs::path document = folder / "sphere_aov.json";
  std::ofstream(document) << text;

  const fs::path beautyFile = folder / "beauty.png";
  const auto run = RenderScript(document.string(), beautyFile);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  // The picture viewer's image: a lit sphere in the middle, its lit side brighter, empty
  // corners.
  Picture beauty = Load(beautyFile);
  ASSERT_NE(beauty, nullptr);
  ASSERT_EQ(beauty->GetBw(), 160);
  ASSERT_EQ(beauty->GetBh(), 120);
  EXPECT_EQ(beauty->GetAlphaPixel(80, 60), 255);
  EXPECT_EQ(beauty->GetAlphaPixel(1, 1), 0);
  const Rgb left = PixelAt(beauty, 55, 60), right = PixelAt(beauty, 105, 60);
  EXPECT_GT(left.r + right.r, 0);
  EXPECT_NE(left.r, right.r) << "one side faces the light";

  // The AOV's file, named as the AOV names it. Normals facing the
  // camera are blue in the middle, and the left and right edges lean apart in red.
  Picture normals = Load(folder / "sphere_N.png");
  ASSERT_NE(normals, nullptr) << Joined(run.lines);
  EXPECT_EQ(normals->GetBw(), 160);
  const Rgb centre = PixelAt(normals, 80, 60);
  EXPECT_GT(centre.b, 200);
  EXPECT_LT(centre.r, 40);
  EXPECT_LT(centre.g, 40);
  EXPECT_GT(PixelAt(normals, 110, 60).r, PixelAt(normals, 50, 60).r);
  fs::remove_all(folder);
}

}  // namespace
