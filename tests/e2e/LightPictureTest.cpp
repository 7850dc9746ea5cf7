// Light as a user sees it through the `host` program: a host light keeps its own colour when
// it carries the renderer's object tag (as it does once it has a light group), and a light
// mixer after an exposure imager mixes the exposed picture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace light_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

json ReadExample(const std::string& name) {
  std::ifstream in(kExamples + name);
  return json::parse(in);
}

json& ObjectNamed(json& document, const std::string& name) {
  for (json& object : document["objects"])
    if (object["name"] == name) return object;
  throw std::runtime_error("no object " + name);
}

class LightPicture : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder); }
  void TearDown() override { fs::remove_all(folder); }

  // The mean colour of the picture's middle, where the cube of the examples stands.
  testsupport::Rgb RenderMiddle(json document, const std::string& name) {
    testsupport::WithoutDisplayView(document);
    const fs::path file = folder / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder / (name + ".png");
    const auto run = testsupport::RenderScript(file.string(), image);
    EXPECT_EQ(run.status, 0) << name << "\n" << Joined(run.lines);
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    if (!picture) {
      ADD_FAILURE() << "no picture " << image;
      return {};
    }
    const Int32 w = picture->GetBw(), h = picture->GetBh();
    testsupport::Rgb sum;
    int count = 0;
    for (Int32 y = h * 2 / 5; y < h * 3 / 5; ++y)
      for (Int32 x = w * 2 / 5; x < w * 3 / 5; ++x, ++count) {
        const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
        sum.r += p.r, sum.g += p.g, sum.b += p.b;
      }
    return {sum.r / count, sum.g / count, sum.b / count};
  }

  const fs::path folder = testsupport::TempPath("lights");
};

// A red sun on a white cube: the cube is red with the object tag as without it.
TEST_F(LightPicture, AHostLightWithTheObjectTagKeepsItsColour) {
  constexpr int kObjectTag = 1029989, kLightGroup = 9011, kLightColour = 90000, kMaterialColour = 2100;
  json document = ReadExample("cube.json");
  document["materials"][0]["parameters"][std::to_string(kMaterialColour)] = {0.9, 0.9, 0.9};
  json& sun = ObjectNamed(document, "Sun");
  sun["parameters"][std::to_string(kLightColour)] = {1.0, 0.0, 0.0};
  const testsupport::Rgb untagged = RenderMiddle(document, "untagged");
  sun["tags"] = json::array({{{"type", kObjectTag}, {"parameters", {{std::to_string(kLightGroup), "key"}}}}});
  const testsupport::Rgb tagged = RenderMiddle(document, "tagged");
  ASSERT_GT(untagged.r, 40);
  EXPECT_LT(untagged.g + untagged.b, 10);
  EXPECT_NEAR(tagged.r, untagged.r, 2);
  EXPECT_NEAR(tagged.g, untagged.g, 2) << "the tag made the light white";
  EXPECT_NEAR(tagged.b, untagged.b, 2);
}

// Exposure +1, then a light mixer that keeps every group at gain 1: the picture stays
// exposed.
TEST_F(LightPicture, ALightMixerAfterAnExposureKeepsTheExposure) {
  constexpr int kImagerVideoPost = 1055310, kImagerShader = 1055723, kEntry = 101, kLightMixer = 1284065973;
  json document = ReadExample("imager_exposure.json");
  json& posts = document["renderData"][0]["videoPosts"];
  const testsupport::Rgb exposed = RenderMiddle(document, "exposed");
  posts.push_back({{"type", kImagerVideoPost},
                   {"name", "Light Mixer"},
                   {"shaders", json::array({{{"type", kImagerShader},
                                             {"name", "Light Mixer"},
                                             {"parameters", {{std::to_string(kEntry), kLightMixer}}}}})}});
  const testsupport::Rgb mixed = RenderMiddle(document, "mixed");
  posts.erase(posts.begin() + 1, posts.end());
  const testsupport::Rgb plain = RenderMiddle(document, "plain");
  ASSERT_GT(exposed.Sum(), plain.Sum() * 5 / 4) << "the exposure shows";
  EXPECT_NEAR(mixed.r, exposed.r, 2);
  EXPECT_NEAR(mixed.g, exposed.g, 2);
  EXPECT_NEAR(mixed.b, exposed.b, 2);
}

}  // namespace

}  // namespace light_picture_test
