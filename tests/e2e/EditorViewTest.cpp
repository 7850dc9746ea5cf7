// The `host` program with the document shown in the editor's view (-view): a change is
// followed by the view's redraw, which recalculates the document, and then by the
// document-recalculated message. With the view open the windows refresh on that message, not on
// the change message; the interactive render takes its edits and the window's camera moves from
// the redraw's evaluation, and a camera of a fixed front view looks along the view's camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace editor_view_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

using testsupport::RunFolder;

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

// What a picture shows against the empty (black) background: the covered pixels, their
// bounding box, their horizontal centre and the colour at the centre of the box.
struct Coverage {
  int count = 0;
  Int32 x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  double centreX = -1.0;
  testsupport::Rgb centre;
  // The share of the bounding box the covered pixels fill: 1 for an upright square.
  double BoxFill() const { return count ? count / (double(x1 - x0 + 1) * double(y1 - y0 + 1)) : 0.0; }
};

Coverage Measure(const fs::path& file) {
  Coverage c;
  const testsupport::Picture picture = testsupport::LoadPicture(file);
  if (!picture) {
    ADD_FAILURE() << "no picture " << file;
    return c;
  }
  c.x0 = picture->GetBw();
  c.y0 = picture->GetBh();
  double sum = 0.0;
  for (Int32 y = 0; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x) {
      if (testsupport::PixelAt(picture, x, y).Sum() <= 6) continue;
      ++c.count;
      sum += x;
      c.x0 = std::min(c.x0, x), c.x1 = std::max(c.x1, x), c.y0 = std::min(c.y0, y), c.y1 = std::max(c.y1, y);
    }
  if (c.count) {
    c.centreX = sum / c.count;
    c.centre = testsupport::PixelAt(picture, (c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
  }
  return c;
}

// The light manager's tree is rebuilt when the document changes: a light moved to a new group
// through its attributes shows the group's row, which the next step renames. With the view
// open the change message alone is no longer the signal (without the recalculated message the
// row never appears); with it closed the change message is, as before.
TEST(EditorView, ALightsNewGroupReachesTheLightManagerWithTheViewOpenOrClosed) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "view open" : "view closed");
    const RunFolder folder(open ? "view_lights_open" : "view_lights_closed");
    std::ofstream(folder.path / "answers.json") << R"({"steps": [
        {"element": "Key Light", "set": 9011, "value": "back"},
        {"dialog": "Ostrel Light Manager", "tree": 200, "row": "back", "rename": "rim"},
        {"dialog": "Ostrel Light Manager", "close": true}]})";
    const fs::path saved = folder.path / "after.json";
    std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR, "-load", kExamples + "light_groups.json"};
    if (open) args.push_back("-view");
    args.insert(args.end(), {"-command", "1039255", "-answers", (folder.path / "answers.json").string(), "-save",
                             saved.string()});
    const auto run = testsupport::RunHost(args, folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    std::map<std::string, std::string> groups;
    const json after = ReadJson(saved);
    for (const json& object : after["objects"])
      if (object["parameters"].contains("9011")) groups[object["name"]] = object["parameters"]["9011"];
    EXPECT_EQ(groups, (std::map<std::string, std::string>{{"Key Light", "rim"}, {"Fill Light", "fill"}}));
  }
}

// With the view open the interactive-render window leaves the edits to the view's redraw: the
// example's move and recolouring reach the pictures through the redraw's evaluation.
TEST(EditorView, TheInteractiveRenderTakesItsEditsFromTheViewsRedraw) {
  const RunFolder folder("view_ipr");
  const fs::path image = folder.path / "ipr.png";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-view",
                                         "-ipr", "-edits", kExamples + "cube_ipr_edits.json", "-oimage", image.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Coverage first = Measure(folder.path / "ipr_0000.png");
  const Coverage moved = Measure(folder.path / "ipr_0001.png");
  const Coverage blue = Measure(folder.path / "ipr_0002.png");
  ASSERT_GT(first.count, 1000) << "the cube is in the first picture";
  EXPECT_GT(moved.centreX, first.centreX + 10.0) << "moved to the right";
  EXPECT_GT(moved.centre.r, 2 * moved.centre.b) << "red before";
  EXPECT_GT(blue.centre.b, 2 * blue.centre.r) << "blue after";
  EXPECT_EQ(blue.count, moved.count);
}

