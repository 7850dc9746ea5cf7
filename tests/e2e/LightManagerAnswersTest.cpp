// The light manager worked through `host` answers files: its solo and mute switches (a plain
// click, and a Ctrl-click that first clears every switch) decide which lights the render
// shows, and its "Show attributes..." window chooses the grid's columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/HashName.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace light_manager_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

// A white wall lit by a red, a green and a blue point light, each in a light group of its
// colour's name. The manager's tree then lists: default (row 0), blue (1), Blue Light (2),
// green (3), Green Light (4), red (5), Red Light (6); a row's grid gadgets are 1000 + 20 * row
// + column, the mute switch column 18, the solo switch column 19.
std::string ColouredLightsDocument() {
  json objects = json::array({{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -500}}},
                              {{"type", "cube"},
                               {"name", "Wall"},
                               {"parameters", {{"1100", {600, 600, 10}}}},
                               {"tags", {{{"type", "texture"}, {"name", "Texture"}, {"material", "White"}}}}}});
  for (const auto& [name, group, colour] : {std::tuple{"Red Light", "red", json{1, 0, 0}},
                                            std::tuple{"Green Light", "green", json{0, 1, 0}},
                                            std::tuple{"Blue Light", "blue", json{0, 0, 1}}})
    objects.push_back({{"type", 1030424},
                       {"name", name},
                       {"position", {0, 0, -300}},
                       {"parameters",
                        {{"9011", group},
                         {std::to_string(NameId("point_light", "exposure")), 3.0},
                         {std::to_string(NameId("point_light", "color")), colour}}}});
  const json document = {
      {"name", "coloured lights"},
      {"fps", 30},
      {"frame", 0},
      {"camera", "Camera"},
      {"materials", {{{"type", "material"}, {"name", "White"}, {"parameters", {{"2100", {1, 1, 1}}}}}}},
      {"objects", objects},
      {"renderData",
       {{{"name", "Ostrel"},
         {"active", true},
         {"parameters", {{"5008", 160}, {"5009", 120}, {"5300", 1029988}}},
         {"videoPosts", {{{"type", 1029988}, {"name", "Ostrel"}}}}}}}};
  return document.dump(1);
}

}  // namespace

// The solo switch of the group "red" leaves only the red light on. A plain click on the
// solo switch of the green light then adds it; a Ctrl-click clears every switch first, so the
// green light alone renders. Muting the (already muted) blue light switches its mute off
// again, so it renders beside the soloed red one; a Ctrl-click mutes it alone.
TEST(LightManagerAnswers, SoloAndMuteWithAndWithoutCtrlChooseTheLightsTheRenderShows) {
  struct Case {
    const char* steps;
    bool red, green, blue;
  };
  const Case cases[] = {
      {R"({"dialog": "Ostrel Light Manager", "press": 1119})", true, false, false},
      {R"({"dialog": "Ostrel Light Manager", "press": 1119}, {"dialog": "Ostrel Light Manager", "press": 1099})", true, true,
       false},
      {R"({"dialog": "Ostrel Light Manager", "press": 1119},
          {"dialog": "Ostrel Light Manager", "press": 1099, "qualifiers": ["ctrl"]})",
       false, true, false},
      {R"({"dialog": "Ostrel Light Manager", "press": 1119}, {"dialog": "Ostrel Light Manager", "press": 1058})", true, false,
       true},
      {R"({"dialog": "Ostrel Light Manager", "press": 1119},
          {"dialog": "Ostrel Light Manager", "press": 1058, "qualifiers": ["ctrl"]})",
       true, true, false},
  };
  const RunFolder folder("light_manager_solo");
  const fs::path document = folder.path / "lights.json", answers = folder.path / "answers.json",
                 picture = folder.path / "lights.png", saved = folder.path / "after.json";
  std::ofstream(document) << ColouredLightsDocument();
  for (const Case& c : cases) {
    std::ofstream(answers) << "{\"steps\": [" << c.steps << "]}";
    fs::remove(picture);
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", document.string(), "-command", "1039255",
                                           "-answers", answers.string(), "-save", saved.string(), "-oimage", picture.string()},
                                          folder.path.string());
    ASSERT_EQ(run.status, 0) << c.steps << "\n" << Joined(run.lines);
    const testsupport::Picture image = testsupport::LoadPicture(picture);
    ASSERT_NE(image, nullptr) << Joined(run.lines);
    const testsupport::Rgb centre = testsupport::PixelAt(image, 80, 60);
    // Each light alone lights the wall in its colour; an off light adds nothing.
    EXPECT_EQ(centre.r > 40, c.red) << c.steps << ": " << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_EQ(centre.g > 40, c.green) << c.steps << ": " << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_EQ(centre.b > 40, c.blue) << c.steps << ": " << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_LT(std::min({centre.r, centre.g, centre.b}), 10) << "one light at least is off: " << c.steps;
    // The switches leave the manager in its solo or mute mode, kept in the document's settings.
    std::ifstream in(saved);
    const json after = json::parse(in, nullptr, false);
    ASSERT_TRUE(after.is_object()) << Joined(run.lines);
    const std::string settings = after["settings"].dump();
    EXPECT_NE(settings.find("\"1002\""), std::string::npos) << settings;
  }
}

