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

// Merge also feeds Assign, so the graph's connections run in a circle: the export ends and
// writes both operators' inputs as the graph holds them, and the render ends with the core's
// line that it cut the loop, its picture saved.
TEST(OperatorGraphExport, AGraphWhoseConnectionsRunInACircleExportsAndRenders) {
  const fs::path folder = testsupport::TempPath("operator_graph_circle");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json");
  nlohmann::json document = nlohmann::json::parse(in);
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == "Operators")
      object["graph"]["connections"].push_back({{"from", "Merge"}, {"to", "Assign"}, {"input", 10000}});
  const fs::path circle = folder / "circle.json";
  std::ofstream(circle) << document.dump(1);

  const fs::path scene = folder / "circle.osc";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                         "scene=" + circle.string() + ";filename=" + scene.string() +
                                             ";startFrame=0;endFrame=0;mask=65471;asciiOsc"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr)) << Joined(run.lines);
  const OtNode* assign = OxNodeLookUpByName(universe, OtString("/Operators|Assign"));
  const OtNode* merge = OxNodeLookUpByName(universe, OtString("/Operators|Merge"));
  ASSERT_TRUE(assign && merge);
  const OtArray* assignInputs = OxOpGetInputs(assign);
  ASSERT_TRUE(assignInputs && OxArrayGetNumElements(assignInputs) == 1u);
  EXPECT_EQ(OxArrayGetPtr(assignInputs, 0), merge);
  const OtArray* mergeInputs = OxOpGetInputs(merge);
  ASSERT_TRUE(mergeInputs && OxArrayGetNumElements(mergeInputs) == 2u);
  EXPECT_EQ(OxArrayGetPtr(mergeInputs, 0), assign);
  OxUniverseDestroy(universe);
  OxEnd();

  const fs::path image = folder / "circle.png";
  const auto render = testsupport::RenderScript(circle.string(), image);
  EXPECT_TRUE(std::any_of(render.lines.begin(), render.lines.end(), [](const std::string& line) {
    return line.find("merge '/Operators|Merge': is its own input; the loop is cut here") != std::string::npos;
  })) << Joined(render.lines);
  EXPECT_TRUE(fs::exists(image)) << Joined(render.lines);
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

