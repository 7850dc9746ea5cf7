// A user's mouse, keys and drops in the windows' user areas, played through `host` answers
// files: the node-graph editors' graph area (an entry of the node list dropped onto it, a
// node dragged or dropped onto another, a wire drawn from port to port, the node search opened
// with its shortcut and worked with its arrow keys, a two-key shortcut, a click after which the
// editor lays out the network its owner asked it to), the shader network editor's material
// preview dragged onto the attributes and its histogram read out and marked, and the
// interactive-render window's picture (the pixel
// under the pointer read out in the sidebar) and text fields.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/ids/HashName.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace user_area_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

constexpr const char* kOperatorEditor = "1040797";
constexpr const char* kShaderNetworkEditor = "1033989";
constexpr int kOperatorNode = 1040805;
constexpr const char* kOperatorKind = "200";
constexpr int kMergeKind = 267174901;
constexpr int kDisableKind = 314893497;

// examples/operator_graph.json with its operators object selected, which the operator editor
// then shows: Assign (100, 100) and Move (100, 200) feed Merge (300, 150), which feeds the root.
std::string OperatorsDocument(const TempFolderTree& folder) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/operator_graph.json");
  json document = json::parse(in);
  for (json& object : document["objects"])
    if (object["name"] == "Operators") object["active"] = true;
  const std::string path = folder.Path("operators.json");
  std::ofstream(path) << document.dump(1);
  return path;
}

// `host -load DOC -command EDITOR -answers STEPS -save after.json` in the folder; the saved
// document (null when the run saved none).
json RunEditor(TempFolderTree& folder, const std::string& document, const char* editor, const std::string& steps,
               testsupport::ProgramRun& run) {
  const std::string answers = folder.AddFile("answers.json", "{\"steps\": [" + steps + "]}");
  const std::string saved = folder.Path("after.json");
  fs::remove(saved);
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document, "-command", editor, "-answers", answers,
                              "-save", saved},
                             folder.Root());
  std::ifstream in(saved);
  return in ? json::parse(in, nullptr, false) : json();
}

// The nodes of the operators object's graph by name.
std::map<std::string, json> OperatorNodes(const json& document) {
  std::map<std::string, json> nodes;
  for (const json& object : document["objects"])
    if (object.value("name", "") == "Operators")
      for (const json& node : object["graph"]["nodes"]) nodes[node.value("name", "")] = node;
  return nodes;
}

TEST(NodeEditorUserAreas, AnEntryDroppedFromTheNodeListBecomesANodeWhereItLands) {
  TempFolderTree folder;
  testsupport::ProgramRun run;
  const json saved = RunEditor(folder, OperatorsDocument(folder), kOperatorEditor,
                               R"({"dialog": 1040797, "drop": 1002, "from": 1102, "row": "merge", "at": [600, 300]})", run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::map<std::string, json> nodes = OperatorNodes(saved);
  ASSERT_EQ(nodes.size(), 4u) << saved["objects"].dump();
  ASSERT_TRUE(nodes.count("merge")) << saved["objects"].dump();
  EXPECT_EQ(nodes["merge"]["type"], kOperatorNode);
  // A new operator node is a merge, which a saved document leaves out; where the file gives the
  // kind it is a merge, and the saved document's scene has the node as a merge operator.
  const json parameters = nodes["merge"].value("parameters", json::object());
  if (parameters.contains(kOperatorKind)) { EXPECT_EQ(parameters[kOperatorKind], kMergeKind); }
  EXPECT_EQ(nodes["merge"]["position"], json::array({600, 300, 0}));
  EXPECT_EQ(nodes["Merge"]["position"], json::array({300, 150, 0})) << "the other nodes stay where they were";
  const std::string scene = folder.Path("after.osc");
  const auto exported = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                              "scene=" + folder.Path("after.json") + ";filename=" + scene + ";asciiOsc"},
                                             folder.Root());
  ASSERT_EQ(exported.status, 0) << Joined(exported.lines);
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.c_str(), nullptr));
  const OtNode* dropped = OxNodeLookUpByName(universe, OtString("/Operators|merge"));
  EXPECT_TRUE(dropped && OxNodeIs(dropped, OtString("merge")));
  OxUniverseDestroy(universe);
  OxEnd();
}

