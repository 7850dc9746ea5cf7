// The `host` program exports a document with an operator graph: the scene file carries one
// renderer operator per graph node, named under the operators object, with its selection and
// statements, the inputs in port order, the transform target's matrix, and the options
// linking the graph's root operator; and that file imports back as an operator graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "c4d.h"
#include "ox/ox.h"
#include "support/RenderScript.h"

namespace operator_graph_export_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

std::string Str(const OtNode* node, const char* name) {
  const char* text = OxNodeGetStr(node, OtString(name)).c_str();
  return text ? text : "";
}

TEST(OperatorGraphExport, TheGraphsOperatorsReachTheSceneFile) {
  const fs::path folder = testsupport::TempPath("operator_graph_export");
  fs::remove_all(folder);
  const fs::path scene = folder / "operators.osc";
  const std::string example = std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                         "scene=" + example + ";filename=" + scene.string() +
                                             ";startFrame=5;endFrame=5;mask=65471;asciiOsc"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(scene)) << Joined(run.lines);

  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr));
  const OtNode* assign = OxNodeLookUpByName(universe, OtString("/Operators|Assign"));
  const OtNode* move = OxNodeLookUpByName(universe, OtString("/Operators|Move"));
  const OtNode* merge = OxNodeLookUpByName(universe, OtString("/Operators|Merge"));
  ASSERT_TRUE(assign && move && merge);
  EXPECT_TRUE(OxNodeIs(assign, OtString("set_parameter")));
  EXPECT_TRUE(OxNodeIs(move, OtString("set_transform")));
  EXPECT_EQ(Str(assign, "selection"), "/Cube or /Sun");

  const OtArray* statements = OxNodeGetArray(assign, OtString("assignment"));
  ASSERT_NE(statements, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(statements), 3u);
  EXPECT_EQ(std::string(OxArrayGetStr(statements, 0).c_str()), "exposure = 1.5");
  EXPECT_EQ(std::string(OxArrayGetStr(statements, 1).c_str()), "subdiv_type = 'catclark'");
  EXPECT_EQ(std::string(OxArrayGetStr(statements, 2).c_str()), "subdiv_iterations = 2");

  // Inputs in port order, whatever order the connections were made in.
  const OtArray* inputs = OxOpGetInputs(merge);
  ASSERT_NE(inputs, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(inputs), 2u);
  EXPECT_EQ(OxArrayGetPtr(inputs, 0), assign);
  EXPECT_EQ(OxArrayGetPtr(inputs, 1), move);

  // The target's matrix over the three motion keys around frame 5, where its x track rises
  // from 0 (frame 0) to 100 (frame 10): its offset in renderer units, z mirrored.
  const OtArray* matrix = OxNodeGetArray(move, OtString("matrix"));
  ASSERT_NE(matrix, nullptr);
  ASSERT_EQ(OxArrayGetNumKeys(matrix), 3);
  // The document measures in centimetres, the renderer in metres.
  for (uint32_t key = 0; key < 3; ++key) EXPECT_FLOAT_EQ(OxArrayGetMtx(matrix, key)[3][1], 0.5f) << key;
  EXPECT_GT(OxArrayGetMtx(matrix, 0)[3][0], 0.0f);
  EXPECT_LT(OxArrayGetMtx(matrix, 0)[3][0], OxArrayGetMtx(matrix, 1)[3][0]);
  EXPECT_LT(OxArrayGetMtx(matrix, 1)[3][0], OxArrayGetMtx(matrix, 2)[3][0]);
  EXPECT_LT(OxArrayGetMtx(matrix, 2)[3][0], 1.0f);

  EXPECT_EQ(OxNodeGetPtr(OxUniverseGetOptions(universe), OtString("operator")), merge);
  OxUniverseDestroy(universe);
  OxEnd();
  fs::remove_all(folder);
}

// The scene file of the whole document (options, camera and all) imports into an empty
// operators object: the import reads the options and operators only and drops the options'
// references to the camera and the rest it leaves out, where it used to refuse the file (the
// command failed and the host ended with 1).
TEST(OperatorGraphExport, ASceneExportImportsBackAsAnOperatorGraph) {
  const fs::path folder = testsupport::TempPath("operator_graph_import");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path scene = folder / "scene.osc";
  const std::string example = std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json";
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                   "scene=" + example + ";filename=" + scene.string() + ";startFrame=5;endFrame=5;asciiOsc"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  // The same document with an empty operators object, asked to import the file into it.
  std::ifstream in(example);
  nlohmann::json document = nlohmann::json::parse(in);
  for (auto& object : document["objects"])
    if (object["name"] == "Operators") object.erase("graph");
  document["settings"]["2"]["1041537"] = {
      {"container", {{"0", {{"file", scene.string()}}}, {"1", {{"link", "Operators"}}}}}};
  const fs::path importing = folder / "importing.json";
  std::ofstream(importing) << document.dump(2);
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-command", "1041537", "-render", importing.string(),
                              "-oimage", (folder / "picture.png").string()});
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(fs::exists(folder / "picture.png")) << Joined(run.lines);
  fs::remove_all(folder);
}