// File > Export... of the editor showing the example's graph writes a file of that graph
// alone, which the renderer core reads: the options (reset, the file's target operator the
// one fed to the root), the operators and their shaders, for frame 0 without motion keys or scene metadata,
// each operator with its editor settings. File > Import... of that file while the editor
// shows the filled graph makes a new operators object at the top of the document, named after
// the file, whose graph is the exported one again: its nodes where they stood, their settings,
// the inputs on their ports and the root fed by the same node.
TEST(OperatorGraphExport, TheEditorsExportedGraphImportsBackAsANewOperatorsObject) {
  const testsupport::RunFolder folder("operator_editor_round_trip");
  const fs::path exported = folder.path / "graph.osc";
  std::ofstream(folder.path / "answers.json") << R"({"steps": [
      {"select": "Operators"},
      {"dialog": "Ostrel Operator Network Editor", "menu": 3003},
      {"fileRequest": ")" + exported.string() + R"("},
      {"dialog": "Export operator network", "close": true},
      {"dialog": "Ostrel Operator Network Editor", "menu": 3002},
      {"fileRequest": ")" + exported.string() + R"("}]})";
  const fs::path saved = folder.path / "after.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                                         std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json", "-command",
                                         "1040797", "-answers", (folder.path / "answers.json").string(), "-save",
                                         saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(exported)) << Joined(run.lines);

  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, exported.string().c_str(), nullptr));
  std::vector<std::string> others;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_ALL);
  while (!OxNodeIteratorFinished(it))
    if (const OtNode* node = OxNodeIteratorGetNext(it)) {
      const int type = OxNodeEntryGetType(OxNodeGetNodeEntry(node));
      if (type != OX_NODE_OPTIONS && type != OX_NODE_SHADER && type != OX_NODE_OPERATOR)
        others.push_back(OxNodeGetName(node).c_str() ? OxNodeGetName(node).c_str() : "");
    }
  OxNodeIteratorDestroy(it);
  EXPECT_EQ(others, std::vector<std::string>{}) << "no camera, light, shape or driver";
  const OtNode* options = OxUniverseGetOptions(universe);
  const OtNode* merge = OxNodeLookUpByName(universe, OtString("/Operators|Merge"));
  const OtNode* move = OxNodeLookUpByName(universe, OtString("/Operators|Move"));
  ASSERT_TRUE(merge && move) << Joined(run.lines);
  EXPECT_EQ(OxOpGetTarget(universe), merge);
  EXPECT_EQ(OxNodeGetPtr(options, OtString("camera")), nullptr) << "the options are reset";
  EXPECT_EQ(OxNodeGetPtr(options, OtString("operator")), nullptr);
  EXPECT_NE(OxNodeLookUpUserParameter(merge, OtString("c4d_node_coords")), nullptr) << "the editor settings";
  // The example renders with motion blur; frame 0 alone is written, where the target stands at x 0.
  const OtArray* matrix = OxNodeGetArray(move, OtString("matrix"));
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(OxArrayGetNumKeys(matrix), 1);
  EXPECT_NEAR(OxArrayGetMtx(matrix, 0)[3][0], 0.0f, 1e-6f);
  OxUniverseDestroy(universe);
  OtMetadataStore* metadata = OxMetadataStore();
  OtString scene;
  OxMetadataStoreLoadFromOSC(metadata, exported.string().c_str());
  EXPECT_FALSE(OxMetadataStoreGetStr(metadata, OtString("scene"), &scene)) << "no scene metadata";
  OxMetadataStoreDestroy(metadata);
  OxEnd();

  std::ifstream in(saved);
  const nlohmann::json document = nlohmann::json::parse(in);
  ASSERT_FALSE(document["objects"].empty());
  const nlohmann::json& made = document["objects"][0];
  EXPECT_EQ(made.value("name", ""), "graph");
  EXPECT_EQ(made["type"], 1040497);
  std::map<std::string, nlohmann::json> nodes;
  for (const auto& node : made["graph"]["nodes"]) nodes[node.value("name", "")] = node;
  ASSERT_EQ(nodes.size(), 3u) << made.dump(1);
  const struct {
    const char* name;
    int kind;
    double x, y;
  } expected[] = {{"Assign", 6109487, 100, 100}, {"Move", 2078949140, 100, 200}, {"Merge", 267174901, 300, 150}};
  for (const auto& node : expected) {
    const nlohmann::json& read = nodes[node.name];
    // A kind a new node has (Merge's) is left out of the saved file: the saved document's scene
    // below shows every node's kind.
    const nlohmann::json parameters = read.value("parameters", nlohmann::json::object());
    if (parameters.contains("200")) { EXPECT_EQ(parameters["200"], node.kind) << node.name; }
    ASSERT_TRUE(read.contains("position")) << read.dump();
    EXPECT_DOUBLE_EQ(read["position"][0].get<double>(), node.x) << node.name;
    EXPECT_DOUBLE_EQ(read["position"][1].get<double>(), node.y) << node.name;
  }
  EXPECT_EQ(nodes["Assign"]["parameters"].value("205", ""), "/Cube or /Sun");
  EXPECT_EQ(nodes["Assign"]["parameters"].value("10008", 0.0), 1.5) << "the assignment's value";
  std::vector<std::string> connections;
  for (const auto& c : made["graph"]["connections"])
    connections.push_back(c.value("from", "") + ">" + (c["to"].is_null() ? "root" : c["to"].get<std::string>()) + ":" +
                          std::to_string(c.value("input", 0)));
  std::sort(connections.begin(), connections.end());
  EXPECT_EQ(connections, (std::vector<std::string>{"Assign>Merge:10000", "Merge>root:537911716", "Move>Merge:10001"}));

  // Loaded back, the saved document's new operators object exports operators of the kinds imported.
  const fs::path savedScene = folder.path / "saved.osc";
  std::ofstream(folder.path / "export_again.json") << R"({"steps": [
      {"select": "graph"},
      {"dialog": "Ostrel Operator Network Editor", "menu": 3003},
      {"fileRequest": ")" + savedScene.string() + R"("},
      {"dialog": "Export operator network", "close": true}]})";
  const auto exportedAgain = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", saved.string(), "-command",
                                                   "1040797", "-answers", (folder.path / "export_again.json").string()});
  ASSERT_EQ(exportedAgain.status, 0) << Joined(exportedAgain.lines);
  OxBegin();
  OtUniverse* reloaded = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(reloaded, savedScene.string().c_str(), nullptr));
  for (const auto& [name, entry] : {std::pair{"Assign", "set_parameter"}, std::pair{"Move", "set_transform"}, std::pair{"Merge", "merge"}}) {
    const OtNode* op = OxNodeLookUpByName(reloaded, OtString(("/graph|" + std::string(name)).c_str()));
    ASSERT_NE(op, nullptr) << name;
    EXPECT_TRUE(OxNodeIs(op, OtString(entry))) << name;
  }
  OxUniverseDestroy(reloaded);
  OxEnd();
  int operatorsObjects = 0;
  for (const auto& object : document["objects"]) operatorsObjects += object["type"] == 1040497 ? 1 : 0;
  EXPECT_EQ(operatorsObjects, 2) << "the shown graph stays as it was";
}

