// The AOV set-up window and the two modal dialogs its AOV list opens, worked through the `host`
// program from the driver's "Setup AOVs" button or the interactive-render window's AOV menu: a
// custom AOV and a new driver show in the saved document, and so do AOVs dragged between the list's trees, the
// settings section's switches and an AOV preset saved in one run and loaded in the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plugin/util/ids/HashName.h"
#include "support/RenderScript.h"

namespace aov_dialogs_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

// The objects of the saved document as "type name" lines, children indented below.
void ListObjects(const json& objects, const std::string& indent, std::vector<std::string>& out) {
  for (const json& object : objects) {
    out.push_back(indent + std::to_string(object.value("type", 0)) + " " + object.value("name", ""));
    ListObjects(object.value("children", json::array()), indent + "  ", out);
  }
}

// examples/sphere_aov.json with the answers, saved to after.json; its objects.
// environment: as RunHost takes it (runs that share a TMPDIR share the host's preferences).
// document: the one loaded, examples/sphere_aov.json when empty. fromIprWindow: the window is
// opened without a driver, from the interactive-render window's AOV menu ("Setup AOVs"), in
// place of the driver's button ("Setup AOVs of driver PNG").
std::vector<std::string> RunOnDriver(const fs::path& folder, const std::string& steps, testsupport::ProgramRun& run,
                                     const std::vector<std::string>& environment = {}, std::string document = {},
                                     bool fromIprWindow = false) {
  if (document.empty()) document = std::string(TAMRIK_SOURCE_DIR) + "/examples/sphere_aov.json";
  const char* opener = fromIprWindow ? R"({"dialog": 1032195, "press": 1007}, {"popupMenu": "Setup AOVs..."}, )"
                                     : R"({"element": "PNG", "press": 104}, )";
  std::ofstream(folder / "answers.json") << R"({"steps": [)" << opener << steps << "]}";
  std::vector<std::string> arguments{"-plugins", TAMRIK_PLUGINS_DIR, "-load", document};
  if (fromIprWindow) arguments.insert(arguments.end(), {"-command", "1032195"});
  arguments.insert(arguments.end(), {"-answers", (folder / "answers.json").string(), "-save", (folder / "after.json").string()});
  run = testsupport::RunHost(arguments, folder.string(), environment);
  std::vector<std::string> objects;
  std::ifstream in(folder / "after.json");
  if (in) ListObjects(json::parse(in, nullptr, false).value("objects", json::array()), "", objects);
  return objects;
}

// The parameters of the saved document's object of that name under the driver PNG.
json AovParameters(const fs::path& folder, const std::string& name) {
  std::ifstream in(folder / "after.json");
  for (const json& object : json::parse(in, nullptr, false).value("objects", json::array()))
    if (object.value("name", "") == "PNG")
      for (const json& aov : object.value("children", json::array()))
        if (aov.value("name", "") == name) return aov.value("parameters", json::object());
  return json::object();
}

constexpr const char* kSetup = R"("dialog": "Setup AOVs of driver PNG")";
// The window opened without a driver shows the driver tree and its "Add driver..." button,
// which the window of one driver hides.
constexpr const char* kSetupAll = R"("dialog": "Setup AOVs")";

TEST(AovDialogsAnswers, TheAovListOfTheSetupWindowAddsACustomAovAndADriver) {
  const RunFolder folder("aov_dialogs");
  testsupport::ProgramRun run;
  const std::vector<std::string> custom = RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "press": 1005},
      {"dialog": "New custom AOV", "read": 1004},
      {"dialog": "New custom AOV", "set": 1001, "value": "shine"},
      {"dialog": 1032076, "press": 1002},
      {)" + kSetup + R"(, "close": true})",
                                                      run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(Joined(run.lines).find("the gadget 1004 of \"New custom AOV\" (1032076) shows \"RGBA\"") != std::string::npos)
      << Joined(run.lines);
  // The custom AOV joins the PNG driver's.
  const std::vector<std::string> withShine{"5103 Camera", "5102 Sun", "5160 Sphere", "1030141 PNG", "  1030369 N",
                                           "  1030369 shine"};
  EXPECT_EQ(custom, withShine) << Joined(custom);

  const std::vector<std::string> driver = RunOnDriver(folder.path, std::string("{") + kSetupAll + R"(, "press": 1006},
      {"dialog": "Add driver", "set": 1001, "value": "Depth"},
      {"dialog": "Add driver", "set": 1002, "value": "driver_exr"},
      {"dialog": 1032558, "press": 1003},
      {)" + kSetupAll + R"(, "close": true})",
                                                      run, {}, {}, true);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  // The new driver comes first with its beauty AOV.
  const std::vector<std::string> withDepth{"1030141 Depth", "  1030369 beauty", "5103 Camera", "5102 Sun",
                                           "5160 Sphere",   "1030141 PNG",      "  1030369 N"};
  EXPECT_EQ(driver, withDepth) << Joined(driver);

  // The window of one driver has no driver to add.
  RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "press": 1006})", run);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(Joined(run.lines).find("the gadget 1006 of \"Setup AOVs of driver PNG\" (4454647) is hidden (its group 1014 is hidden)"),
            std::string::npos)
      << Joined(run.lines);
}

