// Documents rendered by the `host` program whose settings reach the picture only through the
// core's rules: a light's shadow settings, a subdivision surface, a displaced plane, a
// sphere-shaped mesh light and a volume read from a file. Each rule is judged by one
// relation between pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "c4d.h"
#include "ox_testing.h"
#include "support/PictureFile.h"
#include "support/LinearPictures.h"
#include "support/RenderScript.h"

namespace core_rules_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::LoadPicture;
using testsupport::Picture;
using testsupport::PixelAt;
using testsupport::Rgb;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

nlohmann::json ReadDocument(const std::string& name) {
  std::ifstream in(kExamples + name);
  return nlohmann::json::parse(in);
}

nlohmann::json& ObjectNamed(nlohmann::json& document, const std::string& name) {
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == name) return object;
  throw std::runtime_error("no object " + name);
}

// Renders `document`, written into the test's folder beside the examples' files it names.
Picture Render(const nlohmann::json& document, const std::string& name, std::string* log = nullptr) {
  const fs::path folder = testsupport::TempPath("core_rules");
  fs::create_directories(folder);
  for (const char* file : {"displaced_plane_height.png"}) fs::copy_file(kExamples + file, folder / file, fs::copy_options::overwrite_existing);
  const fs::path path = folder / (name + ".json");
  nlohmann::json linear = document;
  testsupport::WithoutDisplayView(linear);
  std::ofstream(path) << linear.dump(2);
  const fs::path image = folder / (name + ".png");
  const auto run = testsupport::RenderScript(path.string(), image, {"-ostrelLogToConsole", "on"});
  if (log) *log = Joined(run.lines);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  return LoadPicture(image);
}

// The 8-bit value back in linear light (the pictures are saved in sRGB).
double Linear(int value) {
  const double v = value / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

class CoreRulesPicture : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(testsupport::TempPath("core_rules")); }
};

// The sun shines past a cube onto the wall behind it. Shadow type none leaves the wall as
// lit as without the cube, density 0.5 keeps about half the light, a red shadow colour lets
// the red of the light through.
TEST_F(CoreRulesPicture, ALightsShadowSettingsShapeItsShadow) {
  nlohmann::json document = ReadDocument("shadows.json");
  auto& sun = ObjectNamed(document, "Sun")["parameters"];
  const auto render = [&](int type, double density, std::array<double, 3> colour, const char* name) {
    sun["90003"] = type;
    sun["50001"] = density;
    sun["50013"] = colour;
    return Render(document, name);
  };
  const Picture none = render(0, 1, {0, 0, 0}, "none");
  const Picture full = render(1, 1, {0, 0, 0}, "full");
  ASSERT_TRUE(none && full);
  // The shadow: where the full shadow takes the most light away from the wall.
  int sx = -1, sy = -1, drop = 0;
  for (Int32 y = 0; y < full->GetBh(); ++y)
    for (Int32 x = 0; x < full->GetBw(); ++x)
      if (const int d = PixelAt(none, x, y).Sum() - PixelAt(full, x, y).Sum(); d > drop) drop = d, sx = x, sy = y;
  ASSERT_GT(drop, 300) << "no shadow of the cube on the wall";
  const Rgb open = PixelAt(none, sx, sy);
  EXPECT_LT(PixelAt(full, sx, sy).Sum(), 15);

  const Picture half = render(1, 0.5, {0, 0, 0}, "half");
  ASSERT_TRUE(half);
  EXPECT_NEAR(Linear(PixelAt(half, sx, sy).g) / Linear(open.g), 0.5, 0.08);

  const Picture red = render(1, 1, {1, 0, 0}, "red");
  ASSERT_TRUE(red);
  const Rgb shadow = PixelAt(red, sx, sy);
  EXPECT_NEAR(shadow.r, open.r, 3) << "the red passes whole";
  EXPECT_LT(shadow.g + shadow.b, 10);
}

