// The scatter object puts its shapes on the polygons a selection tag of its surface names, and
// turns them as its orientation settings say: the render shows a long red bar lying or standing
// on the selected polygon alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace scatter_surface_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;
using testsupport::PixelAt;

bool Red(const testsupport::Rgb& c) { return c.r > 2 * c.g + 1; }

// A plane of four 100-unit squares around the origin at z 100 (a polygon selection tag "Top
// right" holds its upper right square, 3), seen from z -500: a unit spans 160 / 600 pixels, the
// squares' centres stand about 13 pixels off the picture's centre (80, 60). The scatter puts one
// 120 x 30 x 30 red bar at each selected polygon's centre.
json Document(const json& orientation) {
  json scatter = {{"200", {{"link", "Plane"}}}, {"201", 2}, {"229", "Top right"}};
  scatter.update(orientation);
  return {
      {"name", "scatter_surface"}, {"fps", 30}, {"frame", 0}, {"camera", "Camera"},
      {"materials",
       {{{"type", "material"}, {"name", "White"}, {"parameters", {{"2100", {0.8, 0.8, 0.8}}}}},
        {{"type", "material"}, {"name", "Red"}, {"parameters", {{"2100", {0.8, 0.1, 0.1}}}}}}},
      {"objects",
       {{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -500}}, {"parameters", {{"1001", 0}}}},
        {{"type", "light"}, {"name", "Sun"}, {"position", {0, 0, 0}}, {"rotation", {0, -10, 0}}, {"parameters", {{"90002", 3}}}},
        {{"type", "polygon"},
         {"name", "Plane"},
         {"points",
          {{-100, -100, 100}, {0, -100, 100}, {100, -100, 100}, {-100, 0, 100}, {0, 0, 100}, {100, 0, 100},
           {-100, 100, 100}, {0, 100, 100}, {100, 100, 100}}},
         {"polygons", {{3, 4, 1, 0}, {4, 5, 2, 1}, {6, 7, 4, 3}, {7, 8, 5, 4}}},
         {"tags",
          {{{"type", "texture"}, {"name", "Texture"}, {"material", "White"}},
           {{"type", 5673}, {"name", "Top right"}, {"elements", {3}}}}}},
        {{"type", 1055097},
         {"name", "Scatter"},
         {"parameters", scatter},
         {"children",
          {{{"type", "cube"},
            {"name", "Bar"},
            {"parameters", {{"1100", {120, 30, 30}}}},
            {"tags", {{{"type", "texture"}, {"name", "Texture"}, {"material", "Red"}}}}}}}}}},
      {"renderData",
       {{{"name", "Ostrel"},
         {"active", true},
         {"parameters", {{"5008", 160}, {"5009", 120}, {"5036", true}, {"5300", 1029988}}},
         {"videoPosts", {{{"type", 1029988}, {"name", "Ostrel"}}}}}}}};
}

}  // namespace

// Up mode (210: 0 an axis of the surface, 1 its normal), up axis (211) and face axis (215, face
// mode 0; axes 0 +X, 2 +Y, 4 +Z): the bar's own x axis, its long one, comes out along the
// world's x (lying) or y (standing). Along the normal (the world's z) and faced along +Z, the
// face direction gives no x axis and the fallback turns the bar upright.
TEST(ScatterSurfacePicture, ShapesStandOnTheSelectedPolygonTurnedByTheOrientation) {
  const struct Case {
    const char* name;
    json orientation;
    bool lying;
  } cases[] = {
      {"up +Y, face +Z", {{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}}, true},
      {"up +X, face +Z", {{"210", 0}, {"211", 0}, {"214", 0}, {"215", 4}}, false},
      {"up the normal, face +Y", {{"210", 1}, {"214", 0}, {"215", 2}}, true},
      {"up the normal, face +Z", {{"210", 1}, {"214", 0}, {"215", 4}}, false},
  };
  const testsupport::RunFolder folder("scatter_surface");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path input = folder.path / "scatter.json", image = folder.path / "scatter.png";
    std::ofstream(input) << Document(c.orientation).dump(2);
    const auto run = testsupport::RenderScript(input.string(), image);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    ASSERT_TRUE(picture) << Joined(run.lines);
    EXPECT_TRUE(Red(PixelAt(picture, 93, 47))) << "the bar on the selected square\n" << Joined(run.lines);
    // The bar spans 32 pixels along its length, 8 across.
    EXPECT_EQ(Red(PixelAt(picture, 93 - 12, 47)), c.lying) << "beside its middle";
    EXPECT_EQ(Red(PixelAt(picture, 93, 47 - 12)), !c.lying) << "above its middle";
    for (const auto& [x, y] : {std::pair{67, 47}, std::pair{67, 73}, std::pair{93, 73}})
      EXPECT_FALSE(Red(PixelAt(picture, x, y))) << "nothing on the square at (" << x << ", " << y << ")";
  }
}