TEST(AovDialogsAnswers, CancelledDialogsAddNothing) {
  const RunFolder folder("aov_dialogs_cancel");
  testsupport::ProgramRun run;
  const std::vector<std::string> objects = RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "press": 1005},
      {"dialog": "New custom AOV", "set": 1001, "value": "shine"},
      {"dialog": 1032076, "press": 1003})",
                                                       run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<std::string> expected{"5103 Camera", "5102 Sun", "5160 Sphere", "1030141 PNG", "  1030369 N"};
  EXPECT_EQ(objects, expected) << Joined(objects);
  const std::vector<std::string> noDriver = RunOnDriver(folder.path, std::string("{") + kSetupAll + R"(, "press": 1006},
      {"dialog": 1032558, "press": 1004},
      {)" + kSetupAll + R"(, "close": true})",
                                                        run, {}, {}, true);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(noDriver, expected) << Joined(noDriver);
}

// Z dragged from the available AOVs onto the active ones joins the driver, N dragged back
// leaves it; the preset saved in between (N and Z) is listed in the next run's preset menu and
// loading it gives the driver both again. A custom AOV picked in the active tree takes the
// settings section's switch.
TEST(AovDialogsAnswers, DraggedAovsTheSettingsSectionAndAPresetReachTheSavedDocument) {
  const RunFolder folder("aov_list_trees");
  const std::vector<std::string> environment = {"TMPDIR=" + (folder.path / "tmp").string()};
  fs::create_directories(folder.path / "tmp");
  testsupport::ProgramRun run;
  const std::vector<std::string> first = RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "drop": 1007, "from": 1003, "row": "Z"},
      {)" + kSetup + R"(, "press": 1026}, {"popupMenu": "Save..."},
      {"dialog": 1038826, "set": 201, "value": "NZ"}, {"dialog": 1038826, "press": 300},
      {)" + kSetup + R"(, "drop": 1003, "from": 1007, "row": "N"},
      {)" + kSetup + R"(, "press": 1005},
      {"dialog": "New custom AOV", "set": 1001, "value": "shine"},
      {"dialog": "New custom AOV", "set": 1005, "value": "C_.*"},
      {"dialog": 1032076, "press": 1002},
      {)" + kSetup + R"json(, "tree": 1007, "row": "shine (custom)", "click": true},
      {)json" + kSetup + R"(, "set": 1025, "value": true},
      {)" + kSetup + R"(, "close": true})",
                                                     run, environment);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<std::string> dragged{"5103 Camera", "5102 Sun", "5160 Sphere", "1030141 PNG", "  1030369 Z",
                                         "  1030369 shine"};
  EXPECT_EQ(first, dragged) << Joined(first);
  const json shine = AovParameters(folder.path, "shine");
  EXPECT_EQ(shine.value("107", ""), "C_.*");
  EXPECT_EQ(shine.value("202", false), true) << "the settings section's switch on the picked custom AOV";

  const std::vector<std::string> next =
      RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "press": 1026}, {"popupMenu": "NZ"},
      {)" + kSetup + R"(, "close": true})",
                  run, environment);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<std::string> loaded{"5103 Camera", "5102 Sun", "5160 Sphere", "1030141 PNG", "  1030369 N",
                                        "  1030369 Z"};
  EXPECT_EQ(next, loaded) << Joined(next);
}

