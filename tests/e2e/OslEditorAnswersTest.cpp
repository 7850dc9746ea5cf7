// The OSL editor (command 1050719) reached as a user reaches it through `host`: the OSL node's
// "Open Editor" button opens it on that node, the code typed into it compiles into the node,
// the status field gives the compiler's verdict with its messages, and the saved document
// keeps the code, the compiled input and the node's result text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plugin/util/ids/HashName.h"
#include "support/RenderScript.h"

namespace osl_editor_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

constexpr int kOslNode = 1050718;
constexpr int kOpenEditor = 540979335;
const std::string kCode = std::to_string(NameId("osl", "code"));

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Two materials with an OSL node each, "First" before "Second": the button of the second
// node must open the editor on that node, not on the first one listed.
fs::path OslDocument(const fs::path& folder) {
  json materials = json::array();
  for (const char* name : {"First", "Second"}) {
    const json node = {{"type", kOslNode},
                       {"name", std::string(name) + "Osl"},
                       {"position", {100, 100, 0}},
                       {"parameters", {{"200", NameId("osl")}}}};
    materials.push_back({{"type", 1033991}, {"name", name}, {"graph", {{"nodes", {node}}, {"connections", json::array()}}}});
  }
  const json document = {{"name", "osl"}, {"fps", 30}, {"frame", 0}, {"objects", json::array()}, {"materials", materials}};
  const fs::path path = folder / "osl.json";
  std::ofstream(path) << document.dump(1);
  return path;
}

// The saved node of that name.
json SavedNode(const json& saved, const std::string& name) {
  for (const json& material : saved["materials"])
    for (const json& node : material["graph"]["nodes"])
      if (node.value("name", "") == name) return node;
  return json();
}

}  // namespace

TEST(OslEditorAnswers, TheNodesButtonOpensTheEditorOnItAndTheTypedCodeCompilesIntoTheSavedNode) {
  const RunFolder folder("osl_editor_answers");
  const fs::path document = OslDocument(folder.path);
  const std::string tint =
      "shader tint(color Cin = color(1, 0.5, 0), output color Cout = color(0, 0, 0)) { Cout = Cin; }";
  const struct {
    std::string code;
    const char* status;
  } cases[] = {
      {tint, "Compiling...\\nSuccessfully compiled\\n"},
      {"shader broken( {", "Compiling...\\nCompile failed: "},
      // A fault in the body: the compiler's message with its line.
      {"shader body(output color Cout = 0)\n{\n    Cout = k * 2;\n}",
       "Compiling...\\nCompile failed: 1 errors\\n<source>:3: error: 'k' was not declared in this scope\\n\""},
  };
  for (const auto& c : cases) {
    const json steps = {{"steps",
                         {{{"element", "SecondOsl"}, {"press", kOpenEditor}},
                          {{"dialog", 1050719}, {"set", 202}, {"value", c.code}},
                          {{"dialog", 1050719}, {"press", 204}},
                          {{"dialog", 1050719}, {"read", 203}}}}};
    std::ofstream(folder.path / "answers.json") << steps.dump();
    const fs::path saved = folder.path / "after.json";
    fs::remove(saved);
    const testsupport::ProgramRun run =
        testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-answers",
                              (folder.path / "answers.json").string(), "-save", saved.string()},
                             folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_TRUE(Has(run.lines, R"(the gadget 203 of "Ostrel OSL Editor" (1050719) shows ")" + std::string(c.status)))
        << Joined(run.lines);
    std::ifstream in(saved);
    const json after = json::parse(in, nullptr, false);
    const json second = SavedNode(after, "SecondOsl");
    EXPECT_EQ(second["parameters"].value(kCode, ""), c.code) << second.dump();
    const json first = SavedNode(after, "FirstOsl");
    EXPECT_EQ(first["parameters"].value(kCode, ""), "") << "the first node is left as it was: " << first.dump();
    if (c.code == tint) {
      // The compiled input with the source's default.
      const json& defaults = second["parameters"];
      EXPECT_TRUE(std::any_of(defaults.begin(), defaults.end(),
                              [](const json& value) { return value == json::array({1, 0.5, 0}); }))
          << defaults.dump();
    }
  }
}

}  // namespace osl_editor_answers_test
