// The attribute manager's custom GUIs worked through `host` answers files: a port of the node
// the node editor shows selected, shown through the plug-in's UI conversion of its GUI type (the
// colour-space chooser of a Substance node's "color_space"), and a driver's save path in the
// save-path GUI, each stored where the document and the exported scene hold it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace attribute_rows_answers_test {  // this file's helpers and tests, apart from its neighbours'

using json = nlohmann::json;

namespace {

using testsupport::Joined;

constexpr int kDriverObject = 1030141;
constexpr int kExrDriver = 9504161;          // |djb2("driver_exr")|
constexpr int kExrFilename = 1285755954;     // |djb2("driver_exr.filename")|, a save-path value
constexpr int kDriverEnabled = 103;

// The cube example with an EXR driver object "EXR" (whose file name is a save-path value), the
// render settings' image path /settings/regular.exr, and a node material "Mat" whose Substance
// node "Sub" the node editor shows selected, its colour space "raw".
std::string Document(TempFolderTree& folder, bool substanceSelected = true) {
  std::ifstream in(testsupport::kCubeExample);
  json document = json::parse(in);
  document["objects"].push_back({{"type", kDriverObject},
                                 {"name", "EXR"},
                                 {"parameters", {{"101", kExrDriver}, {std::to_string(kDriverEnabled), true}}}});
  document["renderData"][0]["parameters"]["5041"] = {{"file", "/settings/regular.exr"}};
  json substance = {{"id", "sub"},
                    {"asset", "com.quandrel.ostrel.shader.c4d_substance_shader"},
                    {"name", "Sub"},
                    {"ports", {{"color_space", "raw"}}}};
  if (substanceSelected) substance["selected"] = true;
  document["materials"].push_back(
      {{"type", "material"},
       {"name", "Mat"},
       {"nodeGraphs",
        {{{"space", "com.quandrel.ostrel.nodespace"},
          {"nodes", {{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}}, substance}},
          {"connections", {{{"from", {"sub", "output"}}, {"to", {"material", "shader"}}}}}}}}});
  return folder.AddFile("document.json", document.dump(1));
}

// `host -load DOC -answers STEPS -save after.json`; the saved document (null when none).
json RunAnswers(TempFolderTree& folder, const std::string& document, const std::string& steps, testsupport::ProgramRun& run) {
  const std::string answers = folder.AddFile("answers.json", "{\"steps\": [" + steps + "]}");
  const std::string saved = folder.Path("after.json");
  std::filesystem::remove(saved);
  run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document, "-answers", answers, "-save", saved},
                             folder.Root());
  std::ifstream in(saved);
  return in ? json::parse(in, nullptr, false) : json();
}

const json* NodeNamed(const json& document, const std::string& name) {
  for (const json& material : document["materials"]) {
    if (!material.contains("nodeGraphs")) continue;
    for (const json& graph : material["nodeGraphs"])
      for (const json& node : graph["nodes"])
        if (node.value("name", "") == name) return &node;
  }
  return nullptr;
}

constexpr const char* kSubstanceColourSpace = R"({"attributes": {"element": "Sub", "port": "color_space"}, )";

TEST(NodeAttributeRows, APortsColourSpaceIsShownAndChosenThroughItsUiConversion) {
  TempFolderTree folder;
  testsupport::ProgramRun run;
  const json saved = RunAnswers(folder, Document(folder),
                         std::string(kSubstanceColourSpace) + R"("read": 1100},)" + kSubstanceColourSpace +
                             R"("press": 1}, {"popupMenu": "ACEScg"},)" + kSubstanceColourSpace + R"("read": 1100})",
                         run);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  // The chooser shows the port's value converted into the classic one, then the choice.
  const std::string output = Joined(run.lines);
  const std::string shown = "the gadget 1100 of attributes \"Sub\" (port \"color_space\") shows ";
  const size_t raw = output.find(shown + "\"raw\"");
  ASSERT_NE(raw, std::string::npos) << output;
  EXPECT_NE(output.find(shown + "\"ACEScg\"", raw), std::string::npos) << output;
  // The choice went back through the conversion into the port.
  const json* node = NodeNamed(saved, "Sub");
  ASSERT_NE(node, nullptr) << saved.dump(1);
  EXPECT_EQ((*node)["ports"]["color_space"], "ACEScg") << node->dump(1);
}