// The user orbits the camera in the window (Alt and the left button dragged over the picture):
// each step's redraw of the open view evaluates the cameras, the scene hook finds the camera
// moved and the render follows, so the cube leaves the picture's centre.
TEST(EditorView, ACameraOrbitedInTheWindowReachesTheRenderThroughTheViewsRedraw) {
  const RunFolder folder("view_orbit");
  std::ofstream(folder.path / "edits.json") << R"({"edits": [{"edit": "window", "steps": [
      {"dialog": 1032195, "mouse": 1005, "at": [160, 120], "to": [172, 120], "qualifiers": ["alt"]}]}]})";
  const fs::path image = folder.path / "orbit.png";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-view",
                                         "-ipr", "-edits", (folder.path / "edits.json").string(), "-oimage",
                                         image.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Coverage before = Measure(folder.path / "orbit_0000.png");
  const Coverage after = Measure(folder.path / "orbit_0001.png");
  ASSERT_GT(before.count, 1000) << "the cube is in the first picture";
  EXPECT_NEAR(before.centreX, 160.0, 10.0);
  EXPECT_GT(after.centreX, before.centreX + 20.0) << "the orbit turned the camera";
}

// The other drags over the picture move the camera too, with Alt and a button or with the left
// button while a number key is held: a pan moves the scene with the pointer (the cube follows
// it to the right), a dolly to the right moves the camera forward (the cube grows), and key 3
// orbits as Alt and the left button do. With Alt, a turn of the wheel is one dolly step along
// the view axis: forward away from the user, back towards the user.
TEST(EditorView, PanDollyAndOrbitDragsOverThePictureMoveTheRendersCamera) {
  struct Drag {
    const char* name;
    const char* how;  // the step's drag or wheel, button, qualifiers and held key
    enum { kPans, kDollies, kBacksOff, kOrbits } moves;
  };
  const Drag drags[] = {
      {"alt_middle", R"("to": [172, 120], "button": "middle", "qualifiers": ["alt"])", Drag::kPans},
      {"alt_right", R"("to": [172, 120], "button": "right", "qualifiers": ["alt"])", Drag::kDollies},
      {"key_1", R"("to": [172, 120], "holding": "1")", Drag::kPans},
      {"key_2", R"("to": [172, 120], "holding": "2")", Drag::kDollies},
      {"key_3", R"("to": [172, 120], "holding": "3")", Drag::kOrbits},
      {"alt_wheel_away", R"("wheel": 120, "qualifiers": ["alt"])", Drag::kDollies},
      {"alt_wheel_back", R"("wheel": -120, "qualifiers": ["alt"])", Drag::kBacksOff},
  };
  for (const Drag& drag : drags) {
    SCOPED_TRACE(drag.name);
    const RunFolder folder(std::string("view_drag_") + drag.name);
    std::ofstream(folder.path / "edits.json") << R"({"edits": [{"edit": "window", "steps": [
        {"dialog": 1032195, "mouse": 1005, "at": [160, 120], )" << drag.how << "}]}]}";
    const fs::path image = folder.path / "drag.png";
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-view",
                                           "-ipr", "-edits", (folder.path / "edits.json").string(), "-oimage",
                                           image.string()});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const Coverage before = Measure(folder.path / "drag_0000.png");
    const Coverage after = Measure(folder.path / "drag_0001.png");
    ASSERT_GT(before.count, 1000) << "the cube is in the first picture";
    switch (drag.moves) {
      case Drag::kPans:
        EXPECT_GT(after.centreX, before.centreX + 10.0) << "the cube follows the pointer";
        EXPECT_NEAR(after.count, before.count, before.count / 20) << "at the same size";
        break;
      case Drag::kDollies:
        EXPECT_GT(after.count, before.count + before.count / 5) << "the camera came closer";
        EXPECT_NEAR(after.centreX, before.centreX, 4.0);
        break;
      case Drag::kBacksOff:
        EXPECT_LT(after.count, before.count - before.count / 5) << "the camera moved back";
        EXPECT_NEAR(after.centreX, before.centreX, 4.0);
        break;
      case Drag::kOrbits: EXPECT_GT(after.centreX, before.centreX + 20.0) << "the orbit turned the camera"; break;
    }
  }
}

