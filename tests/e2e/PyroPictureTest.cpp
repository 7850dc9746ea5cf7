// The host's Pyro output object through the `host` program: its simulated smoke reaches the
// renderer in memory and darkens the red wall behind it, a ball round the output's place that
// leaves its grid's corners clear; with a cache file, the output shows the cached frame the
// document is at instead.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "ox_testing.h"
#include "support/PictureFile.h"
#include "support/RedPictureRender.h"
#include "support/RenderScript.h"

namespace pyro_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr int kPyroOutput = 1059580;

class PyroPicture : public ::testing::Test {
 protected:
  // The red wall behind the origin and a Pyro output of these parameters at (x, 0, 0).
  json Document(double x, const json& parameters) const {
    json document = testsupport::CameraAndLightDocument("pyro");
    document.update({{"fps", 30}, {"frame", 0}, {"maxFrame", 30}});
    document["materials"] = testsupport::RedMaterials();
    document["objects"].push_back(
        testsupport::RedWall());
    document["objects"].push_back(
        {{"type", kPyroOutput}, {"name", "Pyro"}, {"position", {x, 0, 0}}, {"parameters", parameters}});
    return document;
  }

  // Renders the document; the red of the pixel at (x, y) units in the plane of the output
  // (600 units across the 160 pixels there) through `red`.
  testsupport::Picture Render(const json& document, const std::string& name, std::string& lines) {
    const fs::path file = folder_.path / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder_.path / (name + ".png");
    const auto run = testsupport::RenderScript(file.string(), image);
    lines = Joined(run.lines);
    EXPECT_EQ(run.status, 0) << lines;
    return testsupport::LoadPicture(image);
  }

  static int RedAt(const testsupport::Picture& picture, double x, double y) {
    const double unitsPerPixel = 600.0 / 160.0;
    return testsupport::PixelAt(picture, static_cast<Int32>(80 + x / unitsPerPixel), static_cast<Int32>(60 - y / unitsPerPixel)).r;
  }

  testsupport::RunFolder folder_{"pyro_picture"};
};

}  // namespace

// The simulation's grid is 128 units wide round the output at x 60, its smoke a ball 102 units
// across: the wall shows dark through the ball, and as it is round the grid's corners.
TEST_F(PyroPicture, TheSimulatedSmokeDarkensTheWallBehindItsBall) {
  std::string lines;
  const testsupport::Picture picture = Render(Document(60, {{"1001", 32}, {"1002", 4.0}}), "simulated", lines);
  ASSERT_TRUE(picture);
  const int wall = RedAt(picture, -200, 0), middle = RedAt(picture, 60, 0), corner = RedAt(picture, 60 + 58, 58);
  EXPECT_GT(wall, 40) << lines;
  EXPECT_LT(middle * 2, wall) << "the smoke hides the wall\n" << lines;
  EXPECT_EQ(corner, wall) << "the ball leaves the grid's corners clear";
  EXPECT_EQ(lines.find("Failed to export Pyro volume object"), std::string::npos) << lines;
}

// Cached frames: frame 0 is smoke filling a cube 60 units wide round the origin, frame 1 is
// missing. At frame 0 the cube darkens the wall in the middle, not 45 units beside it; the
// output's own simulation (which would darken both) is not shown.
TEST_F(PyroPicture, ACachedOutputShowsTheCachedFrameOfTheDocument) {
  const fs::path cache = folder_.path / "cache";
  fs::create_directories(cache);
  ASSERT_TRUE(OxTestingWriteVolumeFile((cache / "pyro_0000.vdb").string(), {{"density", false, {-15, -15, -15}, {14, 14, 14}, 2.0}}));
  std::string lines;
  const testsupport::Picture picture =
      Render(Document(0, {{"1000", {{"file", (cache / "pyro_0000.vdb").string()}}}, {"1001", 48}, {"1002", 4.0}}), "cached", lines);
  ASSERT_TRUE(picture);
  const int wall = RedAt(picture, -200, 0), middle = RedAt(picture, 0, 0), beside = RedAt(picture, 45, 0);
  EXPECT_GT(wall, 40) << lines;
  EXPECT_LT(middle * 5, wall * 4) << "the cached smoke darkens the wall\n" << lines;
  EXPECT_EQ(beside, wall) << "the cube is 60 units wide; the simulation's ball, 150 wide, is not drawn\n" << lines;
}

}  // namespace pyro_picture_test
