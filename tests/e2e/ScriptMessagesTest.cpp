// What other plug-ins and scripts ask the plug-in through the `host` program: the plug-in
// message that the plug-in answers with 1, and the requests a script sends the scene hook of a
// document (message 9 with a container): the colour conversion, the renderer session, the
// version query and the vertex-colour port of a node material, read and written. An answers
// file sends them (pluginMessage and sceneHook steps) and the console shows what came back.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RenderScript.h"

namespace script_messages_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;
using testsupport::RunFolder;

namespace {

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";
constexpr int kSceneHookId = 1032309;
constexpr int kRequestMessage = 9;
const std::string kAnswerLine = "host: the scene hook 1032309 answered message 9 true; its container is ";

// `host` on the document with the steps as its answers file (no command: a script's work).
testsupport::ProgramRun RunScript(const RunFolder& folder, const std::string& document, const json& steps) {
  const fs::path answers = folder.path / "answers.json";
  std::ofstream(answers) << json{{"steps", steps}}.dump(2);
  return testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", document, "-answers", answers.string()}, folder.path.string());
}

json Request(int code, json arguments = json::object()) {
  arguments["1000"] = code;
  return {{"sceneHook", kSceneHookId}, {"message", kRequestMessage}, {"container", arguments}};
}

// The containers the scene hook's answers printed, in order.
std::vector<json> Answers(const testsupport::ProgramRun& run) {
  std::vector<json> answers;
  for (const std::string& line : run.lines)
    if (line.rfind(kAnswerLine, 0) == 0) answers.push_back(json::parse(line.substr(kAnswerLine.size()), nullptr, false));
  return answers;
}

bool Shows(const testsupport::ProgramRun& run, const std::string& text) {
  for (const std::string& line : run.lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(ScriptMessages, ThePluginAnswersTheOutsideQueryWithOne) {
  const RunFolder folder("script_query");
  const auto run = RunScript(folder, kExamples + "cube.json", {{{"pluginMessage", 1034766}, {"data", {{"int32", 0}}}}});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(Shows(run, "host: plug-in message 1034766 answered true; its Int32 is 1")) << Joined(run.lines);
}

TEST(ScriptMessages, TheSceneHookAnswersTheVersionQueryInTheSameContainer) {
  const RunFolder folder("script_version");
  const auto run = RunScript(folder, kExamples + "cube.json", json::array({Request(1040)}));
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<json> answers = Answers(run);
  ASSERT_EQ(answers.size(), 1u) << Joined(run.lines);
  EXPECT_EQ(answers[0], json::parse(R"({"1000": 1040, "2011": "4.7.7.1", "2012": "7.3.4.1",
      "3000": 4, "3001": 7, "3002": 7, "3003": 1, "4000": 7, "4001": 3, "4002": 4, "4003": "1"})"));
}

// 2002 and 2003 name the profiles the colour 2001 comes from and goes to, 1 the linear one and
// anything else sRGB; the colour comes back in 2011.
TEST(ScriptMessages, TheSceneHookConvertsAColourBetweenTheHostsProfiles) {
  struct Case {
    int from, to;
    double in, out;
  };
  const Case cases[] = {
      {1, 1, 0.5, 0.5},            // linear to linear: unchanged
      {0, 1, 0.5, 0.214041},       // sRGB to linear
      {1, 0, 0.214041, 0.5},       // linear to sRGB
      {2, 2, 0.25, 0.25},          // sRGB to sRGB
  };
  json steps = json::array();
  for (const Case& c : cases) steps.push_back(Request(1035, {{"2001", {c.in, c.in, c.in}}, {"2002", c.from}, {"2003", c.to}}));
  const RunFolder folder("script_colour");
  const auto run = RunScript(folder, kExamples + "cube.json", steps);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<json> answers = Answers(run);
  ASSERT_EQ(answers.size(), std::size(cases)) << Joined(run.lines);
  for (size_t i = 0; i < answers.size(); ++i) {
    ASSERT_TRUE(answers[i].contains("2011")) << answers[i].dump();
    for (double component : answers[i]["2011"].get<std::vector<double>>())
      EXPECT_NEAR(component, cases[i].out, 1e-4) << "from " << cases[i].from << " to " << cases[i].to;
  }
}

// Requests that answer nothing in the container leave it as it was sent: the renderer session
// (joined for the script), and the vertex-colour port requests on a port of another kind (the
// surface's colour), which end without a word and write nothing into the material.
TEST(ScriptMessages, RequestsThatAnswerNothingLeaveTheContainerAndTheMaterialAsTheyWere) {
  // The surface node by its path in the graph (the loaded node's id).
  const json port = {
      {"2001", {{"link", "Green"}}}, {"2002", "com.quandrel.ostrel.shader.standard_surface"}, {"2003", "base_color"}};
  json write = port;
  write.update({{"2004", {1.0, 0.0, 0.0}}, {"2005", 1}});
  const json requests[] = {Request(1036), Request(1093, port), Request(1094, write)};
  const RunFolder folder("script_silent");
  const fs::path saved = folder.path / "after.json";
  const fs::path answers = folder.path / "answers.json";
  std::ofstream(answers) << json{{"steps", requests}}.dump(2);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", kExamples + "node_material.json",
                                         "-answers", answers.string(), "-save", saved.string()},
                                        folder.path.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<json> answered = Answers(run);
  ASSERT_EQ(answered.size(), std::size(requests)) << Joined(run.lines);
  for (size_t i = 0; i < answered.size(); ++i) EXPECT_EQ(answered[i], requests[i]["container"]);
  const json after = json::parse(std::ifstream(saved), nullptr, false);
  ASSERT_FALSE(after.is_discarded()) << Joined(run.lines);
  json colour;
  for (const json& node : after["materials"][0]["nodeGraphs"][0]["nodes"])
    if (node.value("name", "") == "Surface") colour = node["ports"]["base_color"];
  EXPECT_EQ(colour, json({0.1, 0.7, 0.2})) << after["materials"].dump();
}

// The build's plug-in folders as a user sees them after installing a renderer shader's
// metadata in the renderer plug-in's shaders folder: every folder and file linked, the
// metadata file beside them.
fs::path PluginsWithShaderMetadata(const fs::path& root, const std::string& metadata) {
  const fs::path plugins = root / "plugins";
  fs::create_directories(plugins);
  for (const fs::directory_entry& folder : fs::directory_iterator(TAMRIK_PLUGINS_DIR)) {
    if (folder.path().filename() != "tamrik") {
      fs::create_directory_symlink(folder.path(), plugins / folder.path().filename());
      continue;
    }
    fs::create_directories(plugins / "tamrik" / "shaders");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
      if (entry.path().filename() == "shaders") continue;
      if (entry.is_directory()) fs::create_directory_symlink(entry.path(), plugins / "tamrik" / entry.path().filename());
      else fs::create_symlink(entry.path(), plugins / "tamrik" / entry.path().filename());
    }
    std::ofstream(plugins / "tamrik" / "shaders" / "vcolor.mtd") << metadata;
  }
  return plugins;
}

// A user-data node whose default the renderer's metadata makes a vertex colour feeds the cube's
// base colour; a script writes that default red (request 1094) and reads it back (1093), and
// the cube renders red.
TEST(ScriptMessages, TheSceneHookWritesAndReadsTheVertexColourPortOfANodeMaterial) {
  const RunFolder folder("script_vcolor");
  const fs::path plugins =
      PluginsWithShaderMetadata(folder.path, "node user_data_rgb\nparam default\nc4d_widget STRING \"vcolor\"\n");
  std::ifstream example(kExamples + "node_material.json");
  json document = json::parse(example);
  json& graph = document["materials"][0]["nodeGraphs"][0];
  graph["nodes"].push_back({{"id", "udata"}, {"asset", "com.quandrel.ostrel.shader.user_data_rgb"}});
  graph["nodes"][1]["ports"].erase("base_color");
  graph["connections"].push_back({{"from", {"udata", "output"}}, {"to", {"standard_surface", "base_color"}}});
  const fs::path source = folder.path / "vcolor.json";
  std::ofstream(source) << document.dump(1);

  const json port = {{"2001", {{"link", "Green"}}}, {"2002", "com.quandrel.ostrel.shader.user_data_rgb"}, {"2003", "default"}};
  json write = port;
  write.update({{"2004", {0.9, 0.05, 0.05}}, {"2005", 1}});
  const fs::path answers = folder.path / "answers.json";
  std::ofstream(answers) << json{{"steps", {Request(1094, write), Request(1093, port)}}}.dump(2);
  const fs::path image = folder.path / "vcolor.png";
  const auto run = testsupport::RunHost({"-plugins", plugins.string(), "-render", source.string(), "-answers",
                                         answers.string(), "-oimage", image.string()},
                                        folder.path.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<json> answered = Answers(run);
  ASSERT_EQ(answered.size(), 2u) << Joined(run.lines);
  ASSERT_TRUE(answered[1].contains("2011")) << answered[1].dump();
  const std::vector<double> colour = answered[1]["2011"].get<std::vector<double>>();
  ASSERT_EQ(colour.size(), 3u);
  EXPECT_NEAR(colour[0], 0.9, 1e-6);
  EXPECT_NEAR(colour[1], 0.05, 1e-6);
  EXPECT_EQ(answered[1].value("2012", 0), 1) << "a colour";
  OIIO::ImageBuf picture(image.string());
  ASSERT_TRUE(picture.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << picture.geterror();
  float centre[3] = {};
  const OIIO::ROI area = picture.roi();
  picture.getpixel(area.width() / 2, area.height() / 2, centre, 3);
  EXPECT_GT(centre[0], 2 * centre[1]) << "the red cube";
  EXPECT_GT(centre[0], 2 * centre[2]);
}

TEST(ScriptMessages, MalformedMessageStepsFailTheRunWithTheReason) {
  struct Case {
    json step;
    std::string reason;
  };
  const Case cases[] = {
      {{{"pluginMessage", "query"}}, "steps[0].pluginMessage: takes a message id"},
      {{{"pluginMessage", 1034766}, {"data", 1}}, "steps[0].data: takes {\"int32\": whole number} or {\"bool\": true or false}"},
      {{{"sceneHook", kSceneHookId}}, "steps[0]: a sceneHook step needs a \"message\""},
      {{{"sceneHook", kSceneHookId}, {"message", 9}, {"container", json::array()}}, "steps[0].container: takes an object"},
      {{{"sceneHook", kSceneHookId}, {"message", 9}, {"dialog", "Ostrel"}}, "a sceneHook step names no \"dialog\""},
      {{{"sceneHook", 42}, {"message", 9}}, "steps[0]: the document has no scene hook 42"},
      {{{"sceneHook", kSceneHookId}, {"message", 9}, {"container", {{"2001", {{"link", "Nothing"}}}}}},
       "steps[0].container.2001"},
  };
  for (const Case& c : cases) {
    const RunFolder folder("script_malformed");
    const auto run = RunScript(folder, kExamples + "cube.json", json::array({c.step}));
    EXPECT_NE(run.status, 0) << c.step.dump();
    EXPECT_TRUE(Shows(run, c.reason)) << c.step.dump() << "\n" << Joined(run.lines);
  }
}

}  // namespace script_messages_test