// Merge is dragged by (100, 100) from a point on its body: alone it moves by itself; with
// Shift the nodes that feed it (Assign, Move) move along by as much.
TEST(NodeEditorUserAreas, DraggingANodeMovesItAndShiftTakesTheNodesThatFeedItAlong) {
  struct Case {
    const char* qualifiers;
    std::array<int, 2> assign, move;
  };
  const Case cases[] = {
      {"[]", {100, 100}, {100, 200}},
      {R"(["shift"])", {200, 200}, {200, 300}},
  };
  TempFolderTree folder;
  const std::string document = OperatorsDocument(folder);
  for (const Case& c : cases) {
    testsupport::ProgramRun run;
    const json saved = RunEditor(folder, document, kOperatorEditor,
                                 std::string(R"({"dialog": 1040797, "mouse": 1002, "at": [310, 160], "to": [410, 260], "qualifiers": )") +
                                     c.qualifiers + "}",
                                 run);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    std::map<std::string, json> nodes = OperatorNodes(saved);
    EXPECT_EQ(nodes["Merge"]["position"], json::array({400, 250, 0})) << c.qualifiers;
    EXPECT_EQ(nodes["Assign"]["position"], json::array({c.assign[0], c.assign[1], 0})) << c.qualifiers;
    EXPECT_EQ(nodes["Move"]["position"], json::array({c.move[0], c.move[1], 0})) << c.qualifiers;
  }
}