// The operator network editor through `host`: its command opens the window, its File > New
// makes an operators object in the active document, the editor follows the new selection to
// it, and File > Export... writes its graph to the chosen file.
TEST(OperatorGraphExport, TheEditorsFileMenuMakesAnOperatorsObjectAndExportsItsGraph) {
  const fs::path folder = testsupport::TempPath("operator_editor_new");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path exported = folder / "graph.osc";
  std::ofstream(folder / "answers.json") << R"({"steps": [
      {"dialog": "Ostrel Operator Network Editor", "menu": 3001},
      {"dialog": "Ostrel Operator Network Editor", "menu": 3003},
      {"fileRequest": ")" + exported.string() + R"("},
      {"dialog": "Export operator network", "close": true}]})";
  const fs::path saved = folder / "after.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json",
                                         "-command", "1040797", "-answers", (folder / "answers.json").string(), "-save",
                                         saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const nlohmann::json document = nlohmann::json::parse(in);
  int made = 0;
  for (const auto& object : document["objects"])
    if (object.value("name", "") == "Ostrel Operators" && object["type"] == 1040497) ++made;
  EXPECT_EQ(made, 1) << document["objects"].dump();
  EXPECT_TRUE(fs::exists(exported)) << Joined(run.lines);
  fs::remove_all(folder);
}

// File > Import... of the editor fills the empty graph it shows from a scene file's operators:
// the operators object takes the file's name and the graph its nodes and connections.
TEST(OperatorGraphExport, TheEditorsFileImportFillsTheShownEmptyGraph) {
  const fs::path folder = testsupport::TempPath("operator_editor_import");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path scene = folder / "ops.osc";
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                   "scene=" + std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json;filename=" +
                                       scene.string() + ";startFrame=5;endFrame=5"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ofstream(folder / "answers.json") << R"({"steps": [
      {"dialog": "Ostrel Operator Network Editor", "menu": 3001},
      {"dialog": "Ostrel Operator Network Editor", "menu": 3002},
      {"fileRequest": ")" + scene.string() + R"("}]})";
  const fs::path saved = folder / "after.json";
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json",
                              "-command", "1040797", "-answers", (folder / "answers.json").string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const nlohmann::json document = nlohmann::json::parse(in);
  std::vector<std::string> names, operators;
  size_t connections = 0;
  for (const auto& object : document["objects"]) {
    if (object["type"] != 1040497) continue;
    operators.push_back(object.value("name", ""));
    for (const auto& node : object["graph"]["nodes"]) names.push_back(node.value("name", ""));
    connections = object["graph"]["connections"].size();
  }
  EXPECT_EQ(operators, std::vector<std::string>{"ops"});
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Assign", "Merge", "Move"}));
  EXPECT_EQ(connections, 2u);
  fs::remove_all(folder);
}

// A document stored by an older version (data level 1000136) with an operators object: as it
// opens, its graph nodes upgrade from that level on, and the saved document holds the new
// values: the include node's target choice names its target, the transform node's legacy
// "no target" mode clears its target and marks it set up; the look choice of the MaterialX
// node, an upgrade of an earlier level, is not made.
TEST(OperatorGraphExport, AnOlderDocumentsGraphNodesUpgradeAsItOpens) {
  const fs::path folder = testsupport::TempPath("operator_graph_upgrade");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json");
  nlohmann::json document = nlohmann::json::parse(in);
  constexpr int kIncludeGraph = 357208218, kSetTransform = 2078949140, kMaterialx = 447674228;
  const std::string kKind = "200", kTarget = "269189807", kTargetChoice = "1397250358", kLegacyTargetMode = "733835217",
                    kTargetObject = "1731757431", kTargetInitialised = "735701228", kLook = "750401777",
                    kLookChoice = "48998186";
  document["level"] = 1000136;
  for (auto& object : document["objects"])
    if (object["name"] == "Operators")
      object["graph"] = {
          {"nodes",
           {{{"type", 1040805}, {"name", "Include"}, {"parameters", {{kKind, kIncludeGraph}, {kTarget, "b"}}}},
            {{"type", 1040805},
             {"name", "Move"},
             {"parameters", {{kKind, kSetTransform}, {kLegacyTargetMode, 0}, {kTargetObject, {{"link", "Target"}}}}}},
            {{"type", 1040805}, {"name", "Look"}, {"parameters", {{kKind, kMaterialx}, {kLook, "x"}}}}}},
          {"connections", nlohmann::json::array()}};
  const fs::path old = folder / "old.json", saved = folder / "saved.json";
  std::ofstream(old) << document.dump(2);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", old.string(), "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream savedIn(saved);
  const nlohmann::json after = nlohmann::json::parse(savedIn, nullptr, false);
  ASSERT_FALSE(after.is_discarded()) << Joined(run.lines);
  std::map<std::string, nlohmann::json> nodes;
  for (const auto& object : after["objects"])
    if (object["name"] == "Operators")
      for (const auto& node : object["graph"]["nodes"]) nodes[node["name"].get<std::string>()] = node["parameters"];
  ASSERT_EQ(nodes.size(), 3u) << after.dump(1);
  constexpr int kDjb2OfB = 177671, kDjb2OfX = 177693;
  EXPECT_EQ(nodes["Include"].value(kTargetChoice, 0), kDjb2OfB) << nodes["Include"].dump();
  const nlohmann::json initialised = nodes["Move"].value(kTargetInitialised, nlohmann::json());
  EXPECT_TRUE(initialised == true || initialised == 1) << nodes["Move"].dump();
  EXPECT_FALSE(nodes["Move"].contains(kTargetObject) && nodes["Move"][kTargetObject].contains("link"))
      << nodes["Move"].dump();
  EXPECT_NE(nodes["Look"].value(kLookChoice, 0), kDjb2OfX) << nodes["Look"].dump();
  fs::remove_all(folder);
}

}  // namespace

}  // namespace operator_graph_export_test
