// The shader network editor's material presets worked through `host` answers files: "Save
// preset..." and "Save preset from selection..." name a preset in the preset dialog, "Load
// preset..." puts a clicked preset's nodes into the shown network, "Delete preset..." removes
// the clicked one; presets are kept in the user's library, so a later run finds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "c4d.h"
#include "support/RenderScript.h"

namespace network_presets_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

constexpr int kRendererShaderNode = 1033990;
constexpr int kImageEntry = 262700200, kColorCorrectEntry = 1211336267, kSurfaceEntry = 314733630;
constexpr int kBaseColor = 1044225467, kRootSurfacePort = 537905099;

// A network material: Tex feeds the surface, Correct stands apart (at 100, 300).
std::string NetworkDocument() {
  json nodes = json::array();
  for (const auto& [name, entry, x, y] : {std::tuple{"Surface", kSurfaceEntry, 400, 100}, std::tuple{"Tex", kImageEntry, 100, 100},
                                          std::tuple{"Correct", kColorCorrectEntry, 100, 300}})
    nodes.push_back({{"type", kRendererShaderNode}, {"name", name}, {"position", {x, y, 0}}, {"parameters", {{"200", entry}}}});
  const json connections = {{{"from", "Surface"}, {"to", nullptr}, {"input", kRootSurfacePort}},
                            {{"from", "Tex"}, {"output", 0}, {"to", "Surface"}, {"input", kBaseColor}}};
  return json{{"name", "network"},
              {"fps", 30},
              {"frame", 0},
              {"objects", json::array()},
              {"materials",
               {{{"type", 1033991}, {"name", "Net"}, {"active", true}, {"graph", {{"nodes", nodes}, {"connections", connections}}}}}}}
      .dump(1);
}

// `host -load DOC -command 1033989 -answers STEPS -save after.json` in the folder, which is
// also the run's TMPDIR (its preferences and so its preset library); the saved network's node
// names (empty when nothing was saved).
std::set<std::string> RunEditor(const fs::path& folder, const std::string& steps, testsupport::ProgramRun& run) {
  const fs::path document = folder / "network.json", answers = folder / "answers.json", saved = folder / "after.json";
  std::ofstream(document) << NetworkDocument();
  std::ofstream(answers) << "{\"steps\": [" << steps << "]}";
  fs::remove(saved);
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-command", "1033989", "-answers",
                              answers.string(), "-save", saved.string()},
                             folder.string(), {"TMPDIR=" + folder.string()});
  std::set<std::string> names;
  std::ifstream in(saved);
  const json after = in ? json::parse(in, nullptr, false) : json();
  if (after.is_object())
    for (const json& node : after["materials"][0]["graph"]["nodes"]) names.insert(node.value("name", ""));
  return names;
}

const std::string kSaveWhole = R"({"dialog": 1033989, "menu": "Save preset..."},
    {"dialog": 1052733, "set": 204, "value": "Whole"}, {"dialog": 1052733, "press": 205})";
const std::string kSaveSelection = R"({"dialog": 1033989, "mouse": 1002, "at": [110, 310]},
    {"dialog": 1033989, "menu": "Save preset from selection..."},
    {"dialog": 1052733, "set": 204, "value": "Lone"}, {"dialog": 1052733, "press": 205})";
// The first preset of the load dialog's first page (all presets), clicked.
const std::string kLoadFirst = R"({"dialog": 1033989, "menu": "Load preset..."}, {"dialog": 1052733, "mouse": 203, "at": [50, 50]})";
// The second preset of that page, in the grid's second cell (each cell 84 pixels wide).
const std::string kLoadSecond = R"({"dialog": 1033989, "menu": "Load preset..."}, {"dialog": 1052733, "mouse": 203, "at": [130, 50]})";
// The same cell clicked where the user sees it on the screen: the 800 x 700 dialog shows
// where the host places it, centred on the 1920 x 1080 screen, from (560, 190).
const std::string kLoadSecondOnScreen =
    R"({"dialog": 1033989, "menu": "Load preset..."}, {"dialog": 1052733, "mouse": 203, "screen": [690, 240]})";

}  // namespace

// A preset saved from the whole network brings all three nodes again when loaded (named apart
// from those the network has); one saved from the selected node brings that node alone.
TEST(NetworkPresetsAnswers, ASavedPresetLoadsItsNodesIntoTheShownNetwork) {
  struct Case {
    std::string save, load;
    std::set<std::string> names;
  };
  const std::set<std::string> whole = {"Surface", "Tex", "Correct", "Surface 2", "Tex 2", "Correct 2"};
  const std::set<std::string> lone = {"Surface", "Tex", "Correct", "Correct 2"};
  const Case cases[] = {
      {kSaveWhole, kLoadFirst, whole},
      {kSaveSelection, kLoadFirst, lone},
      // The presets are shown by name, "Lone" before "Whole": the click takes the one under it.
      {kSaveSelection + ", " + kSaveWhole, kLoadFirst, lone},
      {kSaveSelection + ", " + kSaveWhole, kLoadSecond, whole},
      {kSaveSelection + ", " + kSaveWhole, kLoadSecondOnScreen, whole},
  };
  for (const Case& c : cases) {
    const RunFolder folder("network_presets_load");
    testsupport::ProgramRun run;
    const std::set<std::string> names = RunEditor(folder.path, c.save + ", " + c.load, run);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_EQ(names, c.names) << c.save << "\n" << c.load << "\n" << Joined(run.lines);
  }
}