// A cube, the same cube under a subdivision surface with render subdivision 2, and a ball,
// side by side: the subdivided cube covers less than its cage, and it fills its own bounds
// less than the cage (a square, whole) and more than the ball (a disc, a quarter of pi).
TEST_F(CoreRulesPicture, ASubdivisionSurfaceRoundsItsCubeTowardsABall) {
  nlohmann::json document = ReadDocument("subdivided_cube.json");
  const Picture image = Render(document, "subdivided");
  ASSERT_TRUE(image);
  const Int32 third = image->GetBw() / 3;
  struct Cover {
    int count = 0;
    Int32 left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    double Fill() const { return count / double((right - left + 1) * (bottom - top + 1)); }
  } cover[3];
  for (Int32 y = 0; y < image->GetBh(); ++y)
    for (Int32 x = 0; x < image->GetBw(); ++x)
      if (image->GetAlphaPixel(x, y) > 128) {
        Cover& c = cover[std::min<Int32>(x / third, 2)];
        ++c.count;
        c.left = std::min(c.left, x), c.right = std::max(c.right, x);
        c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
      }
  for (const Cover& c : cover) ASSERT_GT(c.count, 100);
  EXPECT_GT(cover[0].count, cover[1].count) << "inside the cage";
  EXPECT_GT(cover[0].Fill(), 0.95) << "the cage: a square";
  EXPECT_NEAR(cover[2].Fill(), 0.785, 0.06) << "the ball: a disc";
  EXPECT_LT(cover[1].Fill(), cover[0].Fill() - 0.05) << "the subdivided cube: rounded";
  EXPECT_GT(cover[1].Fill(), cover[2].Fill()) << "the subdivided cube: rounder than its cage, not yet a ball";
}

// A plane seen from slightly above, its material displaced by a map whose left half is
// white: the far edge of that half stands higher in the picture.
TEST_F(CoreRulesPicture, ADisplacedPlaneRisesWhereItsMapIsWhite) {
  nlohmann::json document = ReadDocument("displaced_plane.json");
  std::string log;
  const Picture image = Render(document, "displaced", &log);
  ASSERT_TRUE(image) << log;
  const auto top = [&](Int32 x) {
    for (Int32 y = 0; y < image->GetBh(); ++y)
      if (image->GetAlphaPixel(x, y) > 128) return y;
    return image->GetBh();
  };
  const Int32 w = image->GetBw();
  const Int32 white = top(w * 3 / 8), black = top(w * 5 / 8);
  ASSERT_LT(black, image->GetBh()) << "the plane\n" << log;
  EXPECT_LT(white + 3, black) << "the white half rises\n" << log;

  // Without the displacement both halves end on one line.
  document["materials"][0]["parameters"]["2011"] = false;
  const Picture flat = Render(document, "flat");
  ASSERT_TRUE(flat);
  Int32 a = flat->GetBh(), b = flat->GetBh();
  for (Int32 y = flat->GetBh() - 1; y >= 0; --y) {
    if (flat->GetAlphaPixel(w * 3 / 8, y) > 128) a = y;
    if (flat->GetAlphaPixel(w * 5 / 8, y) > 128) b = y;
  }
  EXPECT_NEAR(a, b, 1);
}

