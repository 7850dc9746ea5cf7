// The `host` program on the example documents of the sky with a colour correction and of the
// object-mask background: each renders through the plug-in's own registrations without an
// error, and the sky lights the sphere.
#include <gtest/gtest.h>

#include <filesystem>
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
      if (line.find("Material preview scene not found") == std::string::npos)
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << example << "\n" << text;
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

}  // namespace

}  // namespace example_documents_picture_test