// The preset stays in the user's library: a later run loads it, and once "Delete preset..."
// removed it, the load dialog has nothing to click and closes with nothing loaded.
TEST(NetworkPresetsAnswers, APresetOutlivesTheRunUntilItIsDeleted) {
  const RunFolder folder("network_presets_delete");
  testsupport::ProgramRun run;
  RunEditor(folder.path, kSaveSelection, run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(RunEditor(folder.path, kLoadFirst, run), (std::set<std::string>{"Surface", "Tex", "Correct", "Correct 2"}))
      << Joined(run.lines);
  const std::string deleteFirst =
      R"({"dialog": 1033989, "menu": "Delete preset..."}, {"dialog": 1052733, "mouse": 202, "at": [50, 50]})";
  EXPECT_EQ(RunEditor(folder.path, deleteFirst + ", " + kLoadFirst + R"(, {"dialog": 1052733, "press": 300})", run),
            (std::set<std::string>{"Surface", "Tex", "Correct"}))
      << Joined(run.lines);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
}

// The editor's node list offers the user's material presets under "Presets (user)" once one is
// saved; before, with no preset in the library, it has no preset category at all. (A search
// rebuilds the list; "e" is in every name the test looks for.)
TEST(NetworkPresetsAnswers, TheNodeListOffersTheUsersPresetsOnceOneIsSaved) {
  const RunFolder folder("network_presets_node_list");
  testsupport::ProgramRun run;
  const std::string search = R"({"dialog": 1033989, "set": 1100, "value": "e"}, {"dialog": 1033989, "read": 1102})";
  RunEditor(folder.path, search + ", " + kSaveWhole + R"(, {"dialog": 1033989, "set": 1100, "value": "Whole"},
      {"dialog": 1033989, "read": 1102})",
            run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::string tree = "host: the gadget 1102 of \"Ostrel Shader Network Editor\" (1033989) shows \"";
  std::vector<std::string> shown;
  for (const std::string& line : run.lines)
    if (line.rfind(tree, 0) == 0) shown.push_back(line.substr(tree.size()));
  ASSERT_EQ(shown.size(), 2u) << Joined(run.lines);
  EXPECT_EQ(shown[0].find("Presets ("), std::string::npos) << "no preset, no preset category\n" << shown[0];
  EXPECT_NE(shown[1].find("Presets (user)\\n  Whole"), std::string::npos) << shown[1];
  EXPECT_EQ(shown[1].find("Presets (built-in)"), std::string::npos) << shown[1];
}

// The presets the installation ships (its "Ostrel" database, here one made by a first run's
// save and moved from the user's library into the host's installation) are listed under
// "Presets (built-in)", and Enter on one puts its nodes into the shown network.
TEST(NetworkPresetsAnswers, TheNodeListOffersTheInstallationsPresets) {
  const RunFolder folder("network_presets_built_in");
  testsupport::ProgramRun run;
  RunEditor(folder.path, kSaveWhole, run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  fs::path library;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path))
    if (entry.path().filename().string().rfind("material_", 0) == 0) library = entry.path().parent_path();
  ASSERT_FALSE(library.empty()) << "the saved preset is in the user library";
  const fs::path shipped = folder.path / "tamrik-host/app/assets/Ostrel";
  fs::create_directories(shipped.parent_path());
  fs::rename(library, shipped);

  const std::set<std::string> names = RunEditor(folder.path, R"({"dialog": 1033989, "set": 1100, "value": "Whole"},
      {"dialog": 1033989, "read": 1102},
      {"dialog": 1033989, "tree": 1102, "row": "Whole", "click": true},
      {"dialog": 1033989, "key": "Enter", "in": 1102})",
                                                run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_NE(Joined(run.lines).find("(1033989) shows \"Presets (built-in)\\n  Whole\""), std::string::npos) << Joined(run.lines);
  EXPECT_EQ(Joined(run.lines).find("Presets (user)"), std::string::npos) << Joined(run.lines);
  const std::set<std::string> expected{"Surface", "Tex", "Correct", "Surface 2", "Tex 2", "Correct 2"};
  EXPECT_EQ(names, expected);
}

}  // namespace network_presets_answers_test