// A light the manager muted stays off in the saved document: reopened and rendered, the wall
// shows the red and green lights only.
TEST(LightManagerAnswers, AMutedLightStaysDarkInTheSavedDocument) {
  const RunFolder folder("light_manager_mute_saved");
  const fs::path document = folder.path / "lights.json", answers = folder.path / "answers.json",
                 picture = folder.path / "lights.png", saved = folder.path / "after.json";
  std::ofstream(document) << ColouredLightsDocument();
  std::ofstream(answers) << R"({"steps": [{"dialog": "Ostrel Light Manager", "press": 1058}]})";
  const auto muted = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-command", "1039255",
                                           "-answers", answers.string(), "-save", saved.string()},
                                          folder.path.string());
  ASSERT_EQ(muted.status, 0) << Joined(muted.lines);
  const auto reopened = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-render", saved.string(), "-oimage", picture.string()}, folder.path.string());
  ASSERT_EQ(reopened.status, 0) << Joined(reopened.lines);
  const testsupport::Picture image = testsupport::LoadPicture(picture);
  ASSERT_NE(image, nullptr) << Joined(reopened.lines);
  const testsupport::Rgb centre = testsupport::PixelAt(image, 80, 60);
  EXPECT_GT(centre.r, 40) << centre.r << " " << centre.g << " " << centre.b;
  EXPECT_GT(centre.g, 40) << centre.r << " " << centre.g << " " << centre.b;
  EXPECT_LT(centre.b, 10) << "the muted blue light renders: " << centre.r << " " << centre.g << " " << centre.b;
}

