// What the camera's lens and shutter and a surface's transmission and smoothing do to the
// picture the `host` program renders, each judged by the same scene with the feature on and
// off: a far cube blurs out of focus, a moving cube smears along its path, a glass cube shows
// the wall behind it and lets its shadow through, a sphere with a Phong tag shades smoothly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace lens_and_surface_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::Picture;

constexpr int kWidth = 320, kHeight = 240;
constexpr int kRendererPost = 1029988, kObjectTag = 1029989;

// The parameter id of a renderer parameter in the host's containers: the absolute djb2
// hash of "entry.parameter".
int HashId(const std::string& text) {
  uint32_t hash = 5381;
  for (const unsigned char c : text) hash = hash * 33 + c;
  return std::abs(static_cast<int32_t>(hash));
}

json Cube(const std::string& name, double x, double y, double z, double size, const std::string& material) {
  return {{"type", "cube"},
          {"name", name},
          {"position", {x, y, z}},
          {"parameters", {{"1100", {size, size, size}}}},
          {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", material}}})}};
}

json Material(const std::string& name, double r, double g, double b) {
  return {{"type", "material"}, {"name", name}, {"parameters", {{"2100", {r, g, b}}}}};
}

// A camera at (0, 0, -500) looking along +z over a black background, a sun behind it.
json Scene(json materials, json objects) {
  json document = {{"name", "lens"}, {"fps", 30}, {"frame", 0}, {"camera", "Camera"}, {"materials", std::move(materials)}};
  json all = json::array({{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -500}}, {"parameters", {{"1001", 0}}}},
                          {{"type", "light"}, {"name", "Sun"}, {"rotation", {0, 0, 0}}, {"parameters", {{"90002", 3}}}}});
  for (json& object : objects) all.push_back(std::move(object));
  document["objects"] = std::move(all);
  document["renderData"] = json::array(
      {{{"name", "Ostrel"},
        {"active", true},
        {"parameters", {{"5008", kWidth}, {"5009", kHeight}, {"5036", true}, {"5300", kRendererPost}}},
        {"videoPosts", json::array({{{"type", kRendererPost}, {"name", "Ostrel"}}})}}});
  return document;
}

json& ObjectNamed(json& document, const std::string& name) {
  for (json& object : document["objects"])
    if (object["name"] == name) return object;
  throw std::runtime_error("no object " + name);
}

json& RendererSettings(json& document) { return document["renderData"][0]["videoPosts"][0]["parameters"]; }

class LensAndSurfacePicture : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder); }
  void TearDown() override { fs::remove_all(folder); }

  Picture Render(json document, const std::string& name) {
    testsupport::WithoutDisplayView(document);
    const fs::path file = folder / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder / (name + ".png");
    const auto run = testsupport::RenderScript(file.string(), image);
    EXPECT_EQ(run.status, 0) << name << "\n" << Joined(run.lines);
    Picture picture = testsupport::LoadPicture(image);
    EXPECT_TRUE(picture) << "no picture " << image;
    return picture;
  }

  const fs::path folder = testsupport::TempPath("lens_surface");
};

int Brightness(const Picture& picture, int x, int y) { return testsupport::PixelAt(picture, x, y).Sum(); }

// Pixels of columns [x0, x1) a shape covers only in part: between a fifth and four fifths of
// the brightest there. A sharp shape has them only along its outline; a blurred one, a band.
int PartlyCovered(const Picture& picture, int x0, int x1) {
  int brightest = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = x0; x < x1; ++x) brightest = std::max(brightest, Brightness(picture, x, y));
  int partly = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = x0; x < x1; ++x) {
      const int b = Brightness(picture, x, y);
      partly += b > brightest / 5 && b < brightest * 4 / 5;
    }
  return partly;
}

