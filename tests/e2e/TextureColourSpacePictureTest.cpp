// Texture colour spaces seen through the `host` program: an 8-bit PNG is read as sRGB and
// converted into the rendering space, so it renders as a float file holding the same colour
// in linear values, and as the .tx file made from it (converted to linear half floats).
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/LinearPictures.h"
#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace texture_colour_space_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;

// A flat 4 x 4 texture of one grey value, in the file's own format.
void WriteFlat(const fs::path& file, float value, OIIO::TypeDesc format) {
  OIIO::ImageBuf image(OIIO::ImageSpec(4, 4, 3, format));
  const float grey[3] = {value, value, value};
  OIIO::ImageBufAlgo::fill(image, grey);
  ASSERT_TRUE(image.write(file.string())) << image.geterror();
}

// A lit cube whose host material takes its colour from a bitmap of the file alone.
nlohmann::json TexturedCube(const fs::path& texture) {
  nlohmann::json document = nlohmann::json::parse(R"({
    "name": "textured", "fps": 30, "frame": 0, "camera": "Camera",
    "materials": [ { "type": "material", "name": "Textured",
      "parameters": { "2100": [1, 1, 1], "2101": 1.0, "8000": { "link": "Picture" }, "2102": 1.0, "2103": 0 },
      "shaders": [ { "type": "bitmap", "name": "Picture", "parameters": { "1000": { "file": "" } } } ] } ],
    "objects": [
      { "type": "camera", "name": "Camera", "position": [0, 150, -500], "rotation": [0, 16.7, 0], "parameters": { "1001": 0 } },
      { "type": "light", "name": "Sun", "position": [-300, 400, -400], "rotation": [20, 35, 0], "parameters": { "90002": 3 } },
      { "type": "cube", "name": "Cube", "parameters": { "1100": [200, 200, 200] },
        "tags": [ { "type": "texture", "name": "Texture", "material": "Textured" } ] } ],
    "renderData": [ { "name": "Ostrel", "active": true, "parameters": { "5008": 80, "5009": 60, "5036": true, "5300": 1029988 },
      "videoPosts": [ { "type": 1029988, "name": "Ostrel" } ] } ]
  })");
  document["materials"][0]["shaders"][0]["parameters"]["1000"]["file"] = texture.string();
  testsupport::WithoutDisplayView(document);
  return document;
}

// The mean red of the covered pixels of the cube rendered with the texture (in 0..1).
double RenderedRed(const fs::path& texture, const fs::path& folder) {
  const fs::path document = folder / (texture.filename().string() + ".json");
  std::ofstream(document) << TexturedCube(texture).dump();
  const fs::path image = folder / (texture.filename().string() + ".out.png");
  const auto run = RenderScript(document.string(), image);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  OIIO::ImageBuf picture(image.string());
  if (!picture.read(0, 0, true, OIIO::TypeDesc::FLOAT)) {
    ADD_FAILURE() << "no picture " << image;
    return -1;
  }
  double sum = 0;
  int count = 0;
  for (OIIO::ImageBuf::ConstIterator<float> pixel(picture); !pixel.done(); ++pixel) {
    if (pixel[3] < 1.0f) continue;
    sum += pixel[0];
    ++count;
  }
  EXPECT_GT(count, 100);
  return count ? sum / count : -1;
}

}  // namespace

TEST(TextureColourSpacePicture, PngIsConvertedAndRendersAsItsTxFile) {
  const fs::path folder = testsupport::TempPath("texture_spaces");
  fs::create_directories(folder);
  // 128 of 255 in sRGB is 0.2158 in linear light.
  const double linear = std::pow((128.0 / 255.0 + 0.055) / 1.055, 2.4);
  WriteFlat(folder / "flat.png", 128.0f / 255.0f, OIIO::TypeDesc::UINT8);
  WriteFlat(folder / "flat_linear.exr", static_cast<float>(linear), OIIO::TypeDesc::FLOAT);
  // The .tx file as the texture manager makes it: converted to linear half floats.
  const std::string config = std::string(TAMRIK_SOURCE_DIR) + "/platform/core/ocio/config.ocio";
  const auto made = testsupport::RunProgram(
      "/usr/bin/maketx", {"--oiio", "--colorconvert", "sRGB", "scene-linear Rec.709-sRGB", "-d", "half", "--colorconfig",
                          config, "-o", (folder / "flat.tx").string(), (folder / "flat.png").string()});
  ASSERT_EQ(made.status, 0) << Joined(made.lines);

  const double png = RenderedRed(folder / "flat.png", folder);
  const double exr = RenderedRed(folder / "flat_linear.exr", folder);
  const double tx = RenderedRed(folder / "flat.tx", folder);
  EXPECT_NEAR(png, exr, 0.02);
  EXPECT_NEAR(tx, png, 0.02);
  EXPECT_GT(png, 0.02);  // lit, not the missing-texture colour
  fs::remove_all(folder);
}

// A bitmap shader whose layer set chooses the alpha channels reads the picture's alpha alone,
// as grey: a red picture of half alpha renders grey, not red; a document keeps the choice.
TEST(TextureColourSpacePicture, AnAlphaLayerSetReadsThePicturesAlphaAsGrey) {
  const testsupport::RunFolder folder("texture_alpha_layer");
  const fs::path texture = folder.path / "red_half_alpha.png";
  OIIO::ImageBuf image(OIIO::ImageSpec(4, 4, 4, OIIO::TypeDesc::UINT8));
  const float redHalfAlpha[4] = {1.0f, 0.0f, 0.0f, 0.5f};
  OIIO::ImageBufAlgo::fill(image, redHalfAlpha);
  ASSERT_TRUE(image.write(texture.string())) << image.geterror();
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "the alpha layer set" : "the colours");
    nlohmann::json document = TexturedCube(texture);
    if (alpha) document["materials"][0]["shaders"][0]["parameters"]["1005"] = {{"layerSet", {{"mode", "alphas"}}}};
    const std::string name = alpha ? "alpha" : "colours";
    std::ofstream(folder.path / (name + ".json")) << document.dump();
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", name + ".json", "-oimage", name + ".png",
                                           "-save", name + "_saved.json"},
                                          folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    OIIO::ImageBuf picture((folder.path / (name + ".png")).string());
    ASSERT_TRUE(picture.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << picture.geterror();
    double red = 0, green = 0;
    for (OIIO::ImageBuf::ConstIterator<float> pixel(picture); !pixel.done(); ++pixel)
      if (pixel[3] >= 1.0f) red += pixel[0], green += pixel[1];
    ASSERT_GT(red, 1.0) << Joined(run.lines);
    if (alpha) {
      EXPECT_NEAR(green / red, 1.0, 0.05) << "grey";
      std::ifstream in(folder.path / (name + "_saved.json"));
      const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
      ASSERT_FALSE(saved.is_discarded());
      EXPECT_EQ(saved["materials"][0]["shaders"][0]["parameters"]["1005"],
                nlohmann::json({{"layerSet", {{"mode", "alphas"}, {"names", nlohmann::json::array()}}}}));
    } else {
      EXPECT_LT(green * 10, red) << "red";
    }
  }
}

}  // namespace texture_colour_space_picture_test
