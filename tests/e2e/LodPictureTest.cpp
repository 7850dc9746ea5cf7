// The level-of-detail object through the `host` program: it renders the objects of the level
// it shows (its cache), and with "render the first level" on the first level's objects as
// themselves, whatever level the editor shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "c4d.h"
#include "support/RedPictureRender.h"

namespace lod_picture_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;

namespace {

// Red pixels of a picture, counted in its left and right halves.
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
  json document = testsupport::CameraAndLightDocument("lod");
  document["materials"] = testsupport::RedMaterials();
  document["objects"].push_back({{"type", 431000174},
                                 {"name", "LOD"},
                                 {"parameters", {{"1000", 0}, {"1020", manualLevel}, {"1013", renderFirstLevel}}},
                                 {"children", json::array({RedSphere("Near", -150), RedSphere("Far", 150)})}});
  return document;
}

class LodPicture : public testsupport::RedPictureRender {
 protected:
  LodPicture() : RedPictureRender("lod") {}

  RedHalves RenderHalves(const json& document, const std::string& name) {
    RedHalves red;
    Render(document, name, [&](Int32 width, Int32, Int32 x, Int32, const testsupport::Rgb&) {
      ++(x < width / 2 ? red.left : red.right);
    });
    return red;
  }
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
    const RedHalves red = RenderHalves(Scene(c.level, c.renderFirst), c.name);
    EXPECT_EQ(red.left > 100, c.left) << c.name << ": " << red.left << " red pixels on the left";
    EXPECT_EQ(red.right > 100, c.right) << c.name << ": " << red.right << " red pixels on the right";
  }
}

}  // namespace lod_picture_test