// With the document's view open, the scatter draws its bar where the render shows it, in the
// bar's own display colour, green (display colour mode 1, the shapes' colours): shaded (display mode 5) the bar is filled, as
// boxes (3) and wireframes (4) its outline alone. The view's picture looks through the same camera.
TEST(ScatterSurfacePicture, TheViewDrawsTheScatteredShapesWhereTheyStand) {
  const struct Case {
    const char* name;
    int mode;
    bool filled;
  } cases[] = {{"shaded", 5, true}, {"boxes", 3, false}, {"wireframes", 4, false}};
  const testsupport::RunFolder folder("scatter_surface_view");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json document = Document({{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}, {"231", c.mode}, {"245", 1}});
    document["objects"][3]["children"][0]["parameters"].update({{"239", 2}, {"880", {0, 1, 0}}});
    const fs::path input = folder.path / "scatter.json", image = folder.path / "ipr.png";
    std::ofstream(input) << document.dump(2);
    const auto run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-load", input.string(), "-view", "-ipr", "-oimage", image.string()});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const testsupport::Picture view = testsupport::LoadPicture(folder.path / "ipr_view.png");
    ASSERT_TRUE(view) << Joined(run.lines);
    const auto green = [&](int x, int y) {
      const testsupport::Rgb p = PixelAt(view, x, y);
      return p.g > 60 && p.r < p.g / 2 && p.b < p.g / 2;
    };
    // The bar lies 32 pixels long about (93, 47), 8 high: its ends near columns 77 and 109.
    EXPECT_EQ(green(93, 47), c.filled) << "the bar's middle\n" << Joined(run.lines);
    bool end = false;
    for (int x = 75; x <= 79; ++x) end = end || green(x, 47);
    EXPECT_TRUE(end) << "its left end";
    EXPECT_FALSE(green(93, 73)) << "nothing on the squares the tag leaves out";
  }
}

// The points display (1) marks the one point, at (50, 50, 100), with a handle of 3 x 3 pixels
// about (93, 46) in its shape's colour, green; the axes display (2) draws the point's axes, 60
// units long (16 pixels): up +Y and faced +Z, its x axis is Z x Y, red to the left, its y axis
// green upwards, its z axis blue towards the camera.
TEST(ScatterSurfacePicture, TheViewMarksThePointsOrTheirAxes) {
  const testsupport::RunFolder folder("scatter_points_view");
  const auto is = [](const testsupport::Rgb& p, int r, int g, int b) {
    return std::abs(p.r - r) < 30 && std::abs(p.g - g) < 30 && std::abs(p.b - b) < 30;
  };
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "points" : "axes");
    json document = Document({{"210", 0}, {"211", 2}, {"214", 0}, {"215", 4}, {"231", mode}, {"232", 60}, {"245", 1}});
    document["objects"][3]["children"][0]["parameters"].update({{"239", 2}, {"880", {0, 1, 0}}});
    const fs::path input = folder.path / "scatter.json", image = folder.path / "ipr.png";
    std::ofstream(input) << document.dump(2);
    const auto run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-load", input.string(), "-view", "-ipr", "-oimage", image.string()});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const testsupport::Picture view = testsupport::LoadPicture(folder.path / "ipr_view.png");
    ASSERT_TRUE(view) << Joined(run.lines);
    const auto pixel = [&](int x, int y) { return PixelAt(view, x, y); };
    if (mode == 1) {
      for (int y = 45; y <= 47; ++y)
        for (int x = 92; x <= 94; ++x)
          EXPECT_TRUE(is(pixel(x, y), 0, 255, 0)) << "the handle at (" << x << ", " << y << ")\n" << Joined(run.lines);
      for (const auto& [x, y] : {std::pair{91, 46}, std::pair{95, 46}, std::pair{93, 44}, std::pair{93, 48}})
        EXPECT_TRUE(is(pixel(x, y), 40, 40, 40)) << "beside the handle at (" << x << ", " << y << ")";
    } else {
      for (int x = 90; x >= 78; x -= 4)
        EXPECT_TRUE(is(pixel(x, 46), 255, 0, 0)) << "the x axis at column " << x << "\n" << Joined(run.lines);
      for (int y = 43; y >= 31; y -= 4) EXPECT_TRUE(is(pixel(93, y), 0, 255, 0)) << "the y axis at row " << y;
      EXPECT_TRUE(is(pixel(94, 45), 0, 0, 255)) << "the z axis, towards the camera";
      EXPECT_TRUE(is(pixel(74, 46), 40, 40, 40)) << "past the x axis' end";
      EXPECT_TRUE(is(pixel(97, 46), 40, 40, 40)) << "nothing to the right";
      EXPECT_TRUE(is(pixel(93, 27), 40, 40, 40)) << "past the y axis' end";
    }
  }
}

}  // namespace scatter_surface_picture_test