// Merge also feeds Assign, closing a circle Assign -> Merge -> Assign (a document may hold one).
// Move dragged by (100, 100) with Shift+Alt takes the nodes it feeds along: Merge and, through
// the circle, Assign, each once; the walk down the connections ends.
TEST(NodeEditorUserAreas, ShiftAltTakesTheFedNodesAlongWhenTheirConnectionsRunInACircle) {
  TempFolderTree folder;
  std::ifstream in(OperatorsDocument(folder));
  json document = json::parse(in);
  for (json& object : document["objects"])
    if (object["name"] == "Operators")
      object["graph"]["connections"].push_back({{"from", "Merge"}, {"to", "Assign"}, {"input", 10000}});
  const std::string path = folder.AddFile("circle.json", document.dump(1));
  testsupport::ProgramRun run;
  const json saved = RunEditor(folder, path, kOperatorEditor,
                               R"({"dialog": 1040797, "mouse": 1002, "at": [110, 210], "to": [210, 310], "qualifiers": ["shift", "alt"]})",
                               run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::map<std::string, json> nodes = OperatorNodes(saved);
  EXPECT_EQ(nodes["Move"]["position"], json::array({200, 300, 0}));
  EXPECT_EQ(nodes["Merge"]["position"], json::array({400, 250, 0}));
  EXPECT_EQ(nodes["Assign"]["position"], json::array({200, 200, 0}));
}

// Ctrl+Tab over the graph runs the editor's node search shortcut, which opens the search
// under the pointer; Down goes from the search field into the list (its second entry),
// Down and Up move in the list, Enter makes the node of the entry chosen where the search
// opened. The list holds the operators by name: collection, disable, include_graph, ...
TEST(NodeEditorUserAreas, TheNodeSearchsArrowKeysChooseTheEntryEnterMakes) {
  TempFolderTree folder;
  testsupport::ProgramRun run;
  const json saved = RunEditor(folder, OperatorsDocument(folder), kOperatorEditor, R"(
      {"dialog": 1040797, "hover": 1002, "at": [500, 250]},
      {"dialog": 1040797, "key": "Tab", "qualifiers": ["ctrl"], "in": 1002},
      {"dialog": 1037469, "key": "Down"},
      {"dialog": 1037469, "key": "Down"},
      {"dialog": 1037469, "key": "Up"},
      {"dialog": 1037469, "key": "Enter"})",
                               run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::map<std::string, json> nodes = OperatorNodes(saved);
  ASSERT_EQ(nodes.size(), 4u) << saved["objects"].dump();
  ASSERT_TRUE(nodes.count("disable")) << saved["objects"].dump();
  EXPECT_EQ(nodes["disable"]["parameters"][kOperatorKind], kDisableKind);
  EXPECT_EQ(nodes["disable"]["position"], json::array({500, 250, 0}));
}

// Alt+W, then D, the operator editor's "delete unused" shortcut pressed in its graph: a node
// that feeds no root port goes, the nodes that feed the root stay.
TEST(NodeEditorUserAreas, TheDeleteUnusedShortcutRemovesTheNodesThatFeedNoRootPort) {
  TempFolderTree folder;
  std::ifstream in(OperatorsDocument(folder));
  json document = json::parse(in);
  for (json& object : document["objects"])
    if (object["name"] == "Operators")
      object["graph"]["nodes"].push_back(
          {{"type", kOperatorNode}, {"name", "Unused"}, {"position", {500, 400, 0}}, {"parameters", {{kOperatorKind, kDisableKind}}}});
  const std::string path = folder.AddFile("unused.json", document.dump(1));
  testsupport::ProgramRun run;
  const json saved = RunEditor(folder, path, kOperatorEditor, R"(
      {"dialog": 1040797, "key": "w", "qualifiers": ["alt"], "in": 1002},
      {"dialog": 1040797, "key": "d"})",
                               run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::vector<std::string> names;
  for (const auto& [name, node] : OperatorNodes(saved)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Assign", "Merge", "Move"}));
}

// A shader-network material whose import asked for its network to be laid out (999300): the
// editor lays it out at the next change of the graph view, which a click in the graph is;
// until then the network keeps its places and the material its request.
TEST(NodeEditorUserAreas, AClickInTheGraphLaysOutTheNetworkItsOwnerAskedFor) {
  TempFolderTree folder;
  const std::string document = folder.AddFile("network.json", R"({"name": "network", "fps": 30, "frame": 0,
      "materials": [{"type": 1033991, "name": "Net", "active": true, "parameters": {"999300": true},
        "graph": {"nodes": [{"type": 1033990, "name": "Surface", "position": [900, 500, 0]},
                            {"type": 1033990, "name": "Loose", "position": [20, 700, 0]}],
                  "connections": [{"from": "Surface", "to": null, "input": 537905099}]}}],
      "objects": []})");
  for (const bool click : {false, true}) {
    testsupport::ProgramRun run;
    const json saved = RunEditor(folder, document, kShaderNetworkEditor,
                                 click ? R"({"dialog": 1033989, "mouse": 1002, "at": [5, 5]})" : "", run);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const json& material = saved["materials"][0];
    std::map<std::string, json> nodes;
    for (const json& node : material["graph"]["nodes"]) nodes[node.value("name", "")] = node;
    EXPECT_EQ(material["parameters"].contains("999300"), !click) << material["parameters"].dump();
    EXPECT_EQ(nodes["Surface"]["position"], json::array({900, 500, 0})) << click;
    // Laid out in the surface's column.
    EXPECT_EQ(nodes["Loose"]["position"][0] == 900, click) << nodes["Loose"].dump();
  }
}

// A shader network: an image node Tex feeds the surface's base colour, a colour-correct node
// Correct stands apart. The renderer entries by their ids (the hash of their names).
constexpr int kRendererShaderNode = 1033990;
constexpr int kImageEntry = 262700200, kColorCorrectEntry = 1211336267, kSurfaceEntry = 314733630;
constexpr int kBaseColor = 1044225467, kColorCorrectInput = 2023242509, kRootSurfacePort = 537905099;

std::string TexturedNetworkDocument(TempFolderTree& folder) {
  json nodes = json::array();
  for (const auto& [name, entry, x, y] : {std::tuple{"Surface", kSurfaceEntry, 400, 100}, std::tuple{"Tex", kImageEntry, 100, 100},
                                          std::tuple{"Correct", kColorCorrectEntry, 100, 300}})
    nodes.push_back({{"type", kRendererShaderNode}, {"name", name}, {"position", {x, y, 0}}, {"parameters", {{"200", entry}}}});
  const json document = {
      {"name", "network"},
      {"fps", 30},
      {"frame", 0},
      {"objects", json::array()},
      {"materials",
       {{{"type", 1033991},
         {"name", "Net"},
         {"active", true},
         {"graph",
          {{"nodes", nodes},
           {"connections",
            {{{"from", "Surface"}, {"to", nullptr}, {"input", kRootSurfacePort}},
             {{"from", "Tex"}, {"output", 0}, {"to", "Surface"}, {"input", kBaseColor}}}}}}}}}};
  return folder.AddFile("network.json", document.dump(1));
}

// The network material's connections as "from -> to.input" and its nodes' positions.
struct Network {
  std::vector<std::string> connections;
  std::map<std::string, json> positions;
};

Network NetworkOf(const json& document) {
  Network network;
  const json& graph = document["materials"][0]["graph"];
  for (const json& node : graph["nodes"]) network.positions[node.value("name", "")] = node["position"];
  for (const json& c : graph["connections"])
    network.connections.push_back(c["from"].get<std::string>() + " -> " + (c["to"].is_null() ? "root" : c["to"].get<std::string>()) +
                                  "." + std::to_string(c["input"].get<int>()));
  std::sort(network.connections.begin(), network.connections.end());
  return network;
}

// Correct dragged onto Tex in the shader network editor goes in after it: the node is asked
// which of its inputs takes the image's output, the port dialog offers them ("Main" open, its
// first input selected after Down) and Enter takes "Input"; Tex then feeds Correct, Correct
// feeds what Tex fed, Correct takes Tex's place and Tex makes room on its left. A closed port
// dialog connects nothing.
TEST(NodeEditorUserAreas, ANodeDroppedOnAShaderNodeGoesInAfterItThroughTheInputChosen) {
  struct Case {
    const char* answer;
    std::vector<std::string> connections;
    std::array<int, 2> tex;
  };
  const std::string base = "Tex -> Surface." + std::to_string(kBaseColor);
  const std::string root = "Surface -> root." + std::to_string(kRootSurfacePort);
  const Case cases[] = {
      {R"({"dialog": 1037474, "key": "Down", "in": 101}, {"dialog": 1037474, "key": "Enter", "in": 101})",
       {"Correct -> Surface." + std::to_string(kBaseColor), root, "Tex -> Correct." + std::to_string(kColorCorrectInput)},
       {100 - 75 - 90, 100}},
      {R"({"dialog": 1037474, "close": true})", {root, base}, {100, 100}},
  };
  TempFolderTree folder;
  const std::string document = TexturedNetworkDocument(folder);
  for (const Case& c : cases) {
    testsupport::ProgramRun run;
    const json saved = RunEditor(folder, document, kShaderNetworkEditor,
                                 std::string(R"({"dialog": 1033989, "mouse": 1002, "at": [110, 310], "to": [110, 110]}, )") + c.answer,
                                 run);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const Network network = NetworkOf(saved);
    EXPECT_EQ(network.connections, c.connections) << c.answer;
    EXPECT_EQ(network.positions.at("Correct"), json::array({100, 100, 0})) << c.answer;
    EXPECT_EQ(network.positions.at("Tex"), json::array({c.tex[0], c.tex[1], 0})) << c.answer;
  }
}

// The Connect command (1039772) on the selected Tex lists the network's other nodes
// ("Select target node", 1039774), each highlighted in the graph as the user moves to it; a
// double click on Correct asks Correct which input takes the image (the port dialog, as for a
// drop) and connects Tex there, beside what Tex fed already. Whatever the list showed, the
// graph is panned back: every node keeps its place. Tex itself is not listed; leaving the list
// connects nothing.
TEST(NodeEditorUserAreas, TheConnectCommandWiresTheSelectedNodeIntoTheNodeChosenFromTheList) {
  struct Case {
    const char* answer;
    bool connects;
  };
  const Case cases[] = {
      {R"({"dialog": 1039774, "key": "Down"}, {"dialog": 1039774, "list": 1100, "row": "Correct", "double": true},
          {"dialog": 1037474, "key": "Down", "in": 101}, {"dialog": 1037474, "key": "Enter", "in": 101})",
       true},
      {R"({"dialog": 1039774, "list": 1100, "row": "Tex", "click": true})", false},
      {R"({"dialog": "Select target node", "close": true})", false},
  };
  TempFolderTree folder;
  const std::string document = TexturedNetworkDocument(folder);
  const std::string select = folder.AddFile("select.json", R"({"steps": [{"dialog": 1033989, "mouse": 1002, "at": [110, 110]}]})");
  for (const Case& c : cases) {
    const std::string connect = folder.AddFile("connect.json", std::string("{\"steps\": [") + c.answer + "]}");
    const std::string saved = folder.Path("after.json");
    fs::remove(saved);
    const testsupport::ProgramRun run =
        testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document, "-command", kShaderNetworkEditor, "-answers",
                              select, "-command", "1039772", "-answers", connect, "-save", saved},
                             folder.Root());
    std::ifstream in(saved);
    const json after = in ? json::parse(in, nullptr, false) : json();
    if (std::string(c.answer).find("\"Tex\"") != std::string::npos) {
      // The node to connect is no target of its own.
      EXPECT_EQ(run.status, 1) << Joined(run.lines);
      EXPECT_NE(Joined(run.lines).find("shows no row \"Tex\""), std::string::npos) << Joined(run.lines);
      continue;
    }
    ASSERT_EQ(run.status, 0) << c.answer << "\n" << Joined(run.lines);
    const Network network = NetworkOf(after);
    std::vector<std::string> expected = {"Surface -> root." + std::to_string(kRootSurfacePort),
                                         "Tex -> Surface." + std::to_string(kBaseColor)};
    if (c.connects) expected.push_back("Tex -> Correct." + std::to_string(kColorCorrectInput));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(network.connections, expected) << c.answer;
    EXPECT_EQ(network.positions.at("Tex"), json::array({100, 100, 0})) << c.answer;
    EXPECT_EQ(network.positions.at("Correct"), json::array({100, 300, 0})) << c.answer;
    EXPECT_EQ(network.positions.at("Surface"), json::array({400, 100, 0})) << c.answer;
  }
}