// A near cube (left) at the focus distance stays sharp; a far cube (right) blurs once the
// camera's object tag turns depth of field on with an aperture.
TEST_F(LensAndSurfacePicture, DepthOfFieldBlursTheFarCubeAndKeepsTheFocusedOneSharp) {
  json document = Scene(json::array({Material("White", 0.8, 0.8, 0.8)}),
                        json::array({Cube("Near", -150, 0, 0, 100, "White"), Cube("Far", 600, 0, 1500, 400, "White")}));
  json& camera = ObjectNamed(document, "Camera");
  camera["parameters"]["1010"] = 450;  // focus distance: the near cube's front face
  const Picture pinhole = Render(document, "pinhole");
  // Depth of field on, the aperture's size as given.
  camera["tags"] = json::array({{{"type", kObjectTag},
                                 {"name", "Ostrel"},
                                 {"parameters", {{"1100", true}, {"1191", 0}, {std::to_string(HashId("persp_camera.aperture_size")), 20.0}}}}});
  const Picture lens = Render(document, "lens");
  ASSERT_TRUE(pinhole && lens);
  const int near_sharp = PartlyCovered(pinhole, 0, kWidth / 2), near_lens = PartlyCovered(lens, 0, kWidth / 2);
  const int far_sharp = PartlyCovered(pinhole, kWidth / 2, kWidth), far_lens = PartlyCovered(lens, kWidth / 2, kWidth);
  ASSERT_GT(far_sharp, 0) << "the far cube is drawn";
  EXPECT_GT(far_lens, far_sharp * 4) << "the far cube blurs";
  EXPECT_LT(near_lens, near_sharp * 2 + 20) << "the focused cube stays sharp";
}

// A cube moving 200 units during a frame, rendered with motion blur over that frame, covers
// a band 200 units wider than itself, its edges soft; without motion blur its edges are sharp.
TEST_F(LensAndSurfacePicture, MotionBlurSmearsAMovingCubeAlongItsPath) {
  json document = Scene(json::array({Material("White", 0.8, 0.8, 0.8)}), json::array({Cube("Mover", 0, 0, 0, 100, "White")}));
  // Position x (903, 1000) keyed from -100 at frame 0 to 100 at frame 1.
  ObjectNamed(document, "Mover")["tracks"] =
      json::array({{{"id", {903, 1000}}, {"keys", json::array({{{"frame", 0}, {"value", -100}}, {{"frame", 1}, {"value", 100}}})}}});
  const Picture still = Render(document, "still");
  json& settings = RendererSettings(document);
  settings["1200"] = true;  // motion blur, 3 keys over a shutter that opens on the frame for one frame
  settings["1210"] = 3;
  settings["1207"] = 1.0;
  settings["1211"] = 0;
  const Picture blurred = Render(document, "blurred");
  ASSERT_TRUE(still && blurred);
  const auto covered_columns = [](const Picture& picture) {
    int columns = 0;
    for (int x = 0; x < kWidth; ++x) columns += Brightness(picture, x, kHeight / 2) > 0;
    return columns;
  };
  const int still_columns = covered_columns(still), blurred_columns = covered_columns(blurred);
  ASSERT_GT(still_columns, 40) << "the cube is drawn";
  // 200 units at the cube's front face are about 140 pixels.
  EXPECT_GT(blurred_columns, still_columns + 100) << "the band is wider";
  EXPECT_GT(PartlyCovered(blurred, 0, kWidth), PartlyCovered(still, 0, kWidth) * 4) << "its edges are soft";
}