// The import command run with a request whose target is no operators object (the cube): it
// says so once, makes a new operators object named after the file with the file's operators,
// leaves the cube as it is and stores its result, 0, in the request.
TEST(OperatorGraphExport, TheImportCommandMakesANewGraphWhenItsTargetIsNoOperatorsObject) {
  const testsupport::RunFolder folder("operator_import_wrong_target");
  const fs::path scene = folder.path / "wrong_target.osc";
  const std::string example = std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json";
  auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                   "scene=" + example + ";filename=" + scene.string() + ";startFrame=0;endFrame=0"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(example);
  nlohmann::json document = nlohmann::json::parse(in);
  document["settings"]["2"]["1041537"] = {
      {"container", {{"0", {{"file", scene.string()}}}, {"1", {{"link", "Cube"}}}}}};
  const fs::path importing = folder.path / "importing.json", saved = folder.path / "after.json";
  std::ofstream(importing) << document.dump(2);
  run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", importing.string(), "-command", "1041537", "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::string text = Joined(run.lines);
  const std::string warning = "The specified object is not an operator graph: Cube. A new graph is created.";
  const size_t said = text.find(warning);
  EXPECT_NE(said, std::string::npos) << text;
  EXPECT_EQ(text.find(warning, said + 1), std::string::npos) << "once\n" << text;
  std::ifstream savedIn(saved);
  const nlohmann::json after = nlohmann::json::parse(savedIn);
  std::vector<std::string> operators;
  for (const auto& object : after["objects"]) {
    if (object["name"] == "Cube") {
      EXPECT_FALSE(object.contains("graph")) << object.dump();
    }
    if (object["type"] == 1040497)
      operators.push_back(object.value("name", "") + " " + std::to_string(object["graph"]["nodes"].size()));
  }
  EXPECT_EQ(operators, (std::vector<std::string>{"wrong_target 3", "Operators 3"}));
  const nlohmann::json request = after["settings"]["2"].value("1041537", nlohmann::json());
  EXPECT_EQ(request["container"].value("1000", -1), 0) << request.dump();
}

// The editor's File menu where the file fails: an export into a folder that cannot be made
// says so and then that the export failed, without the success notice; an import of a file
// that is no scene says it failed and adds no operators object (an empty one named after the
// file would pass for a graph without operators).
TEST(OperatorGraphExport, TheEditorsFileMenuSaysWhenAFileFailsAndChangesNothing) {
  const testsupport::RunFolder folder("operator_editor_failures");
  std::ofstream(folder.path / "blocker") << "a file where the folder should be";
  std::ofstream(folder.path / "bad.osc") << "not a scene";
  const fs::path unwritable = folder.path / "blocker" / "graph.osc";
  std::ofstream(folder.path / "answers.json") << R"({"steps": [
      {"select": "Operators"},
      {"dialog": "Ostrel Operator Network Editor", "menu": 3003},
      {"fileRequest": ")" + unwritable.string() + R"("},
      {"messageBox": "ok"},
      {"messageBox": "ok"},
      {"dialog": "Ostrel Operator Network Editor", "menu": 3002},
      {"fileRequest": ")" + (folder.path / "bad.osc").string() + R"("},
      {"messageBox": "ok"}]})";
  const fs::path saved = folder.path / "after.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load",
                                         std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json", "-command",
                                         "1040797", "-answers", (folder.path / "answers.json").string(), "-save",
                                         saved.string()});
  const std::string text = Joined(run.lines);
  EXPECT_EQ(run.status, 1) << "the errors are reported\n" << text;
  const size_t writing = text.find("host: message box: Writing to " + unwritable.string() + " failed");
  const size_t exportFailed = text.find("host: message box: [ERROR] Export failed!");
  const size_t importFailed = text.find("host: message box: [ERROR] Import failed!");
  EXPECT_NE(writing, std::string::npos) << text;
  EXPECT_NE(exportFailed, std::string::npos) << text;
  EXPECT_LT(writing, exportFailed) << text;
  EXPECT_NE(importFailed, std::string::npos) << text;
  EXPECT_EQ(text.find("Export finished successfully"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(unwritable));

  std::ifstream in(saved);
  const nlohmann::json document = nlohmann::json::parse(in);
  std::vector<std::string> operators;
  for (const auto& object : document["objects"])
    if (object["type"] == 1040497)
      operators.push_back(object.value("name", "") + " " + std::to_string(object["graph"]["nodes"].size()));
  EXPECT_EQ(operators, std::vector<std::string>{"Operators 3"});
}

}  // namespace

}  // namespace operator_graph_export_test
