// Documents rendered by the `host` program whose elements only reach the picture through
// the core's instances, curves and area lights: a multi-instance, a hair-like spline, hair
// guides and a mesh light; and a document with an element the core cannot draw (a volume
// without its file), which says so and renders the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace scene_kinds_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::Picture;
using testsupport::PixelAt;
using testsupport::RenderScript;
using testsupport::Rgb;

Picture Load(const fs::path& file) { return testsupport::LoadPicture(file); }

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

// 160 x 120 through a 36 mm lens 500 units away: 100 units span 32 pixels, centre (80, 60).
TEST(SceneKindsPicture, InstancesCurvesHairAndAMeshLightEachShowWhereTheyArePlaced) {
  const fs::path file = testsupport::TempPath("kinds.png");
  const auto run = RenderScript(kExamples + "instances_hair_light.json", file, {"-ostrelLogToConsole", "on"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Picture image = Load(file);
  ASSERT_TRUE(image) << Joined(run.lines);
  ASSERT_EQ(image->GetBw(), 160);
  const Rgb wall = PixelAt(image, 80, 100);
  ASSERT_GT(wall.Sum(), 0);
  // Two instances of a red ball at x -150, y +-60, in front of the grey wall; the ball
  // itself stands behind the wall.
  for (const auto& [x, y] : {std::pair{32, 41}, std::pair{32, 79}}) {
    const Rgb ball = PixelAt(image, x, y);
    EXPECT_GT(ball.r, 2 * ball.g) << "instance at " << x << "," << y << "\n" << Joined(run.lines);
  }
  const Rgb between = PixelAt(image, 32, 60);
  EXPECT_LT(between.r, between.g + 8) << "the wall between the instances";
  // The spline strand crosses x 0 at y -50, the hair guides at y 55 and 75: blue across the
  // grey wall, lit as the wall is.
  for (const auto& [y, what] : {std::pair{76, "spline strand"}, std::pair{42, "hair guides"}}) {
    const Rgb curve = PixelAt(image, 80, y);
    EXPECT_GT(curve.b, 2 * curve.r) << what << "\n" << Joined(run.lines);
    EXPECT_GT(curve.b, 40) << what;
  }
  EXPECT_GT(PixelAt(image, 80, 50).Sum(), wall.Sum() * 3 / 4) << "the wall between strand and guides";
  // The mesh light at x 150 brightens the wall round it beyond the wall across the picture.
  EXPECT_GT(PixelAt(image, 128, 60).Sum(), PixelAt(image, 32, 60).Sum() + 30) << Joined(run.lines);
  fs::remove(file);
}

// A scatter object on a 200 x 200 plane 600 units from the camera (100 units span about 27
// pixels) puts its child cube on each of the plane's four corners.
TEST(SceneKindsPicture, AScatterObjectShowsItsCubesOnThePlane) {
  const fs::path file = testsupport::TempPath("scatter.png");
  const auto run = RenderScript(kExamples + "scatter_cubes.json", file, {"-ostrelLogToConsole", "on"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Picture image = Load(file);
  ASSERT_TRUE(image) << Joined(run.lines);
  const Rgb plane = PixelAt(image, 80, 60);
  ASSERT_GT(plane.Sum(), 0) << Joined(run.lines);
  EXPECT_LT(plane.r, plane.g + 8) << "the plane between the cubes";
  for (const auto& [x, y] : {std::pair{54, 34}, std::pair{106, 34}, std::pair{54, 86}, std::pair{106, 86}}) {
    const Rgb cube = PixelAt(image, x, y);
    EXPECT_GT(cube.r, 2 * cube.g + 1) << "cube at " << x << "," << y << "\n" << Joined(run.lines);
  }
  fs::remove(file);
}

// The same scatter with the host's plain effector in its effector list, moving every point
// 100 units down: the upper cubes stand at the plane's middle height, none at its top.
TEST(SceneKindsPicture, AnEffectorOfTheScatterMovesItsCubes) {
  const fs::path file = testsupport::TempPath("scatter_effector.png");
  const auto run = RenderScript(kExamples + "scatter_effector.json", file, {"-ostrelLogToConsole", "on"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Picture image = Load(file);
  ASSERT_TRUE(image) << Joined(run.lines);
  for (const Int32 x : {54, 106}) {
    const Rgb moved = PixelAt(image, x, 60);
    EXPECT_GT(moved.r, 2 * moved.g + 1) << "cube at " << x << ",60\n" << Joined(run.lines);
    const Rgb left = PixelAt(image, x, 34);
    EXPECT_GT(left.Sum(), 0) << Joined(run.lines);
    EXPECT_LT(left.r, left.g + 8) << "the plane where the cube stood at " << x << ",34";
  }
  fs::remove(file);
}

TEST(SceneKindsPicture, AnUndrawableElementIsNamedAndTheRestRenders) {
  const fs::path file = testsupport::TempPath("undrawable.png");
  const auto run = RenderScript(kExamples + "undrawable.json", file, {"-ostrelLogToConsole", "on"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::string text = Joined(run.lines);
  // A volume whose file is missing: named once, not drawn.
  const auto said = text.find("[render] /Fog: volume file \"no_such_fog.vdb\" cannot be read");
  EXPECT_NE(said, std::string::npos) << text;
  EXPECT_EQ(text.find("[render] /Fog: volume file", said + 1), std::string::npos) << text;
  const Picture image = Load(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetAlphaPixel(160, 120), 255) << "the cube";
  fs::remove(file);
}

// Instances linked in a loop beside the cube: the render ends (it once hung after "Reading
// the scene" for an instance of itself), each instance of or into a loop is named on one
// warning line, and the cube renders.
TEST(SceneKindsPicture, InstancesLinkedInALoopAreNamedOnceAndTheRestRenders) {
  const struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // instance, the object it links
  } cases[] = {
      {"an instance of itself", {{"I", "I"}}},
      {"two instances of each other", {{"A", "B"}, {"B", "A"}}},
      {"a loop behind an instance", {{"C", "D"}, {"D", "E"}, {"E", "D"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = testsupport::TempPath("instance_loop");
    fs::remove_all(folder);
    fs::create_directories(folder);
    nlohmann::json document = nlohmann::json::parse(std::ifstream(testsupport::kCubeExample));
    for (const auto& [instance, linked] : c.links)
      document["objects"].push_back(
          {{"type", "instance"}, {"name", instance}, {"parameters", {{"1001", {{"link", linked}}}}}});
    const fs::path file = folder / "loop.json";
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder / "loop.png";
    // Past two minutes the render hangs: the run is ended and fails.
    const ScopedEnvironment build("BUILD_DIR", TAMRIK_BINARY_DIR);
    const auto run = testsupport::RunProgram(
        "/usr/bin/timeout", {"120", std::string(TAMRIK_SOURCE_DIR) + "/scripts/render.sh", file.string(), image.string()});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    for (const auto& [instance, linked] : c.links) {
      std::size_t lines = 0, named = 0;
      for (const std::string& line : run.lines)
        if (line.find("the instances link each other in a loop") != std::string::npos) {
          ++lines;
          named += line.find(instance + ": the instances") != std::string::npos;
        }
      // An instance that leads into a loop shows nothing either and is named the same way.
      EXPECT_EQ(named, 1u) << instance << "\n" << Joined(run.lines);
      EXPECT_LE(lines, c.links.size()) << Joined(run.lines);
    }
    const Picture picture = Load(image);
    ASSERT_TRUE(picture) << Joined(run.lines);
    const Rgb centre = PixelAt(picture, 160, 120);
    EXPECT_GT(centre.r, 2 * centre.g) << "the red cube\n" << Joined(run.lines);
    if (!HasFailure()) fs::remove_all(folder);
  }
}

}  // namespace

}  // namespace scene_kinds_picture_test