// A layer node whose first two layers are fed by the flat nodes A and B, its second layer
// switched off; the layer feeds the surface's base colour.
constexpr int kLayerRgbaEntry = 671414013, kFlatEntry = 2090260108;
constexpr int kLayerInput1 = 219029452, kLayerInput2 = 219029453;
constexpr const char* kLayerEnable2 = "2043621476";

std::string LayeredNetworkDocument(TempFolderTree& folder) {
  json nodes = json::array();
  for (const auto& [name, entry, x, y] : {std::tuple{"Surface", kSurfaceEntry, 600, 300}, std::tuple{"Layer", kLayerRgbaEntry, 300, 300},
                                          std::tuple{"A", kFlatEntry, 100, 100}, std::tuple{"B", kFlatEntry, 100, 300}})
    nodes.push_back({{"type", kRendererShaderNode}, {"name", name}, {"position", {x, y, 0}}, {"parameters", {{"200", entry}}}});
  nodes[1]["parameters"][kLayerEnable2] = false;
  const json connections = {{{"from", "A"}, {"output", 0}, {"to", "Layer"}, {"input", kLayerInput1}},
                            {{"from", "B"}, {"output", 0}, {"to", "Layer"}, {"input", kLayerInput2}},
                            {{"from", "Layer"}, {"output", 0}, {"to", "Surface"}, {"input", kBaseColor}},
                            {{"from", "Surface"}, {"to", nullptr}, {"input", kRootSurfacePort}}};
  const json document = {{"name", "layers"},
                         {"fps", 30},
                         {"frame", 0},
                         {"objects", json::array()},
                         {"materials",
                          {{{"type", 1033991}, {"name", "Net"}, {"active", true}, {"graph", {{"nodes", nodes}, {"connections", connections}}}}}}};
  return folder.AddFile("layers.json", document.dump(1));
}

