// The level-of-detail object through the `host` program: it renders the objects of the level
// it shows (its cache), and with "render the first level" on the first level's objects as
// themselves, whatever level the editor shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace lod_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

// Red pixels of a picture (red above twice green and blue), counted in its left and right halves.
struct RedHalves {
  int left = 0;
  int right = 0;
};

// A red sphere of radius 60 at x.
json RedSphere(const std::string& name, double x) {
  return {{"type", "sphere"},
          {"name", name},
          {"position", {x, 0, 0}},
          {"parameters", {{"1110", 60.0}}},
          {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}})}};
}

// An LOD object whose level 0 is a sphere on the left and level 1 one on the right, seen by a
// camera 600 units away and lit from behind it.
json Scene(int manualLevel, bool renderFirstLevel) {
  json document = {{"name", "lod"}, {"camera", "Camera"}};
  document["materials"] = json::array({{{"type", "material"}, {"name", "Red"}, {"parameters", {{"2100", {0.9, 0.05, 0.05}}}}}});
  const json lod = {{"type", 431000174},
                    {"name", "LOD"},
                    {"parameters", {{"1000", 0}, {"1020", manualLevel}, {"1013", renderFirstLevel}}},
                    {"children", json::array({RedSphere("Near", -150), RedSphere("Far", 150)})}};
  document["objects"] = json::array({
      {{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -600}}},
      {{"type", 1030424}, {"name", "Light"}, {"position", {0, 0, -600}}, {"parameters", {{"101", 1381557517}}}},
      lod,
  });
  document["renderData"] = json::array({{{"name", "Ostrel"},
                                         {"active", true},
                                         {"parameters", {{"5008", 160}, {"5009", 120}, {"5036", true}, {"5300", 1029988}}},
                                         {"videoPosts", json::array({{{"type", 1029988}, {"name", "Ostrel"}}})}}});
  testsupport::WithoutDisplayView(document);
  return document;
}

class LodPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  RedHalves Render(const json& document, const std::string& name) {
    const fs::path file = folder / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder / (name + ".png");
    const auto run = testsupport::RenderScript(file.string(), image);
    EXPECT_EQ(run.status, 0) << name << "\n" << Joined(run.lines);
    RedHalves red;
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    if (!picture) {
      ADD_FAILURE() << "no picture " << image;
      return red;
    }
    for (Int32 y = 0; y < picture->GetBh(); ++y)
      for (Int32 x = 0; x < picture->GetBw(); ++x) {
        const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
        if (p.r < 20 || p.r < 2 * p.g || p.r < 2 * p.b) continue;
        ++(x < picture->GetBw() / 2 ? red.left : red.right);
      }
    return red;
  }

  const fs::path folder = testsupport::TempPath("lod");
};

}  // namespace

TEST_F(LodPicture, RendersTheObjectsOfTheLevelItShows) {
  struct Case {
    const char* name;
    int level;
    bool renderFirst;
    bool left;  // the level-0 sphere shows
    bool right;  // the level-1 sphere shows
  };
  const Case cases[] = {
      {"level0", 0, false, true, false},
      {"level1", 1, false, false, true},
      {"first_level_over_level1", 1, true, true, false},
  };
  for (const Case& c : cases) {
    const RedHalves red = Render(Scene(c.level, c.renderFirst), c.name);
    EXPECT_EQ(red.left > 100, c.left) << c.name << ": " << red.left << " red pixels on the left";
    EXPECT_EQ(red.right > 100, c.right) << c.name << ": " << red.right << " red pixels on the right";
  }
}

}  // namespace lod_picture_test