// A colour correction's multiply is a vertex colour kept linear: the colour picked in its row
// is taken in the document's profile and stored linear, so a document without the linear
// workflow (sRGB) stores mid grey as 0.214, one with it stores the grey as picked.
TEST(NodeAttributeRows, AVertexColourPortStoresThePickedColourLinear) {
  const struct {
    bool linearWorkflow;
    double stored;
  } cases[] = {{false, 0.2140}, {true, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linearWorkflow ? "linear workflow" : "sRGB");
    TempFolderTree folder;
    std::ifstream in(testsupport::kCubeExample);
    json document = json::parse(in);
    document["settings"] = {{"2", {{"2101", c.linearWorkflow}}}};
    document["materials"].push_back(
        {{"type", "material"},
         {"name", "Mat"},
         {"nodeGraphs",
          {{{"space", "com.quandrel.ostrel.nodespace"},
            {"nodes",
             {{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}},
              {{"id", "cc"}, {"asset", "com.quandrel.ostrel.shader.color_correct"}, {"name", "CC"}, {"selected", true}}}},
            {"connections", {{{"from", {"cc", "output"}}, {"to", {"material", "shader"}}}}}}}}});
    testsupport::ProgramRun run;
    const json saved = RunAnswers(folder, folder.AddFile("document.json", document.dump(1)),
                                  R"({"attributes": {"element": "CC", "port": "multiply"}, "set": 1002, "value": [0.5, 0.5, 0.5]})",
                                  run);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const json* node = NodeNamed(saved, "CC");
    ASSERT_NE(node, nullptr) << saved.dump(1);
    const json& multiply = (*node)["ports"]["multiply"];
    ASSERT_EQ(multiply.value("value", json()).size(), 3u) << node->dump(1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(multiply["value"][i].get<double>(), c.stored, 0.001) << node->dump(1);
  }
}

TEST(NodeAttributeRows, RowsTheAttributesDoNotShowFailTheRunWithTheReason) {
  struct Case {
    bool substanceSelected;
    std::string step;
    std::string error;
  };
  const Case cases[] = {
      // A port whose GUI type no UI conversion of the plug-in serves.
      {true, R"({"attributes": {"element": "Sub", "port": "channel"}, "press": 1})",
       "steps[0]: the attributes of \"Sub\" show no port \"channel\" of a selected node through a UI conversion"},
      // The attribute manager shows only the nodes the node editor shows selected.
      {false, std::string(kSubstanceColourSpace) + R"("press": 1})", "steps[0]: the document has no object, tag, material"},
      // A parameter with the host's own GUI.
      {true, R"({"attributes": {"element": "EXR", "parameter": 103}, "press": 1})",
       "steps[0]: the attributes of \"EXR\" show it without a custom GUI of a plug-in"},
      {true, R"({"attributes": {"element": "EXR", "parameter": 424242}, "press": 1})",
       "steps[0]: the attributes of \"EXR\" show no parameter 424242"},
      // The save-path GUI is registered without the layout switch.
      {true, R"({"attributes": {"element": "EXR", "parameter": 1285755954}, "layout": "expanded"})",
       "steps[0]: the attributes of \"EXR\" show it in a custom GUI without a layout switch (its GUI 1036271)"},
  };
  for (const Case& c : cases) {
    TempFolderTree folder;
    testsupport::ProgramRun run;
    RunAnswers(folder, Document(folder, c.substanceSelected), c.step, run);
    EXPECT_NE(run.status, 0) << c.step;
    EXPECT_NE(Joined(run.lines).find(c.error), std::string::npos) << c.step << "\n" << Joined(run.lines);
  }
}

// The driver's file name as the exported scene holds it.
std::string ExportedDriverFile(TempFolderTree& folder, const std::string& document) {
  const std::string scene = folder.Path("scene.osc");
  const testsupport::ProgramRun run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport", "scene=" + document + ";filename=" + scene + ";asciiOsc"},
      folder.Root());
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  OxBegin();
  OtUniverse* universe = OxUniverse();
  std::string file = "(not loaded)";
  if (OxSceneLoad(universe, scene.c_str(), nullptr)) {
    const OtNode* driver = OxNodeLookUpByName(universe, "/EXR");
    file = driver ? OxNodeGetStr(driver, "filename").str() : "(no driver)";
  }
  OxUniverseDestroy(universe);
  OxEnd();
  return file;
}

TEST(SavePathRows, WhatTheSavePathGuiIsGivenReachesTheExportedDriver) {
  const std::string row = R"({"attributes": {"element": "EXR", "parameter": )" + std::to_string(kExrFilename) + "}, ";
  struct Case {
    std::string steps;
    std::string file;
  };
  const Case cases[] = {
      {row + R"("set": 1003, "value": "/renders/beauty.exr"})", "/renders/beauty.exr"},
      // The render settings' image path, named by their scheme for the frame.
      {row + R"("set": 1003, "value": "/renders/beauty.exr"}, )" + row + R"x("set": 1002, "value": "render settings (regular)"})x",
       "/settings/regular0000.exr"},
  };
  for (const Case& c : cases) {
    TempFolderTree folder;
    testsupport::ProgramRun run;
    const json saved = RunAnswers(folder, Document(folder), c.steps, run);
    ASSERT_EQ(run.status, 0) << c.steps << "\n" << Joined(run.lines);
    EXPECT_EQ(ExportedDriverFile(folder, folder.Path("after.json")), c.file) << c.steps;
  }
}

}  // namespace

}  // namespace attribute_rows_answers_test