// A wire drawn in the graph area from A's output port (the right edge of its box, first port
// row: (190, 122)) to the layer's second input port (its left edge, second row: (300, 334)),
// or the other way round, connects them: A replaces B there, and the editor, seeing the new
// connection into a layer, switches that layer on. A wire let go on empty space connects
// nothing.
TEST(NodeEditorUserAreas, AWireDrawnFromPortToPortConnectsThemAndTheLayerItFeedsIsSwitchedOn) {
  struct Case {
    std::array<int, 2> from, to;
    const char* secondSource;
    int enabled;
  };
  const Case cases[] = {
      {{190, 122}, {300, 334}, "A", 1},
      {{301, 333}, {189, 121}, "A", 1},
      {{190, 122}, {250, 450}, "B", 0},
  };
  TempFolderTree folder;
  const std::string document = LayeredNetworkDocument(folder);
  for (const Case& c : cases) {
    const std::string step = R"({"dialog": 1033989, "mouse": 1002, "at": [)" + std::to_string(c.from[0]) + ", " +
                             std::to_string(c.from[1]) + R"(], "to": [)" + std::to_string(c.to[0]) + ", " +
                             std::to_string(c.to[1]) + "]}";
    testsupport::ProgramRun run;
    const json saved = RunEditor(folder, document, kShaderNetworkEditor, step, run);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const Network network = NetworkOf(saved);
    const std::string second = std::string(c.secondSource) + " -> Layer." + std::to_string(kLayerInput2);
    EXPECT_NE(std::find(network.connections.begin(), network.connections.end(), second), network.connections.end()) << step;
    EXPECT_EQ(network.connections.size(), 4u) << step;
    for (const json& node : saved["materials"][0]["graph"]["nodes"])
      if (node["name"] == "Layer") {
        EXPECT_EQ(node["parameters"][kLayerEnable2], c.enabled) << step;
      }
    EXPECT_EQ(network.positions.at("A"), json::array({100, 100, 0})) << "a wire moves no node";
  }
}

