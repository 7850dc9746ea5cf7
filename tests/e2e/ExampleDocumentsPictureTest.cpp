// The `host` program on the example documents: each renders through the plug-in's own
// registrations without an error and shows what it describes (the sky lights the sphere,
// lights light what the camera sees, a fog dims the wall behind it).
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <memory>
#include <string>

#include "c4d.h"
#include "support/RenderScript.h"

namespace example_documents_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

TEST(ExampleDocuments, SkyAndBackgroundMaskRenderWithoutErrors) {
  for (const char* example : {"sky_color_correct", "background_mask"}) {
    const fs::path image = testsupport::TempPath(std::string(example) + ".png");
    const auto run = RenderScript(std::string(TAMRIK_SOURCE_DIR) + "/examples/" + example + ".json", image);
    const std::string text = Joined(run.lines);
    ASSERT_EQ(run.status, 0) << example << "\n" << text;
    // The host stand-in's application folder has no material-preview library, so the start
    // reports the two preview scenes it preloads; any other error fails the example.
    for (const std::string& line : run.lines)
      if (line.find("Material preview scene not found") == std::string::npos) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << example << "\n" << text;
      }
    std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
    ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << example;
    EXPECT_EQ(picture->GetBw(), 160);
    // The sphere in the middle, lit by the sky alone.
    EXPECT_EQ(picture->GetAlphaPixel(80, 60), 255) << example;
    std::uint16_t r = 0, g = 0, b = 0;
    picture->GetPixel(80, 60, &r, &g, &b);
    EXPECT_GT(r + g + b, 0) << example;
    fs::remove(image);
  }
}

using Picture = std::unique_ptr<BaseBitmap, BitmapDeleter>;

// Renders a copy of the examples folder's document: the files an example's drivers write
// beside it stay out of the source tree.
Picture RenderExample(const std::string& example, std::string& log) {
  const fs::path folder = testsupport::TempPath("examples_" + example), image = folder / (example + ".png");
  fs::remove_all(folder);
  fs::copy(std::string(TAMRIK_SOURCE_DIR) + "/examples", folder, fs::copy_options::recursive);
  const auto run = RenderScript((folder / (example + ".json")).string(), image);
  log = Joined(run.lines);
  EXPECT_EQ(run.status, 0) << example << "\n" << log;
  Picture picture(BaseBitmap::Alloc());
  const bool read = picture->InitFromFile(Filename(String(image.string()))) == IMAGERESULT_OK;
  fs::remove_all(folder);
  return read ? std::move(picture) : nullptr;
}

int Brightness(const Picture& picture, Int32 x, Int32 y) {
  std::uint16_t r = 0, g = 0, b = 0;
  picture->GetPixel(x, y, &r, &g, &b);
  return r + g + b;
}

// Lit examples: where the camera sees their objects, the objects are lit on average to more
// than a tenth of white (a light from behind or too weak a light leaves them near black).
TEST(ExampleDocuments, TheLitExamplesShowTheirObjectsLit) {
  for (const char* example : {"light_groups", "displaced_plane", "cube"}) {
    std::string log;
    const Picture picture = RenderExample(example, log);
    ASSERT_TRUE(picture) << example << "\n" << log;
    long sum = 0, covered = 0;
    for (Int32 y = 0; y < picture->GetBh(); ++y)
      for (Int32 x = 0; x < picture->GetBw(); ++x)
        if (picture->GetAlphaPixel(x, y) == 255) {
          sum += Brightness(picture, x, y);
          ++covered;
        }
    ASSERT_GT(covered, 100) << example;
    EXPECT_GT(sum / covered, 3 * 255 / 10) << example << "\n" << log;
  }
}

// The volume example reads the fog file beside it: the fog in the middle dims the lit wall
// behind it.
TEST(ExampleDocuments, TheVolumeExamplesFogDimsTheWallBehindIt) {
  std::string log;
  const Picture picture = RenderExample("vdb_volume", log);
  ASSERT_TRUE(picture) << log;
  EXPECT_EQ(log.find("cannot be read"), std::string::npos) << log;
  const Int32 mx = picture->GetBw() / 2, my = picture->GetBh() / 2;
  const int behind = Brightness(picture, mx, my), beside = Brightness(picture, 10, my);
  ASSERT_GT(beside, 60) << log;
  EXPECT_LT(behind, beside / 2) << log;
}

}  // namespace

}  // namespace example_documents_picture_test