// The orbit's pivot is the host's navigation preference (the "Navigation" page of its
// preferences window). The example's cube and camera are moved 1000 units along X together, so
// the picture starts as the example's does but the cube no longer stands at the world origin.
// Orbiting the cube (the active object; the object under the pointer) gives one picture,
// orbiting the origin (the default; the pointer over the empty background; the cursor mode
// that does not pick) another, and a camera that turns in place a third.
TEST(EditorView, TheOrbitTurnsAboutThePivotTheNavigationPreferencesChoose) {
  const RunFolder folder("view_orbit_pivot");
  json document = ReadJson(testsupport::kCubeExample);
  for (json& object : document["objects"]) {
    const std::string name = object["name"];
    if (name == "Camera") object["position"] = {1000, 150, -500};
    if (name == "Cube") object["position"] = {1000, 0, 0};
  }
  const fs::path scene = folder.path / "moved.json";
  std::ofstream(scene) << document.dump(2);
  enum class Pivot { kCube, kOrigin, kInPlace };
  struct Case {
    const char* name;
    const char* before;  // the steps before the drag: the preferences, a selection
    Int32 x, y;          // where the drag starts (the cube is at the picture's centre)
    Pivot pivot;
  };
  const Case cases[] = {
      {"default", "", 160, 120, Pivot::kOrigin},
      {"active_object", R"({"preferences": "Navigation", "set": 1027, "value": "Active Object"}, {"select": "Cube"},)", 160,
       120, Pivot::kCube},
      {"under_cursor", R"({"preferences": "Navigation", "set": 1027, "value": "Object Under Cursor"},)", 160, 120,
       Pivot::kCube},
      {"under_cursor_empty", R"({"preferences": "Navigation", "set": 1027, "value": "Object Under Cursor"},)", 20, 20,
       Pivot::kOrigin},
      {"cursor", R"({"preferences": "Navigation", "set": 1027, "value": "Cursor"},)", 160, 120, Pivot::kCube},
      {"cursor_mode_1", R"({"preferences": "Navigation", "set": 1027, "value": "Cursor"},
                          {"preferences": "Navigation", "set": 1028, "value": 1},)", 160, 120, Pivot::kOrigin},
      {"camera", R"({"preferences": "Navigation", "set": 1027, "value": "Camera"},)", 160, 120, Pivot::kInPlace},
  };
  std::map<Pivot, Coverage> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path edits = folder.path / (std::string(c.name) + ".json");
    std::ofstream(edits) << R"({"edits": [{"edit": "window", "steps": [)" << c.before
                         << R"({"dialog": 1032195, "mouse": 1005, "at": [)" << c.x << ", " << c.y << "], \"to\": ["
                         << c.x + 12 << ", " << c.y << R"(], "qualifiers": ["alt"]}]}]})";
    const fs::path image = folder.path / (std::string(c.name) + ".png");
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", scene.string(), "-view", "-ipr",
                                           "-edits", edits.string(), "-oimage", image.string()});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const Coverage before = Measure(folder.path / (std::string(c.name) + "_0000.png"));
    const Coverage after = Measure(folder.path / (std::string(c.name) + "_0001.png"));
    ASSERT_GT(before.count, 1000) << "the cube is in the first picture";
    EXPECT_NEAR(before.centreX, 160.0, 10.0);
    const auto [first, fresh] = seen.emplace(c.pivot, after);
    if (!fresh) {
      EXPECT_NEAR(after.centreX, first->second.centreX, 1.0) << "as the first orbit about the same pivot";
      EXPECT_NEAR(after.count, first->second.count, first->second.count / 50);
    }
    if (c.pivot == Pivot::kInPlace) {
      EXPECT_NEAR(after.count, before.count, before.count / 20) << "a camera that turns in place keeps its distance";
    }
  }
  // The cube's orbit is the example's (everything moved along): the cube turns out of the
  // centre at the same size. About the origin, 1000 units beyond the cube, the camera swings
  // out and away from the cube, which shrinks; turning in place moves it less.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_GT(seen[Pivot::kCube].centreX, 180.0);
  EXPECT_LT(seen[Pivot::kOrigin].count, seen[Pivot::kCube].count * 4 / 5);
  EXPECT_LT(seen[Pivot::kInPlace].centreX, seen[Pivot::kCube].centreX - 20.0);
}

// A camera of the fixed front view (projection 4) banked by 30 degrees: the document's view
// looks through that camera, so the front view takes the view's orientation, open in the
// editor or not (a render from the command line), and the cube's front face shows as a
// tilted square that fills little more than half its bounding box.
TEST(EditorView, AFixedFrontViewLooksAlongTheViewsCamera) {
  const RunFolder folder("view_front");
  json document = ReadJson(testsupport::kCubeExample);
  for (json& object : document["objects"])
    if (object["name"] == "Camera") {
      object["position"] = {0, 0, -500};
      object["rotation"] = {0, 0, 30};
      object["parameters"] = {{"1001", 4}};
    }
  std::ofstream(folder.path / "front.json") << document.dump(2);
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "IPR in the open view" : "render from the command line");
    const fs::path image = folder.path / (open ? "front_open.png" : "front_closed.png");
    const std::string file = (folder.path / "front.json").string();
    const auto run = testsupport::RunHost(
        open ? std::vector<std::string>{"-plugins", TAMRIK_PLUGINS_DIR, "-load", file, "-view", "-ipr", "-oimage", image.string()}
             : std::vector<std::string>{"-plugins", TAMRIK_PLUGINS_DIR, "-render", file, "-oimage", image.string()});
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const Coverage front = Measure(image);
    ASSERT_GT(front.count, 1000) << "the cube is in the picture";
    // An upright square fills its box; one turned by 30 degrees 1 / (cos 30 + sin 30)^2 = 0.54 of it.
    EXPECT_NEAR(front.BoxFill(), 0.54, 0.08) << front.x0 << "," << front.y0 << " " << front.x1 << "," << front.y1;
  }
}

}  // namespace

}  // namespace editor_view_test