// The shader network editor's material preview dragged out of the window onto the "Material"
// field (2102) of a custom AOV tag's attributes: the preview starts the drag of its material,
// which the field takes. The tag's name field is no link field: that drop fails the run.
TEST(NodeEditorUserAreas, ThePreviewDraggedOntoALinkFieldOfTheAttributesLinksItsMaterial) {
  constexpr int kCustomAovTag = 1036856;
  const json document = {
      {"name", "preview"},
      {"fps", 30},
      {"frame", 0},
      {"materials",
       {{{"type", 1033991},
         {"name", "Net"},
         {"active", true},
         {"graph",
          {{"nodes", {{{"type", kRendererShaderNode}, {"name", "Surface"}, {"position", {400, 100, 0}}, {"parameters", {{"200", kSurfaceEntry}}}}}},
           {"connections", {{{"from", "Surface"}, {"to", nullptr}, {"input", kRootSurfacePort}}}}}}}}},
      {"objects",
       {{{"type", "cube"}, {"name", "Cube"}, {"tags", {{{"type", kCustomAovTag}, {"name", "Aov"}, {"parameters", {{"2100", "mask"}}}}}}}}}};
  TempFolderTree folder;
  const std::string path = folder.AddFile("preview.json", document.dump(1));
  testsupport::ProgramRun run;
  json saved = RunEditor(folder, path, kShaderNetworkEditor,
                         R"({"dialog": 1033989, "mouse": 1003, "at": [10, 10], "onto": {"element": "Aov", "parameter": 2102}})", run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(saved["objects"][0]["tags"][0]["parameters"]["2102"], json({{"link", "Net"}})) << saved["objects"].dump();

  saved = RunEditor(folder, path, kShaderNetworkEditor,
                    R"({"dialog": 1033989, "mouse": 1003, "at": [10, 10], "onto": {"element": "Aov", "parameter": 2100}})", run);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(Joined(run.lines).find("the attributes of \"Aov\" show no link field 2100"), std::string::npos) << Joined(run.lines);
}

// The value a console line of a "read" step names: the gadget's text.
std::string ReadText(const std::vector<std::string>& lines, int gadget, size_t occurrence) {
  const std::string start = "host: the gadget " + std::to_string(gadget) + " of ";
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) != 0) continue;
    if (occurrence-- > 0) continue;
    const size_t open = line.find(" shows \"");
    return open == std::string::npos ? "" : line.substr(open + 8, line.size() - open - 9);
  }
  return "<none>";
}

