// The `host` program bakes the plane of the bake example from the command line into two
// UDIM tiles: the tile its uvs cover shows the lit red material everywhere, the other
// holds nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "c4d.h"
#include "support/RenderScript.h"

namespace bake_texture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using Picture = std::unique_ptr<BaseBitmap, BitmapDeleter>;

Picture Load(const fs::path& file) {
  Picture picture(BaseBitmap::Alloc());
  if (picture->InitFromFile(Filename(String(file.string()))) != IMAGERESULT_OK) picture.reset();
  return picture;
}

TEST(BakeTexture, ThePlaneIsBakedIntoItsTileAndTheOtherTileStaysEmpty) {
  const fs::path folder = testsupport::TempPath("bake_texture");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string example = std::string(TAMRIK_SOURCE_DIR) + "/examples/bake.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelBakeTexture",
                                         "scene=" + example + ";outputDir=" + folder.string() +
                                             ";object=Plane;format=png;resolution=64;udims=1001,1002"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  const Picture covered = Load(folder / "Plane_1001.png");
  const Picture empty = Load(folder / "Plane_1002.png");
  ASSERT_TRUE(covered && empty) << Joined(run.lines);
  ASSERT_EQ(covered->GetBw(), 64);
  ASSERT_EQ(covered->GetBh(), 64);
  int notOpaque = 0, notRed = 0, visible = 0;
  for (Int32 y = 0; y < 64; ++y)
    for (Int32 x = 0; x < 64; ++x) {
      notOpaque += covered->GetAlphaPixel(x, y) != 255;
      std::uint16_t r, g, b;
      covered->GetPixel(x, y, &r, &g, &b);
      notRed += !(r > 2 * g && r > 2 * b && r > 20);
      visible += empty->GetAlphaPixel(x, y) != 0;
    }
  EXPECT_EQ(notOpaque, 0);
  EXPECT_EQ(notRed, 0);
  EXPECT_EQ(visible, 0);
  fs::remove_all(folder);
}

}  // namespace

}  // namespace bake_texture_test
