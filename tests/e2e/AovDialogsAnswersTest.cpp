// The AOV set-up window of a driver and the two modal dialogs its AOV list opens, worked
// through the `host` program from the driver's "Setup AOVs" button: a custom AOV and a new
// driver show in the saved document, and so do AOVs dragged between the list's trees, the
// settings section's switches and an AOV preset saved in one run and loaded in the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
std::vector<std::string> RunOnDriver(const fs::path& folder, const std::string& steps, testsupport::ProgramRun& run,
                                     const std::vector<std::string>& environment = {}) {
  std::ofstream(folder / "answers.json") << R"({"steps": [{"element": "PNG", "press": 104}, )" << steps << "]}";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", std::string(TAMRIK_SOURCE_DIR) + "/examples/sphere_aov.json",
                              "-answers", (folder / "answers.json").string(), "-save", (folder / "after.json").string()},
                             folder.string(), environment);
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

TEST(AovDialogsAnswers, TheAovListOfTheSetupWindowAddsACustomAovAndADriver) {
  const RunFolder folder("aov_dialogs");
  testsupport::ProgramRun run;
  const std::vector<std::string> objects = RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "press": 1005},
      {"dialog": "New custom AOV", "read": 1004},
      {"dialog": "New custom AOV", "set": 1001, "value": "shine"},
      {"dialog": 1032076, "press": 1002},
      {)" + kSetup + R"(, "press": 1006},
      {"dialog": "Add driver", "set": 1001, "value": "Depth"},
      {"dialog": "Add driver", "set": 1002, "value": "driver_exr"},
      {"dialog": 1032558, "press": 1003},
      {)" + kSetup + R"(, "close": true})",
                                                       run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(Joined(run.lines).find("the gadget 1004 of \"New custom AOV\" (1032076) shows \"RGBA\"") != std::string::npos)
      << Joined(run.lines);
  // The new driver comes first with its beauty AOV; the custom AOV joins the PNG driver's.
  const std::vector<std::string> expected{"1030141 Depth", "  1030369 beauty", "5103 Camera", "5102 Sun", "5160 Sphere",
                                          "1030141 PNG",   "  1030369 N",      "  1030369 shine"};
  EXPECT_EQ(objects, expected) << Joined(objects);
}

TEST(AovDialogsAnswers, CancelledDialogsAddNothing) {
  const RunFolder folder("aov_dialogs_cancel");
  testsupport::ProgramRun run;
  const std::vector<std::string> objects = RunOnDriver(folder.path, std::string("{") + kSetup + R"(, "press": 1005},
      {"dialog": "New custom AOV", "set": 1001, "value": "shine"},
      {"dialog": 1032076, "press": 1003},
      {)" + kSetup + R"(, "press": 1006},
      {"dialog": 1032558, "press": 1004})",
                                                       run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<std::string> expected{"5103 Camera", "5102 Sun", "5160 Sphere", "1030141 PNG", "  1030369 N"};
  EXPECT_EQ(objects, expected) << Joined(objects);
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

}  // namespace

}  // namespace aov_dialogs_answers_test