// The pixel page of the sidebar ("View > Pixel info", menu 1121) reads out the pixel under the
// pointer as it rests over the picture: its place, and its render and display values, the
// display colour being the picture's own there.
TEST(IprWindowUserAreas, ThePointerOverThePictureShowsThatPixelsPlaceAndColourInTheSidebar) {
  TempFolderTree folder;
  const std::string edits = folder.AddFile("edits.json", R"({"edits": [{"edit": "window", "steps": [
      {"dialog": 1032195, "menu": 1121},
      {"dialog": 1032195, "hover": 1005, "at": [160, 120]},
      {"dialog": 1032195, "read": 1124}, {"dialog": 1032195, "read": 1128},
      {"dialog": 1032195, "hover": 1005, "at": [3, 4]},
      {"dialog": 1032195, "read": 1124}, {"dialog": 1032195, "read": 1128}]}]})");
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-ipr",
                                         "-edits", edits, "-oimage", folder.Path("ipr.png")},
                                        folder.Root());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  OIIO::ImageBuf picture(folder.Path("ipr_0001.png"));
  ASSERT_TRUE(picture.read(0, 0, true, OIIO::TypeDesc::UINT8)) << picture.geterror();
  const struct {
    int x, y;
  } points[] = {{160, 120}, {3, 4}};
  std::vector<std::array<int, 3>> shown;
  for (size_t i = 0; i < 2; ++i) {
    const auto [x, y] = points[i];
    EXPECT_EQ(ReadText(run.lines, 1124, i), std::to_string(x) + ", " + std::to_string(y)) << Joined(run.lines);
    const std::string values = ReadText(run.lines, 1128, i);
    EXPECT_EQ(values.rfind("Render: ", 0), 0u) << values;
    std::array<int, 3> display{-1, -1, -1};
    const size_t at = values.find("Display: ");
    ASSERT_NE(at, std::string::npos) << values;
    const size_t open = values.find('(', at);
    ASSERT_EQ(std::sscanf(values.c_str() + open, "(%d %d %d)", &display[0], &display[1], &display[2]), 3) << values;
    std::array<float, 3> pixel{};
    picture.getpixel(x, y, pixel.data(), 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(display[c], static_cast<int>(pixel[c] * 255.0f + 0.5f)) << x << "," << y << " " << values;
    shown.push_back(display);
  }
  EXPECT_GT(shown[0][0], shown[0][1] + 30) << "the red cube under the pointer";
  EXPECT_EQ(shown[1], (std::array<int, 3>{0, 0, 0})) << "the black background";
}

// The snapshot settings' name field: a token chosen from the popup beside it goes in at the
// text cursor, which typing leaves after the text and a click in the text puts before the
// character under the pointer; the snapshot then goes to the picture viewer by that name.
TEST(IprWindowUserAreas, TheSnapshotNamesTokenGoesInWhereTheTextCursorIs) {
  struct Case {
    const char* click;
    const char* shown;
  };
  const Case cases[] = {
      {"", "_shotCamera"},
      {R"({"dialog": "Ostrel IPR snapshot settings", "mouse": 203, "at": [2, 5]},)", "Camera_shot"},
      {R"({"dialog": "Ostrel IPR snapshot settings", "mouse": 203, "at": [16, 5]},)", "_sCamerahot"},
  };
  TempFolderTree folder;
  for (const Case& c : cases) {
    const std::string edits = folder.AddFile("edits.json", std::string(R"({"edits": [{"edit": "window", "steps": [
        {"dialog": 1032195, "popup": 1011}, {"popupMenu": "Settings..."},
        {"dialog": "Ostrel IPR snapshot settings", "set": 203, "value": "_shot"},)") +
                                                                 c.click + R"(
        {"dialog": "Ostrel IPR snapshot settings", "set": 220, "value": "<camera>"},
        {"dialog": "Ostrel IPR snapshot settings", "press": 300}, {"dialog": 1032195, "press": 1011}]}]})");
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-ipr",
                                           "-edits", edits, "-oimage", folder.Path("ipr.png")},
                                          folder.Root());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const std::string expected = std::string("host: the picture viewer shows \"") + c.shown + "\" (320 x 240)";
    EXPECT_NE(Joined(run.lines).find(expected), std::string::npos) << expected << "\n" << Joined(run.lines);
  }
}