// The same plane displaced by a noise shader in place of the map: its far edge rises above
// the flat plane's, higher in some places than in others, and nothing is said about it. The
// noise has full contrast, so that its differences along the edge span more than a pixel.
TEST_F(CoreRulesPicture, APlaneDisplacedByANoiseRisesUnevenlyWithoutAWarning) {
  nlohmann::json document = ReadDocument("displaced_plane.json");
  document["materials"][0]["shaders"] =
      nlohmann::json::array({{{"type", 1011116}, {"name", "Height"}, {"parameters", {{"1016", 1.0}}}}});
  std::string log;
  const Picture image = Render(document, "noise", &log);
  document["materials"][0]["parameters"]["2011"] = false;
  const Picture flat = Render(document, "noise_flat");
  ASSERT_TRUE(image && flat) << log;
  const auto top = [](const Picture& picture, Int32 x) {
    for (Int32 y = 0; y < picture->GetBh(); ++y)
      if (picture->GetAlphaPixel(x, y) > 128) return y;
    return picture->GetBh();
  };
  const Int32 w = image->GetBw();
  int lowest = 1 << 20, highest = -(1 << 20), sum = 0, columns = 0;
  for (Int32 x = w * 3 / 8; x <= w * 5 / 8; ++x, ++columns) {
    ASSERT_LT(top(flat, x), flat->GetBh()) << "the plane at column " << x;
    const int rise = top(flat, x) - top(image, x);
    lowest = std::min(lowest, rise), highest = std::max(highest, rise);
    sum += rise;
  }
  EXPECT_GT(sum, 2 * columns) << "the far edge rises\n" << log;
  EXPECT_GE(highest - lowest, 2) << "by the noise's value at each place\n" << log;
  EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
}

// A sphere with a mesh-light tag above a floor lights the floor most at its foot.
TEST_F(CoreRulesPicture, ASphereMeshLightLightsItsFootBrightest) {
  nlohmann::json document = ReadDocument("sphere_mesh_light.json");
  std::string log;
  const Picture image = Render(document, "bulb", &log);
  ASSERT_TRUE(image) << log;
  // The camera looks straight down at the floor past the bulb; the foot is the middle.
  const Int32 mx = image->GetBw() / 2, my = image->GetBh() / 2;
  const int foot = PixelAt(image, mx, my).Sum();
  ASSERT_GT(foot, 30) << log;
  for (const Int32 d : {8, 16, 32})
    for (const auto& [dx, dy] : {std::pair{d, 0}, std::pair{-d, 0}, std::pair{0, d}, std::pair{0, -d}})
      EXPECT_LT(PixelAt(image, mx + dx, my + dy).Sum(), foot) << dx << "," << dy << "\n" << log;
}

// A volume object reading a VDB file, in front of a lit wall, dims the wall behind it; alone,
// it covers the background where it stands.
TEST_F(CoreRulesPicture, AVolumeFromAFileDimsWhatIsBehindIt) {
  const fs::path folder = testsupport::TempPath("core_rules");
  fs::create_directories(folder);
  const fs::path fog = folder / "fog.vdb";
  // A cube of density 1, 100 voxels of 2 cm round the origin (the file's unit is a metre, the
  // document's a centimetre): 2 m of fog in front of the wall.
  ASSERT_TRUE(OxTestingWriteVolumeFile(fog.string(), {{"density", false, {-50, -50, -50}, {49, 49, 49}, 0.02}}));
  nlohmann::json document = ReadDocument("vdb_volume.json");
  ObjectNamed(document, "Fog")["parameters"]["1869200172"] = {{"file", fog.string()}};
  std::string log;
  const Picture image = Render(document, "fog", &log);
  ASSERT_TRUE(image) << log;
  const Int32 mx = image->GetBw() / 2, my = image->GetBh() / 2;
  const int behind = PixelAt(image, mx, my).Sum(), beside = PixelAt(image, 10, my).Sum();
  ASSERT_GT(beside, 60) << log;
  EXPECT_LT(behind, beside * 3 / 4) << log;

  // With nothing behind it the volume still covers the background where it stands.
  auto& objects = document["objects"];
  objects.erase(std::remove_if(objects.begin(), objects.end(), [](const nlohmann::json& o) { return o["name"] == "Wall"; }),
                objects.end());
  const Picture alone = Render(document, "fog_alone", &log);
  ASSERT_TRUE(alone) << log;
  EXPECT_GT(alone->GetAlphaPixel(mx, my), 200) << log;
  EXPECT_EQ(alone->GetAlphaPixel(10, my), 0) << log;
}

}  // namespace

}  // namespace core_rules_picture_test
