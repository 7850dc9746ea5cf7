// The plug-in's ways into the host's node editor, through the `host` program: a node material
// made for an object picked in the interactive render ("Create Ostrel material" of the picture's
// context menu, with node materials preferred) and the shader network editor's conversions to a
// node material. Each opens the node editor on the new node material, which shows its graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RenderScript.h"
#include "support/ScopedEnvironment.h"

namespace node_editor_window_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

constexpr int kNodeEditor = 465002362;

// The steps that read the node editor's material and its nodes.
json ReadNodeEditor() {
  return json::array({{{"dialog", kNodeEditor}, {"read", 1000}}, {{"dialog", kNodeEditor}, {"read", 1001}}});
}

// What the run's node editor showed: its material's name and its nodes, as read.
struct Shown {
  std::vector<std::string> opened, material, nodes;
};

Shown ShownBy(const testsupport::ProgramRun& run) {
  Shown shown;
  const std::string prefix = "host: the gadget ", window = " of \"Node Editor\" (465002362) shows \"";
  for (const std::string& line : run.lines) {
    if (line.rfind("host: the node editor opens", 0) == 0) shown.opened.push_back(line);
    for (const auto& [gadget, into] : {std::pair<const char*, std::vector<std::string>*>{"1000", &shown.material},
                                       {"1001", &shown.nodes}}) {
      const std::string start = prefix + gadget + window;
      if (line.rfind(start, 0) == 0) into->push_back(line.substr(start.size(), line.size() - start.size() - 1));
    }
  }
  return shown;
}

}  // namespace

// With node materials preferred, "Create Ostrel material" on the cube of the interactive render
// makes "Cube_material" and opens the node editor on it, showing its surface node.
TEST(NodeEditorWindow, AMaterialCreatedForAPickedObjectOpensInTheNodeEditor) {
  const testsupport::RunFolder folder("node_editor_ipr_pick");
  json steps = json::array({{{"preferences", 1036062}, {"set", 1400}, {"value", false}},
                            {{"dialog", 1032195}, {"mouse", 1005}, {"at", {160, 120}}, {"button", "right"}},
                            {{"popupMenu", "Create Ostrel material"}}});
  for (const json& read : ReadNodeEditor()) steps.push_back(read);
  std::ofstream(folder.path / "edits.json") << json({{"edits", {{{"edit", "window"}, {"steps", steps}}}}}).dump(1);
  const ScopedEnvironment tmpdir("TMPDIR", folder.path.string().c_str());
  const testsupport::ProgramRun run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-ipr", "-edits",
       (folder.path / "edits.json").string(), "-oimage", (folder.path / "ipr.png").string()},
      folder.path.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const Shown shown = ShownBy(run);
  ASSERT_EQ(shown.opened.size(), 1u) << Joined(run.lines);
  EXPECT_EQ(shown.opened[0], "host: the node editor opens on the material \"Cube_material\"");
  ASSERT_EQ(shown.material.size(), 1u) << Joined(run.lines);
  EXPECT_EQ(shown.material[0], "Cube_material");
  ASSERT_EQ(shown.nodes.size(), 1u) << Joined(run.lines);
  EXPECT_NE(shown.nodes[0].find("standard_surface"), std::string::npos) << shown.nodes[0];
}

// "Convert to Node Material" of the shader network editor replaces the edited material with a
// node material, "Copy & convert to Node Material" adds one beside it; either opens the node
// editor on the node material, which shows the converted surface, and which the saved document
// holds beside what is left of the legacy material.
TEST(NodeEditorWindow, TheShaderNetworkEditorsConversionsOpenTheNodeMaterialInTheNodeEditor) {
  const struct {
    int entry;
    const char* name;
    size_t legacyLeft;
  } cases[] = {{2022, "convert", 0}, {2023, "copy_and_convert", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::RunFolder folder(std::string("node_editor_") + c.name);
    json steps = json::array({{{"dialog", 1033989}, {"menu", c.entry}}});
    for (const json& read : ReadNodeEditor()) steps.push_back(read);
    std::ofstream(folder.path / "answers.json") << json({{"steps", steps}}).dump(1);
    const ScopedEnvironment tmpdir("TMPDIR", folder.path.string().c_str());
    const testsupport::ProgramRun run = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-load", std::string(TAMRIK_SOURCE_DIR) + "/examples/network_graph.json",
         "-command", "1033989", "-answers", (folder.path / "answers.json").string(), "-save",
         (folder.path / "saved.json").string()},
        folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const Shown shown = ShownBy(run);
    ASSERT_EQ(shown.opened.size(), 1u) << Joined(run.lines);
    EXPECT_EQ(shown.opened[0], "host: the node editor opens on the material \"Blue\"");
    ASSERT_EQ(shown.nodes.size(), 1u) << Joined(run.lines);
    EXPECT_NE(shown.nodes[0].find("standard_surface"), std::string::npos) << "the node material's graph\n" << shown.nodes[0];
    std::ifstream in(folder.path / "saved.json");
    const json saved = json::parse(in);
    size_t legacy = 0, node = 0;
    for (const json& material : saved["materials"]) {
      legacy += material.value("type", 0) == 1033991 ? 1 : 0;
      node += material.contains("nodeGraphs") ? 1 : 0;
    }
    EXPECT_EQ(legacy, c.legacyLeft) << saved["materials"].dump(1);
    EXPECT_EQ(node, 1u) << saved["materials"].dump(1);
  }
}

}  // namespace node_editor_window_test