// The colour a "read" step of a user area printed: "(r, g, b)" at the point, in read order.
std::vector<std::string> ReadColours(const std::vector<std::string>& lines, int gadget) {
  std::vector<std::string> colours;
  const std::string start = "host: the gadget " + std::to_string(gadget) + " of ";
  for (const std::string& line : lines) {
    const size_t shows = line.find(" shows the colour ");
    if (line.rfind(start, 0) != 0 || shows == std::string::npos) continue;
    const size_t at = line.find(" at ", shows);
    colours.push_back(line.substr(shows + 18, at - shows - 18));
  }
  return colours;
}

// The shader network editor's histogram of the node on its root's histogram port, as the
// material's last editor session left it (shown, channel "R", a 40 x 30 sampling grid): every
// sample of the flat node has no red, so the one bar stands at level 0, 100 pixels high, in the
// bar colour of the red channel; the pointer over it reads out its level and count, a Ctrl +
// click marks it in the sample list, and choosing "G" counts the same samples again elsewhere
// (on the sampling thread when it still runs: the run waits for the list's new count).
TEST(NodeEditorUserAreas, TheHistogramCountsTheSamplesOfTheNodeOnItsPortAndReadsThemOut) {
  constexpr int kFlat = 2090260108, kHistogramPort = 537908968, kGraph = 1101, kLevel = 1200, kCount = 1201;
  const json flat = {{"type", kRendererShaderNode},
                     {"name", "Flat"},
                     {"position", {100, 100, 0}},
                     {"parameters", {{"200", kFlat}, {std::to_string(NameId("flat", "color")), {0.0, 0.6, 0.3}}}}};
  const json document = {
      {"name", "histogram"},
      {"fps", 30},
      {"frame", 0},
      {"objects", json::array()},
      {"materials",
       {{{"type", 1033991},
         {"name", "Net"},
         {"active", true},
         {"parameters", {{"12010", true}, {"12011", 1}, {"12012", 40}, {"12013", 30}}},
         {"graph", {{"nodes", {flat}}, {"connections", {{{"from", "Flat"}, {"output", 0}, {"to", nullptr}, {"input", kHistogramPort}}}}}}}}}};
  TempFolderTree folder;
  const std::string path = folder.AddFile("histogram.json", document.dump(1));
  testsupport::ProgramRun run;
  RunEditor(folder, path, kShaderNetworkEditor, R"steps(
      {"dialog": 1033989, "panel": 1010, "wait": {"shown": 1101, "at": [0, 100], "colour": [255, 51, 51]}},
      {"dialog": 1033989, "panel": 1010, "read": 1101, "at": [1, 100]},
      {"dialog": 1033989, "panel": 1010, "hover": 1101, "at": [0, 100]},
      {"dialog": 1033989, "panel": 1010, "read": 1200}, {"dialog": 1033989, "read": 1201},
      {"dialog": 1033989, "panel": 1010, "mouse": 1101, "at": [0, 60], "qualifiers": ["ctrl"]},
      {"dialog": 1033989, "panel": 1010, "read": 90000},
      {"dialog": 1033989, "panel": 1010, "set": 1100, "value": "G"},
      {"dialog": 1033989, "panel": 1010, "wait": {"shown": 90000, "text": "Sample 1: 0.000 - 0 (0.00%)"}},
      {"dialog": 1033989, "panel": 1010, "read": 1101, "at": [0, 100]},
      {"dialog": 1033989, "panel": 1010, "read": 90000})steps",
            run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(ReadText(run.lines, kLevel, 0), "Level: 0.000") << Joined(run.lines);
  EXPECT_EQ(ReadText(run.lines, kCount, 0), "Count: 1200 (100.00%)") << Joined(run.lines);
  EXPECT_EQ(ReadText(run.lines, 90000, 0), "Sample 1: 0.000 - 1200 (100.00%)") << Joined(run.lines);
  EXPECT_EQ(ReadText(run.lines, 90000, 1), "Sample 1: 0.000 - 0 (0.00%)") << "the green channel has no sample at 0";
  const std::vector<std::string> colours = ReadColours(run.lines, kGraph);
  ASSERT_EQ(colours.size(), 2u) << Joined(run.lines);
  EXPECT_NE(colours[0], "(255, 51, 51)") << "one column only holds the bar";
  EXPECT_EQ(colours[1], colours[0]) << "in the green channel column 0 is empty";
}

}  // namespace

}  // namespace user_area_answers_test