// A glass cube before a green wall: through it the wall shows, green, where the same cube
// without transparency is grey; and its shadow on the wall lets light through.
TEST_F(LensAndSurfacePicture, TransmissionShowsTheWallThroughTheGlassAndLightensItsShadow) {
  json glass = Material("Glass", 0.9, 0.9, 0.9);
  glass["parameters"]["2002"] = true;  // transparency: colour, brightness, refraction
  glass["parameters"]["2400"] = {0.9, 0.9, 0.9};
  glass["parameters"]["2401"] = 1.0;
  glass["parameters"]["1005"] = 1.5;
  json wall = {{"type", "plane"},
               {"name", "Wall"},
               {"position", {0, 0, 250}},
               {"rotation", {0, -90, 0}},
               {"parameters", {{"1230", 3000}, {"1231", 3000}, {"1232", 1}, {"1233", 1}}},
               {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Green"}}})}};
  json document = Scene(json::array({Material("Green", 0.1, 0.8, 0.1), Material("Grey", 0.9, 0.9, 0.9), glass}),
                        json::array({Cube("Box", 0, 0, 0, 100, "Grey"), wall}));
  json& sun = ObjectNamed(document, "Sun");
  sun["rotation"] = {30, 0, 0};  // the shadow falls beside the cube
  sun["parameters"]["90003"] = 1;  // casts shadows
  const Picture opaque = Render(document, "opaque");
  ObjectNamed(document, "Box")["tags"][0]["material"] = "Glass";
  const Picture clear = Render(document, "glass");
  ASSERT_TRUE(opaque && clear);
  const testsupport::Rgb grey = testsupport::PixelAt(opaque, kWidth / 2, kHeight / 2);
  const testsupport::Rgb through = testsupport::PixelAt(clear, kWidth / 2, kHeight / 2);
  const testsupport::Rgb beside = testsupport::PixelAt(clear, 10, kHeight / 2);
  ASSERT_GT(beside.g, beside.r * 2) << "the wall is green";
  EXPECT_LT(std::abs(grey.r - grey.g), 10) << "the opaque cube is grey";
  EXPECT_GT(through.g, through.r * 2) << "the wall shows through the glass";
  EXPECT_GT(through.g, beside.g / 3) << "most of its light passes";
  // Outside the cube (the middle third of the picture), only the shadow differs.
  long opaque_wall = 0, clear_wall = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (x > kWidth / 3 && x < kWidth * 2 / 3) continue;
      opaque_wall += Brightness(opaque, x, y);
      clear_wall += Brightness(clear, x, y);
    }
  EXPECT_GT(clear_wall, opaque_wall + 100000) << "light passes the glass into its shadow";
}

// The materials example: its glass cube shows the floor behind it, tinted by the glass's
// blue-white transparency; with transparency off the same cube is a grey surface.
TEST_F(LensAndSurfacePicture, TheGlassCubeOfTheMaterialsExampleShowsTheFloorThroughIt) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/materials.json");
  json document = json::parse(in);
  const Picture glass = Render(document, "glass_example");
  for (json& material : document["materials"])
    if (material["name"] == "Glass") material["parameters"]["2002"] = false;
  const Picture grey = Render(document, "grey_example");
  ASSERT_TRUE(glass && grey);
  const testsupport::Rgb seen = testsupport::PixelAt(glass, 278, 128), surface = testsupport::PixelAt(grey, 278, 128);
  EXPECT_LT(std::abs(surface.r - surface.b), 3) << "the opaque cube is grey";
  EXPECT_GT(seen.b, seen.r + 5) << "the floor shows through the glass, tinted";
  EXPECT_GT(seen.r, 20) << "the lit floor, not the black background";
}

// The sphere example: with its Phong tag its shading changes little from pixel to pixel;
// without it, its facets show as steps.
TEST_F(LensAndSurfacePicture, APhongTagMakesTheSphereShadeSmoothly) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/sphere_aov.json");
  json document = json::parse(in);
  document["objects"].erase(document["objects"].end() - 1);  // the AOV driver
  const Picture smooth = Render(document, "smooth");
  json& tags = ObjectNamed(document, "Sphere")["tags"];
  tags.erase(std::remove_if(tags.begin(), tags.end(), [](const json& tag) { return tag["type"] == "phong"; }), tags.end());
  const Picture faceted = Render(document, "faceted");
  ASSERT_TRUE(smooth && faceted);
  // The largest step between neighbouring pixels well inside the sphere (radius 120 at 500
  // units is about 38 pixels of the 160).
  const auto largest_step = [](const Picture& picture) {
    const int w = picture->GetBw(), h = picture->GetBh();
    int step = 0;
    for (int y = h / 2 - 20; y < h / 2 + 20; ++y)
      for (int x = w / 2 - 20; x < w / 2 + 20; ++x)
        step = std::max({step, std::abs(Brightness(picture, x + 1, y) - Brightness(picture, x, y)),
                         std::abs(Brightness(picture, x, y + 1) - Brightness(picture, x, y))});
    return step;
  };
  ASSERT_GT(Brightness(smooth, smooth->GetBw() / 2, smooth->GetBh() / 2), 30) << "the sphere is lit";
  const int smooth_step = largest_step(smooth), faceted_step = largest_step(faceted);
  EXPECT_GT(faceted_step, smooth_step * 3) << "the facets show without the tag";
  EXPECT_LT(smooth_step, 20) << "no facets with it";
}

}  // namespace

}  // namespace lens_and_surface_picture_test