// "Show attributes..." (menu 400) opens the column window (1040705): ticking "Shadow density"
// (its box 1007) and clearing "Intensity" (1003), then OK (200), lays the grid out again with a
// shadow-density cell (column 10) that writes the light and without the intensity cell
// (column 6). Closing the window without OK keeps the columns. The key light is row 4.
TEST(LightManagerAnswers, TheAttributesWindowChoosesTheGridsColumns) {
  const std::string shadowDensity = std::to_string(NameId("point_light", "shadow_density"));
  const std::string choose = R"({"dialog": "Ostrel Light Manager", "menu": 400},
      {"dialog": 1040705, "set": 1007, "value": true}, {"dialog": 1040705, "set": 1003, "value": false},)";
  const std::string ok = choose + R"({"dialog": 1040705, "press": 200},)";
  const std::string closed = choose + R"({"dialog": 1040705, "close": true},)";
  struct Case {
    std::string steps;
    const char* failure;  // what the failed run names; null: the shadow density is written
  };
  const Case cases[] = {
      {ok + R"({"dialog": "Ostrel Light Manager", "set": 1090, "value": 0.25})", nullptr},
      {ok + R"({"dialog": "Ostrel Light Manager", "set": 1086, "value": 3})", "has no gadget 1086"},
      {closed + R"({"dialog": "Ostrel Light Manager", "set": 1090, "value": 0.25})", "has no gadget 1090"},
  };
  const RunFolder folder("light_manager_columns");
  const fs::path answers = folder.path / "answers.json", saved = folder.path / "after.json";
  for (const Case& r : cases) {
    std::ofstream(answers) << "{\"steps\": [" << r.steps << "]}";
    fs::remove(saved);
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", kExamples + "light_groups.json", "-command",
                                           "1039255", "-answers", answers.string(), "-save", saved.string()},
                                          folder.path.string());
    if (r.failure) {
      EXPECT_EQ(run.status, 1) << r.steps;
      EXPECT_NE(Joined(run.lines).find(r.failure), std::string::npos) << r.steps << "\n" << Joined(run.lines);
      continue;
    }
    ASSERT_EQ(run.status, 0) << r.steps << "\n" << Joined(run.lines);
    std::ifstream in(saved);
    const json after = json::parse(in, nullptr, false);
    ASSERT_TRUE(after.is_object()) << Joined(run.lines);
    for (const json& object : after["objects"])
      if (object["name"] == "Key Light") {
        EXPECT_EQ(object["parameters"].value(shadowDensity, -1.0), 0.25) << object.dump();
      }
  }
}

// The columns chosen are kept with the host's preferences, which the host writes at every end
// of a run, whether or not the user opened a preferences page: a later start in the same
// folders shows the shadow-density cell without choosing it again. A run in folders of its own
// starts from the default columns, which have no such cell.
TEST(LightManagerAnswers, TheChosenColumnsOutliveTheRun) {
  const std::string shadowDensity = std::to_string(NameId("point_light", "shadow_density"));
  for (const bool pageOpened : {true, false}) {
    const RunFolder folder(pageOpened ? "light_manager_columns_page" : "light_manager_columns_kept");
    const fs::path answers = folder.path / "answers.json", saved = folder.path / "after.json";
    const auto run = [&](const std::string& steps, bool save, bool shared) {
      std::ofstream(answers) << "{\"steps\": [" << steps << "]}";
      std::vector<std::string> args = {"-plugins", TAMRIK_PLUGINS_DIR, "-load", kExamples + "light_groups.json",
                                        "-command", "1039255", "-answers", answers.string()};
      if (save) args.insert(args.end(), {"-save", saved.string()});
      std::vector<std::string> environment;
      if (shared) environment.push_back("TMPDIR=" + folder.path.string());
      return testsupport::RunHost(args, folder.path.string(), environment);
    };
    if (pageOpened) {
      const auto opened = run(R"({"preferences": 1036062, "read": 1103})", false, true);
      ASSERT_EQ(opened.status, 0) << Joined(opened.lines);
    }
    const auto chosen = run(R"({"dialog": "Ostrel Light Manager", "menu": 400}, {"dialog": 1040705, "set": 1007, "value": true},
                               {"dialog": 1040705, "press": 200})",
                            false, true);
    ASSERT_EQ(chosen.status, 0) << Joined(chosen.lines);
    const std::string setDensity = R"({"dialog": "Ostrel Light Manager", "set": 1090, "value": 0.25})";
    const auto elsewhere = run(setDensity, false, false);
    EXPECT_NE(elsewhere.status, 0) << "a run in folders of its own has the default columns\n" << Joined(elsewhere.lines);
    const auto later = run(setDensity, true, true);
    ASSERT_EQ(later.status, 0) << pageOpened << "\n" << Joined(later.lines);
    std::ifstream in(saved);
    const json after = json::parse(in, nullptr, false);
    ASSERT_TRUE(after.is_object()) << Joined(later.lines);
    for (const json& object : after["objects"])
      if (object["name"] == "Key Light") {
        EXPECT_EQ(object["parameters"].value(shadowDensity, -1.0), 0.25) << pageOpened << " " << object.dump();
      }
  }
}

}  // namespace light_manager_answers_test
