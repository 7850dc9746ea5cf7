// What other plug-ins and scripts ask the plug-in through the `host` program: the plug-in
// message that the plug-in answers with 1, and the requests a script sends the scene hook of a
// document (message 9 with a container): the colour conversion, the renderer session, the
// version query and the vertex-colour port of a node material, read and written. An answers
// file sends them (pluginMessage and sceneHook steps) and the console shows what came back.
#include <gtest/gtest.h>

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
