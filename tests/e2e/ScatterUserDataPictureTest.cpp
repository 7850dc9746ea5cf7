// A shape of the scatter object declares its size in its user data ("Ostrel Scatter Bounds",
// a vector of full sizes), as a user adds it to the shape, and the scatter places the shape by
// that size and tests it for overlaps by it: a document holds the user data, the render shows
// the shapes where the scatter puts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace scatter_user_data_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;
using testsupport::PixelAt;
using testsupport::Rgb;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

json ScatterCubes() {
  std::ifstream example(kExamples + "scatter_cubes.json");
  return json::parse(example);
}

json& ObjectNamed(json& objects, const std::string& name) {
  for (json& object : objects) {
    if (object.value("name", "") == name) return object;
    if (object.contains("children"))
      for (json& child : object["children"])
        if (child.value("name", "") == name) return child;
  }
  throw std::runtime_error("no object " + name);
}

bool Red(const Rgb& c) { return c.r > 2 * c.g + 1; }

int RedPixels(const testsupport::Picture& picture) {
  int count = 0;
  for (int y = 0; y < picture->GetBh(); ++y)
    for (int x = 0; x < picture->GetBw(); ++x) count += Red(PixelAt(picture, x, y));
  return count;
}

// The scatter's document with its cube declaring those bounds (none: its own box).
json WithDeclaredBounds(json document, const json& bounds) {
  if (!bounds.is_null())
    ObjectNamed(document["objects"], "Cube")["userData"] =
        json::array({{{"type", "vector"}, {"name", "Ostrel Scatter Bounds"}, {"value", bounds}}});
  return document;
}

// The picture's count of red pixels (the cubes) after rendering the document.
int RenderedRed(const json& document, const std::string& name) {
  const fs::path input = testsupport::TempPath(name + ".json");
  std::ofstream(input) << document.dump(2);
  const fs::path image = testsupport::TempPath(name + ".png");
  const auto run = testsupport::RenderScript(input.string(), image);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  const testsupport::Picture picture = testsupport::LoadPicture(image);
  EXPECT_TRUE(picture) << Joined(run.lines);
  const int red = picture ? RedPixels(picture) : -1;
  fs::remove(input);
  fs::remove(image);
  return red;
}

}  // namespace

// The cubes (40 units) stand on the plane's four corners, upright along the world's y axis; with
// the pivot at the shapes' bottom each is lifted by half its height: 20 units by its own box, 100 by the 200 units its user
// data declares, which puts the lower cubes at the plane's middle height (the picture's row 60;
// 100 units span about 27 pixels) and leaves the plane's lower corners bare.
TEST(ScatterUserDataPicture, AShapesDeclaredBoundsPlaceItOnThePivot) {
  const struct Case {
    const char* name;
    bool declared;
  } cases[] = {{"the cube's own box", false}, {"the bounds its user data declares", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json document = WithDeclaredBounds(ScatterCubes(), c.declared ? json({40, 200, 40}) : json());
    json& scatter = ObjectNamed(document["objects"], "Scatter")["parameters"];
    scatter["210"] = 0;  // the shapes stand up along the world's y axis
    scatter["246"] = 1;  // on their bottom
    const fs::path input = testsupport::TempPath("scatter_bounds.json");
    std::ofstream(input) << document.dump(2);
    const fs::path image = testsupport::TempPath("scatter_bounds.png");
    const auto run = testsupport::RenderScript(input.string(), image);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    ASSERT_TRUE(picture) << Joined(run.lines);
    for (const int x : {54, 106}) {
      EXPECT_EQ(Red(PixelAt(picture, x, 60)), c.declared) << "x " << x << "\n" << Joined(run.lines);
      EXPECT_EQ(Red(PixelAt(picture, x, 82)), !c.declared) << "x " << x;
    }
    fs::remove(input);
    fs::remove(image);
  }
}

// The same in an interactive render: the user adds the bounds to the cube's user data (the
// user data manager's Add User Data, one undo step) and the render lifts the lower cubes to the
// plane's middle; the host's Undo takes the entry back and they stand on the corners again.
TEST(ScatterUserDataPicture, BoundsAUserAddsInAnInteractiveRenderMoveTheShapes) {
  json document = ScatterCubes();
  ObjectNamed(document["objects"], "Scatter")["parameters"].update({{"210", 0}, {"246", 1}});
  const fs::path folder = testsupport::TempPath("scatter_bounds_ipr");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "scatter.json") << document.dump(2);
  const json edits = {{"edits",
                       {{{"edit", "userData"},
                         {"object", "Cube"},
                         {"userData", {{"type", "vector"}, {"name", "Ostrel Scatter Bounds"}, {"value", {40, 200, 40}}}}},
                        {{"edit", "undo"}}}}};
  std::ofstream(folder / "edits.json") << edits.dump(2);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", (folder / "scatter.json").string(), "-ipr",
                                         "-edits", (folder / "edits.json").string(), "-oimage", (folder / "ipr.png").string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const bool lifted[] = {false, true, false};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const testsupport::Picture picture = testsupport::LoadPicture(folder / ("ipr_000" + std::to_string(i) + ".png"));
    ASSERT_TRUE(picture) << Joined(run.lines);
    EXPECT_EQ(Red(PixelAt(picture, 54, 60)), lifted[i]) << Joined(run.lines);
    EXPECT_EQ(Red(PixelAt(picture, 54, 82)), !lifted[i]);
  }
  fs::remove_all(folder);
}

// Thirty cubes scattered over the plane's surface, those that come too close to one placed
// before them removed: each shape is a sphere of the distance from its centre to one face of
// its box, the face along x, y or z by the scale mode (1, 2, 3). Declared bounds 20 x 200 x 20
// make the sphere 100 units wide along y, so one cube stays on the plane (2), and 10 along z,
// so most stay (3); the cube's own box (40 units) keeps most as well.
TEST(ScatterUserDataPicture, DeclaredBoundsDecideWhichScatteredShapesOverlap) {
  json document = ScatterCubes();
  ObjectNamed(document["objects"], "Scatter")["parameters"].update({{"201", 3}, {"235", 1}, {"236", 30}, {"241", 2}});
  const auto withScaleMode = [&](int mode) {
    json changed = document;
    ObjectNamed(changed["objects"], "Scatter")["parameters"]["243"] = mode;
    return changed;
  };
  const int alongY = RenderedRed(WithDeclaredBounds(withScaleMode(2), {20, 200, 20}), "overlap_y");
  const int alongZ = RenderedRed(WithDeclaredBounds(withScaleMode(3), {20, 200, 20}), "overlap_z");
  const int ownBox = RenderedRed(WithDeclaredBounds(withScaleMode(2), nullptr), "overlap_box");
  EXPECT_GT(alongY, 0) << "one cube stays";
  EXPECT_GT(alongZ, 8 * alongY);
  EXPECT_GT(ownBox, 8 * alongY);
}

}  // namespace scatter_user_data_picture_test
