// Particles through the `host` program: an emitter of a document gives birth to particles as
// the document's time goes on, and the plug-in renders them as instances of the emitter's
// child, where the emitter sent them and coloured by the child's material; the points of a
// polygon object with the mesh-particles tag render in the object's material.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace particle_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

// Red pixels of a picture (clearly red: red above twice green and blue), counted by rows.
struct RedPixels {
  int above = 0;  // in the picture's upper half
  int below = 0;  // in its lower half
  testsupport::Rgb mean;
};

// A camera looking along +z at the origin from 600 units away, lit by a distant light from
// behind the camera, with the objects given.
json Scene(const json& objects, const json& materials, int frame) {
  json document = {{"name", "particles"}, {"fps", 30}, {"frame", frame}, {"maxFrame", 90}, {"camera", "Camera"}};
  document["materials"] = materials;
  document["objects"] = json::array({
      {{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -600}}},
      {{"type", 1030424}, {"name", "Light"}, {"position", {0, 0, -600}}, {"parameters", {{"101", 1381557517}}}},
  });
  for (const json& object : objects) document["objects"].push_back(object);
  document["renderData"] = json::array({{{"name", "Ostrel"},
                                         {"active", true},
                                         {"parameters", {{"5008", 160}, {"5009", 120}, {"5036", true}, {"5300", 1029988}}},
                                         {"videoPosts", json::array({{{"type", 1029988}, {"name", "Ostrel"}}})}}});
  testsupport::WithoutDisplayView(document);
  return document;
}

const json kRed = json::array({{{"type", "material"}, {"name", "Red"}, {"parameters", {{"2100", {0.9, 0.05, 0.05}}}}}});

class ParticlePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  RedPixels Render(const json& document, const std::string& name) {
    const fs::path file = folder / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder / (name + ".png");
    const auto run = testsupport::RenderScript(file.string(), image);
    EXPECT_EQ(run.status, 0) << name << "\n" << Joined(run.lines);
    RedPixels red;
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    if (!picture) {
      ADD_FAILURE() << "no picture " << image;
      return red;
    }
    testsupport::Rgb sum;
    for (Int32 y = 0; y < picture->GetBh(); ++y)
      for (Int32 x = 0; x < picture->GetBw(); ++x) {
        const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
        if (p.r < 20 || p.r < 2 * p.g || p.r < 2 * p.b) continue;
        ++(y < picture->GetBh() / 2 ? red.above : red.below);
        sum.r += p.r, sum.g += p.g, sum.b += p.b;
      }
    const int count = red.above + red.below;
    if (count) red.mean = {sum.r / count, sum.g / count, sum.b / count};
    return red;
  }

  const fs::path folder = testsupport::TempPath("particles");
};

}  // namespace

// The emitter stands below the middle and sends its particles up (its +z axis turned up)
// at 100 units a second, 30 a second: after one second they fill the band from 150 to 50
// units below the middle, and none has reached the upper half.
TEST_F(ParticlePicture, EmittedParticlesFlyWhereTheEmitterSendsThemInTheirMaterial) {
  const json emitter = {{"type", 5109},
                        {"name", "Emitter"},
                        {"position", {0, -150, 0}},
                        {"rotation", {0, -90, 0}},
                        {"parameters", {{"1001", 30.0}, {"1008", 100.0}, {"1014", 200.0}, {"1015", 0.0}}},
                        {"children", json::array({{{"type", "sphere"},
                                                   {"name", "Drop"},
                                                   {"parameters", {{"1110", 10.0}}},
                                                   {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}}})}};
  const RedPixels before = Render(Scene(json::array({emitter}), kRed, 0), "frame0");
  EXPECT_EQ(before.above + before.below, 0) << "no particle is born at the start";
  const RedPixels after = Render(Scene(json::array({emitter}), kRed, 30), "frame30");
  EXPECT_GT(after.below, 40) << "the particles show below the middle";
  EXPECT_EQ(after.above, 0) << "no particle flew past 50 units below the middle";
  EXPECT_GT(after.mean.r, 4 * (after.mean.g + after.mean.b) / 2) << "the particles wear the red material";
}

// A polygon object whose points render as particles (the mesh-particles tag) wears its
// texture tag's material, as the mesh would.
TEST_F(ParticlePicture, PointsOfAMeshWithTheParticlesTagWearItsMaterial) {
  const json mesh = {{"type", "polygon"},
                     {"name", "Cloud"},
                     {"points", {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}}},
                     {"polygons", {{0, 1, 2, 3}}},
                     {"tags", json::array({{{"type", 1036721}, {"name", "Particles"}},
                                           {{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}};
  const RedPixels red = Render(Scene(json::array({mesh}), kRed, 0), "points");
  EXPECT_GT(red.above + red.below, 8) << "the points are red, not the default grey";
  EXPECT_GT(red.mean.r, 4 * (red.mean.g + red.mean.b) / 2);
}

}  // namespace particle_picture_test
