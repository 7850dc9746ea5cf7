// OSL nodes: setting "code" reads the shader's parameter list into the node's own entry;
// a list the reader cannot take fills "compilation_errors".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CoreFixture.h"

namespace osl_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using CoreOsl = CoreTest;

std::vector<std::string> ParamNames(const OtNode* node) {
  std::vector<std::string> names;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  for (int i = 0; i < OxNodeEntryGetNumParams(entry); ++i) names.push_back(OxParamGetName(OxNodeEntryGetParameter(entry, i)).str());
  return names;
}
std::vector<std::string> OutputNames(const OtNode* node) {
  std::vector<std::string> names;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  for (int i = 0; i < OxNodeEntryGetNumOutputs(entry); ++i) names.push_back(OxParamGetName(OxNodeEntryGetOutput(entry, i)).str());
  return names;
}
std::vector<std::string> CompileErrors(const OtNode* node) {
  std::vector<std::string> lines;
  if (!OxNodeLookUpUserParameter(node, "compilation_errors")) return lines;
  const OtArray* array = OxNodeGetArray(node, "compilation_errors");
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) lines.push_back(OxArrayGetStr(array, i).str());
  return lines;
}

constexpr const char* kTint = R"(// a tint
shader tint(float Kd = 0.5 [[ string label = "Kd" ]],
            color tint = color(1, 0.5, 0.25),
            int steps = -3, vector dir = 2, string map = "a.png",
            output color result = 0, output float mask = 1) {
  result = tint * Kd;
})";

TEST_F(CoreOsl, CodeGivesTheNodeItsParametersAndOutputs) {
  OtNode* node = OxNode(universe_, "osl", "/osl");
  ASSERT_NE(node, nullptr);
  const OtNodeEntry* bare = OxNodeGetNodeEntry(node);
  OxNodeSetStr(node, "code", kTint);
  EXPECT_STREQ(OxNodeEntryGetName(OxNodeGetNodeEntry(node)).c_str(), "osl");
  EXPECT_EQ(ParamNames(node), (std::vector<std::string>{"name", "shadername", "code", "param_Kd", "param_tint",
                                                        "param_steps", "param_dir", "param_map"}));
  EXPECT_EQ(OutputNames(node), (std::vector<std::string>{"param_result", "param_mask"}));
  EXPECT_EQ(OxNodeEntryGetOutputType(OxNodeGetNodeEntry(node)), OX_TYPE_RGB);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "param_Kd"), 0.5f);
  EXPECT_EQ(OxNodeGetRGB(node, "param_tint"), (OtRGB{1, 0.5f, 0.25f}));
  EXPECT_EQ(OxNodeGetInt(node, "param_steps"), -3);
  EXPECT_EQ(OxNodeGetVec(node, "param_dir"), (OtVector{2, 2, 2}));
  EXPECT_STREQ(OxNodeGetStr(node, "param_map").c_str(), "a.png");
  EXPECT_STREQ(OxNodeGetStr(node, "code").c_str(), kTint) << "the code stays as set";
  EXPECT_TRUE(CompileErrors(node).empty());
  EXPECT_EQ(OxTestingLastOslCompileThread(), 0);

  // Other code replaces the list; links into inputs that are gone go, links from outputs
  // follow them by name.
  OtNode* image = OxNode(universe_, "image", "/img");
  OtNode* flat = OxNode(universe_, "flat", "/flat");
  ASSERT_TRUE(OxNodeLink(image, "param_tint", node));
  ASSERT_TRUE(OxNodeLink(image, "param_Kd", node));
  ASSERT_TRUE(OxNodeLinkOutput(node, "param_result", flat, "color"));
  OxNodeSetStr(node, "code", "shader other(output float mask = 0, float Kd = 1, output color result = 0) {}");
  EXPECT_EQ(ParamNames(node), (std::vector<std::string>{"name", "shadername", "code", "param_Kd"}));
  EXPECT_EQ(OxNodeGetLink(node, "param_Kd", nullptr), image);
  EXPECT_EQ(OxNodeGetLink(node, "param_tint", nullptr), nullptr);
  int output = -1, component = 0;
  EXPECT_EQ(OxNodeGetLinkOutput(flat, "color", output, component), node);
  EXPECT_EQ(output, 1) << "param_result is the second output now";

  OxNodeSetStr(node, "code", "");
  EXPECT_EQ(OxNodeGetNodeEntry(node), bare) << "no code, no shader parameters";
  EXPECT_EQ(OxNodeGetLink(flat, "color", nullptr), nullptr);
}

TEST_F(CoreOsl, MalformedListsFillTheErrors) {
  const struct {
    const char* code;
    const char* error;
  } cases[] = {
      {"float f() { return 1; }", "<source>:1: error: no shader declaration"},
      {"shader s(float a = 1,\n  matrix m = 1) {}", "<source>:2: error: unsupported parameter type 'matrix'"},
      {"shader s(float a) {}", "<source>:1: error: parameter 'a' has no default value"},
      {"shader s(int a = 1.5) {}", "<source>:1: error: cannot read the default value of 'a'"},
      {"shader s(color c = color(1, 2)) {}", "<source>:1: error: cannot read the default value of 'c'"},
      {"shader s(float a = 1, float a = 2) {}", "<source>:1: error: parameter 'a' declared twice"},
      {"shader s(float a = 1 float b = 2) {}", "<source>:1: error: ',' or ')' expected"},
  };
  OtNode* node = OxNode(universe_, "osl", "/osl");
  for (const auto& c : cases) {
    OxNodeSetStr(node, "code", "shader ok(float x = 1) {}");
    OxNodeSetStr(node, "code", c.code);
    EXPECT_EQ(CompileErrors(node), std::vector<std::string>{c.error}) << c.code;
    EXPECT_EQ(ParamNames(node).size(), 3u) << c.code;
  }
  OxNodeSetStr(node, "code", "surface s() {}");
  EXPECT_TRUE(CompileErrors(node).empty()) << "a clean read empties the errors";
  EXPECT_EQ(CompileErrors(node).size(), 0u);
  EXPECT_NE(OxNodeLookUpUserParameter(node, "compilation_errors"), nullptr);
}

TEST_F(CoreOsl, CodeSetOnACoreThreadAndReadBackFromAFile) {
  OtNode* node = OxNode(universe_, "osl", "/osl");
  struct Job {
    OtNode* node;
  } job{node};
  const int before = OxTestingCoreThreadCount();
  OtThread* thread = OxThreadCreate(
      [](void* data) -> unsigned {
        OxNodeSetStr(static_cast<Job*>(data)->node, "code", "shader s(float gain = 2) {}");
        return 0;
      },
      &job, OX_PRIORITY_HIGH);
  OxThreadWait(thread);
  OxThreadClose(thread);
  EXPECT_EQ(OxTestingCoreThreadCount(), before + 1);
  EXPECT_EQ(OxTestingLastOslCompileThread(), 1);
  OxNodeSetFlt(node, "param_gain", 5);

  const std::string path = (std::filesystem::temp_directory_path() / "core_osl_test.osc").string();
  ASSERT_TRUE(OxSceneWrite(universe_, path.c_str(), nullptr, nullptr));
  OtUniverse* other = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(other, path.c_str(), nullptr));
  OtNode* read = OxNodeLookUpByName(other, "/osl");
  ASSERT_NE(read, nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(read, "param_gain"), 5.0f);
  OxUniverseDestroy(other);
  std::filesystem::remove(path);
}

}  // namespace

}  // namespace osl_test