// The filters choose which rows Select All takes, each clear button gives its tree back whole,
// the section's two buttons show each other, and a preset saved in one run is deleted in the
// next: its files leave the user preset library.
TEST(AovDialogsAnswers, FiltersNarrowWhatSelectAllTakesAndAPresetMenuDeletesAPreset) {
  const RunFolder folder("aov_list_filters");
  const fs::path tmp = folder.path / "tmp";
  const std::vector<std::string> environment = {"TMPDIR=" + tmp.string()};
  fs::create_directories(tmp);
  testsupport::ProgramRun run;
  const std::vector<std::string> filtered = RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "set": 1011, "value": "z"},
      {)" + kSetup + R"(, "tree": 1003, "row": "Z", "contextMenu": "Select All"},
      {)" + kSetup + R"(, "tree": 1003, "row": "Z", "contextMenu": "Activate"},
      {)" + kSetup + R"(, "press": 1010},
      {)" + kSetup + R"(, "drop": 1007, "from": 1003, "row": "P"},
      {)" + kSetup + R"(, "set": 1013, "value": "VOL"},
      {)" + kSetup + R"(, "tree": 1007, "row": "volume_Z*", "contextMenu": "Select All"},
      {)" + kSetup + R"(, "tree": 1007, "row": "volume_Z*", "contextMenu": "Deactivate"},
      {)" + kSetup + R"(, "press": 1012},
      {)" + kSetup + R"(, "tree": 1007, "row": "N", "click": true},
      {)" + kSetup + R"(, "press": 1022}, {)" + kSetup + R"(, "press": 1021}, {)" + kSetup + R"(, "press": 1022},
      {)" + kSetup + R"(, "press": 1026}, {"popupMenu": "Save..."},
      {"dialog": 1038826, "set": 201, "value": "Short"}, {"dialog": 1038826, "press": 300},
      {)" + kSetup + R"(, "close": true})",
                                                        run, environment);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  // "z" takes Z and volume_Z; the cleared filter shows P again; "VOL" leaves only volume_Z to go.
  const std::vector<std::string> expected{"5103 Camera", "5102 Sun", "5160 Sphere", "1030141 PNG", "  1030369 N",
                                          "  1030369 Z", "  1030369 P"};
  EXPECT_EQ(filtered, expected) << Joined(filtered);

  const auto presetFiles = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(tmp))
      if (entry.path().filename().string().rfind("material_", 0) == 0) names.push_back(entry.path().filename().string());
    return names;
  };
  ASSERT_FALSE(presetFiles().empty()) << "the saved preset is in the user library";
  // The Delete sub-menu's first entry (its ids follow the Load sub-menu's names).
  RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "press": 1026}, {"popupMenu": 902000},
      {)" + kSetup + R"(, "close": true})",
              run, environment);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(presetFiles(), std::vector<std::string>{}) << Joined(run.lines);
}

// examples/sphere_aov.json lit by two renderer lights of the groups "key" and "fill", saved in
// the folder; its path.
std::string WriteLightGroupScene(const fs::path& folder) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/sphere_aov.json");
  json scene = json::parse(in);
  for (const char* group : {"key", "fill"})
    scene["objects"].push_back({{"type", 1030424},
                                {"name", std::string(group) + " light"},
                                {"position", {0, 300, -300}},
                                {"parameters", {{"9011", group}}}});
  const fs::path path = folder / "groups.json";
  std::ofstream(path) << scene.dump(2);
  return path.string();
}

// The section's light-group check boxes (one per group of the scene, by its name's id) write
// the groups of the AOV picked in the active tree; they take no click while "All light groups"
// is on, and no gadget of the collapsed section takes one.
TEST(AovDialogsAnswers, TheLightGroupBoxesOfTheSettingsSectionWriteThePickedAovsGroups) {
  const RunFolder folder("aov_list_light_groups");
  const std::string document = WriteLightGroupScene(folder.path);
  const std::string key = std::to_string(NameId("key")), fill = std::to_string(NameId("fill"));
  const std::string pickShine = std::string("{") + kSetup + R"(, "press": 1005},
      {"dialog": "New custom AOV", "set": 1001, "value": "shine"},
      {"dialog": "New custom AOV", "set": 1005, "value": "C_.*"},
      {"dialog": 1032076, "press": 1002},
      {)" + kSetup + R"json(, "tree": 1007, "row": "shine (custom)", "click": true},)json";
  testsupport::ProgramRun run;
  RunOnDriver(folder.path, pickShine + "{" + kSetup + R"(, "set": )" + fill + R"(, "value": true},
      {)" + kSetup + R"(, "set": )" + key + R"(, "value": true},
      {)" + kSetup + R"(, "set": )" + fill + R"(, "value": false},
      {)" + kSetup + R"(, "close": true})",
              run, {}, document);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(AovParameters(folder.path, "shine").value("203", "?"), "key") << Joined(run.lines);

  const struct {
    const char* steps;
    std::string failure;
  } refused[] = {
      {R"(, "set": 1025, "value": true}, {)", "the gadget " + key + " of \"Setup AOVs of driver PNG\" (4454647) is disabled"},
      {R"(, "press": 1022}, {)", "the gadget " + key + " of \"Setup AOVs of driver PNG\" (4454647) is hidden"},
  };
  for (const auto& c : refused) {
    RunOnDriver(folder.path, pickShine + "{" + kSetup + c.steps + kSetup + R"(, "set": )" + key + R"(, "value": true})",
                run, {}, document);
    EXPECT_NE(run.status, 0) << c.steps;
    EXPECT_NE(Joined(run.lines).find(c.failure), std::string::npos) << c.steps << "\n" << Joined(run.lines);
  }
}

}  // namespace

}  // namespace aov_dialogs_answers_test
