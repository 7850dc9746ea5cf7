// OSL nodes: setting "code" compiles the shader and gives the node its parameter list as an
// entry of its own; code that does not compile fills "compilation_errors"; compiled shaders
// compute what their code says.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ox_testing_osl.h"
#include "support/CoreFixture.h"

namespace osl_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using CoreOsl = CoreTest;

// The names come from the entry the node has at the time of the call. Setting "code" can give the
// node another entry, so a list read earlier says nothing about the node afterwards. Names are
// copied into strings, in the entry's own order, and the tests compare that order too.
std::vector<std::string> ParamNames(const OtNode* node) {
  std::vector<std::string> names;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  for (int i = 0; i < OxNodeEntryGetNumParams(entry); ++i) names.push_back(OxParamGetName(OxNodeEntryGetParameter(entry, i)).str());
  return names;
}
// A name's place in this list is the output index that links use: after the second shader is set,
// "param_result" is at place 1 here and OxNodeGetLinkOutput reports 1.
std::vector<std::string> OutputNames(const OtNode* node) {
  std::vector<std::string> names;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  for (int i = 0; i < OxNodeEntryGetNumOutputs(entry); ++i) names.push_back(OxParamGetName(OxNodeEntryGetOutput(entry, i)).str());
  return names;
}
// Gives an empty list both when the node has no "compilation_errors" parameter and when the
// parameter holds no lines. A test that must tell the two apart has to look the parameter up
// itself.
std::vector<std::string> CompileErrors(const OtNode* node) {
  std::vector<std::string> lines;
  if (!OxNodeLookUpUserParameter(node, "compilation_errors")) return lines;
  const OtArray* array = OxNodeGetArray(node, "compilation_errors");
  // The null check sits in the loop condition, so a parameter without an array gives no rounds
  // instead of a read through null.
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) lines.push_back(OxArrayGetStr(array, i).str());
  return lines;
}

// One parameter for each way a default can be written: a float with metadata, a constructor call,
// a negative int, a vector from a single number and a string. Two outputs of different types
// follow, so that their order and the type of the first can be checked.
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
  // Kept to compare pointers at the end: emptying the code must bring back this very entry, not
  // one that merely looks like it.
  const OtNodeEntry* bare = OxNodeGetNodeEntry(node);
  OxNodeSetStr(node, "code", kTint);
  EXPECT_STREQ(OxNodeEntryGetName(OxNodeGetNodeEntry(node)).c_str(), "osl");
  // The node's built-in parameters come first, then the shader's inputs in the order of their
  // declaration with "param_" in front. Outputs do not appear among them.
  EXPECT_EQ(ParamNames(node), (std::vector<std::string>{"name", "shadername", "code", "param_Kd", "param_tint",
                                                        "param_steps", "param_dir", "param_map"}));
  EXPECT_EQ(OutputNames(node), (std::vector<std::string>{"param_result", "param_mask"}));
  // The node's output type is that of the shader's first output: "result" is a color, so RGB,
  // although a float output follows it.
  EXPECT_EQ(OxNodeEntryGetOutputType(OxNodeGetNodeEntry(node)), OX_TYPE_RGB);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "param_Kd"), 0.5f);
  EXPECT_EQ(OxNodeGetRGB(node, "param_tint"), (OtRGB{1, 0.5f, 0.25f}));
  EXPECT_EQ(OxNodeGetInt(node, "param_steps"), -3);
  // The single 2 of the declaration fills all three components.
  EXPECT_EQ(OxNodeGetVec(node, "param_dir"), (OtVector{2, 2, 2}));
  EXPECT_STREQ(OxNodeGetStr(node, "param_map").c_str(), "a.png");
  EXPECT_STREQ(OxNodeGetStr(node, "code").c_str(), kTint) << "the code stays as set";
  EXPECT_TRUE(CompileErrors(node).empty());
  // The code was set on the test's own thread here. The last test sets code on a core thread and
  // expects 1 from the same call.
  EXPECT_EQ(OxTestingLastOslCompileThread(), 0);

  // Other code replaces the list; links into inputs that are gone go, links from outputs
  // follow them by name.
  OtNode* image = OxNode(universe_, "image", "/img");
  OtNode* flat = OxNode(universe_, "flat", "/flat");
  ASSERT_TRUE(OxNodeLink(image, "param_tint", node));
  ASSERT_TRUE(OxNodeLink(image, "param_Kd", node));
  ASSERT_TRUE(OxNodeLinkOutput(node, "param_result", flat, "color"));
  // This shader differs from kTint on purpose: it has no "tint", keeps "Kd" with another default,
  // and declares "mask" before "result", so "result" moves from output 0 to output 1.
  OxNodeSetStr(node, "code", "shader other(output float mask = 0, float Kd = 1, output color result = 0) {}");
  EXPECT_EQ(ParamNames(node), (std::vector<std::string>{"name", "shadername", "code", "param_Kd"}));
  EXPECT_EQ(OxNodeGetLink(node, "param_Kd", nullptr), image);
  EXPECT_EQ(OxNodeGetLink(node, "param_tint", nullptr), nullptr);
  // The start value of -1 is no valid output, so a call that leaves it untouched fails the
  // comparison with 1.
  int output = -1, component = 0;
  EXPECT_EQ(OxNodeGetLinkOutput(flat, "color", output, component), node);
  EXPECT_EQ(output, 1) << "param_result is the second output now";

  OxNodeSetStr(node, "code", "");
  EXPECT_EQ(OxNodeGetNodeEntry(node), bare) << "no code, no shader parameters";
  // An empty code leaves no "param_result" to link from, so the link into the other node goes as
  // well.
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
      {"shader s(int a = 1.5) {}", "<source>:1: error: the default value of 'a' is 'float', not 'int'"},
      {"shader s(color c = color(1, 2)) {}", "<source>:1: error: no matching constructor 'color(int, int)'"},
      {"shader s(float a = u) {}", "<source>:1: error: the default value of 'a' must be a constant ('u' is not)"},
      {"shader s(float a = 1, float a = 2) {}", "<source>:1: error: parameter 'a' declared twice"},
      {"shader s(float a = 1 float b = 2) {}", "<source>:1: error: ',' or ')' expected"},
      // The body is compiled too: errors of names and types are all said, each on its line.
      {"shader s(output color c = 0)\n{\n  c = k * 2;\n}", "<source>:3: error: 'k' was not declared in this scope"},
      {"shader s(output float f = 0) {\n  f = N;\n}", "<source>:2: error: cannot assign 'normal' to 'float'"},
      {"shader s() {\n\n  float f = frobnicate(u);\n}", "<source>:3: error: function 'frobnicate' is not declared"},
      {"shader s() { float f = mix(1, 2); }", "<source>:1: error: no matching function for call to 'mix(int, int)'"},
      {"shader s() {\n  float f = 1 +;\n}", "<source>:2: error: an expression expected, not ';'"},
      {"shader s() { break; }", "<source>:1: error: 'break' outside a loop"},
      {"shader s() { string t = \"a\" + \"b\"; }", "<source>:1: error: operator '+' cannot take 'string' and 'string'"},
      {"shader s() { float f = 1.5 % 2; }", "<source>:1: error: operator '%' cannot take 'float' and 'int' (it takes ints only)"},
      {"shader s() { color c = 0; float f = c[3]; }", "<source>:1: error: component index 3 is out of range (0 to 2)"},
      {"shader s() {\n  closure color c = 0;\n}", "<source>:2: error: unsupported type 'closure'"},
      {"shader s() { float f = 1; } shader t() {}", "<source>:1: error: only one shader per source, nothing after it ('shader')"},
      {"float helper(float x) { return x; }\nshader s() {}", "<source>:1: error: functions other than the shader are not supported ('helper')"},
      {"shader s() {\n  /* never closed\n}", "<source>:2: error: unterminated comment"},
      {"#define TWO 2\nshader s() {}", "<source>:1: error: preprocessor directives are not supported"},
  };
  OtNode* node = OxNode(universe_, "osl", "/osl");
  for (const auto& c : cases) {
    // Good code first gives the node a fourth parameter, "param_x", and clears what the row before
    // left. Without it the count of 3 below would not show that failing code takes the shader's
    // parameters away.
    OxNodeSetStr(node, "code", "shader ok(float x = 1) {}");
    OxNodeSetStr(node, "code", c.code);
    // The whole list is compared, so a second error that merely follows from the first fails the
    // row too.
    EXPECT_EQ(CompileErrors(node), std::vector<std::string>{c.error}) << c.code;
    // What remains is "name", "shadername" and "code".
    EXPECT_EQ(ParamNames(node).size(), 3u) << c.code;
  }
  OxNodeSetStr(node, "code", "surface s() {}");
  EXPECT_TRUE(CompileErrors(node).empty()) << "a clean read empties the errors";
  EXPECT_EQ(CompileErrors(node).size(), 0u);
  // The parameter itself stays on the node with no lines in it, which CompileErrors cannot show.
  EXPECT_NE(OxNodeLookUpUserParameter(node, "compilation_errors"), nullptr);
}

TEST_F(CoreOsl, SeveralErrorsAreAllSaidInTheirOrder) {
  OtNode* node = OxNode(universe_, "osl", "/osl");
  OxNodeSetStr(node, "code", "shader s(output color c = 0) {\n  c = a;\n  float f = c;\n  c = b;\n}");
  EXPECT_EQ(CompileErrors(node), (std::vector<std::string>{"<source>:2: error: 'a' was not declared in this scope",
                                                           "<source>:3: error: cannot assign 'color' to 'float'",
                                                           "<source>:4: error: 'b' was not declared in this scope"}));
}

// What a shader computes, run at one point: (u, v) = (0.25, 0.75), P = (u, v, 0),
// N = (0, 0, 1), I = (0, 0, -1); the first output's value.
TEST_F(CoreOsl, ShadersComputeWhatTheirCodeSays) {
  // Traces of the less obvious rows: 7 / 2 + 7 % 3 + 1.0 / 4 is 3 + 1 + 0.25. The for loop adds 0,
  // 1, 3 and 4, since 2 is skipped and 5 breaks, which gives 8. The row of logical operators is 0
  // + 1 * 2 + 1 * 4 + 1 * 8 = 14. With i = 5, i++ hands 5 to j and leaves 6, and --i brings both i
  // and k back to 5.
  const struct {
    const char* body;
    float r, g, b;
  } cases[] = {
      {"o = color(u, v, 0.5);", 0.25f, 0.75f, 0.5f},
      {"o = P + N * 2 - I;", 0.25f, 0.75f, 3},
      {"o = 7 / 2 + 7 % 3 + 1.0 / 4;", 4.25f, 4.25f, 4.25f},  // int division, then float
      {"o = 1 / 0.0 + 5 / 0 + 5 % 0;", 0, 0, 0},               // division by zero gives 0
      {"o = color(2, 4, 8) / color(2, 0, 4);", 1, 0, 2},
      {"float s = 0; for (int i = 0; i < 10; i++) { if (i == 2) continue; if (i > 4) break; s += i; } o = s;", 8, 8, 8},
      {"int i = 0; while (i < 5) i += 2; o = i;", 6, 6, 6},
      {"int i = 10; do { i++; } while (i < 5); o = i;", 11, 11, 11},
      {"o = u < 0.5 ? color(1, 0, 0) : color(0, 0, 1);", 1, 0, 0},
      {"if (v < 0.5) o = 1; else if (v < 1) o = 2; else o = 3;", 2, 2, 2},
      {"o = 0.5; if (u > 0) return; o = 1;", 0.5f, 0.5f, 0.5f},
      {"o = mix(color(0, 1, 2), color(2, 3, 4), 0.5);", 1, 2, 3},
      {"o = clamp(color(-1, 0.5, 2), 0, 1);", 0, 0.5f, 1},
      {"o = color(smoothstep(0, 1, 0.5), step(0.5, u), step(0.5, v));", 0.5f, 0, 1},
      {"o = color(pow(2, 3), fmod(7.5, 2), sqrt(16));", 8, 1.5f, 4},
      {"o = color(min(u, v), max(u, v), abs(-3));", 0.25f, 0.75f, 3},
      {"o = color(floor(-1.5), ceil(1.2), round(2.5));", -2, 2, 3},
      {"o = color(sin(M_PI / 2), cos(0), atan2(1, 1) * 4 / M_PI);", 1, 1, 1},
      {"o = color(dot(N, vector(0, 0, 3)), length(vector(3, 4, 0)), distance(P, point(0.25, 0.75, 2)));", 3, 5, 2},
      {"vector c = cross(vector(1, 0, 0), vector(0, 1, 0)); o = c;", 0, 0, 1},
      {"o = normalize(vector(0, 3, 4));", 0, 0.6f, 0.8f},
      {"color c = 0; c[0] = 1; c.g = 2; c.b += 3; c *= 2; o = c;", 2, 4, 6},
      {"float f = 2.9; int i = (int)f; o = color(i, int(-2.5), float(7) / 2);", 2, -2, 3.5f},
      {"int i = 5; int j = i++; int k = --i; o = color(i, j, k);", 5, 5, 5},
      {"o = (1 && 0) + (0 || 2) * 2 + !0 * 4 + (3 & 5) * 8;", 14, 14, 14},
      {"o = luminance(color(1, 1, 1));", 1, 1, 1},
      {"o = color(\"rgb\", 0.1, 0.2, 0.3);", 0.1f, 0.2f, 0.3f},
      {"string s = \"a\"; o = (s == \"a\") + (s != \"a\") * 2;", 1, 1, 1},
      {"float a = 1; { float a = 2; } o = a;", 1, 1, 1},  // an inner scope's own variable
  };
  for (const auto& c : cases) {
    const std::string code = std::string("shader t(output color o = 0) {\n") + c.body + "\n}";
    float out[3];
    char errors[512];
    // A row that does not compile or run stops the test here and prints its body and errors; the
    // values in out would mean nothing.
    ASSERT_TRUE(OxTestingRunOsl(code.c_str(), 0.25f, 0.75f, out, errors, sizeof errors)) << c.body << "\n" << errors;
    EXPECT_NEAR(out[0], c.r, 1e-5f) << c.body;
    EXPECT_NEAR(out[1], c.g, 1e-5f) << c.body;
    EXPECT_NEAR(out[2], c.b, 1e-5f) << c.body;
  }
}

// Each noise is sampled on a grid of 8 x 8 points and must keep to its range, repeat itself at the
// same point and differ between points.
TEST_F(CoreOsl, NoisesStayInTheirRangesAndVaryOverTheSurface) {
  const struct {
    const char* call;
    float low, high;
  } cases[] = {{"noise(P * 7.3)", 0, 1}, {"snoise(P * 7.3)", -1, 1}, {"noise(\"perlin\", P * 7.3)", -1, 1},
               {"cellnoise(P * 7.3)", 0, 1}, {"noise(u * 9.1, v * 9.1)", 0, 1}};
  for (const auto& c : cases) {
    const std::string code = std::string("shader t(output float o = 0) { o = ") + c.call + "; }";
    std::set<float> seen;
    for (int i = 0; i < 64; ++i) {
      float out[3];
      // Point i = 9 is (0.155, 0.175). The added 0.03 and 0.05 keep the first point away from the
      // origin, a lattice point, where gradient noise has a fixed value.
      ASSERT_TRUE(OxTestingRunOsl(code.c_str(), float(i % 8) / 8.0f + 0.03f, float(i / 8) / 8.0f + 0.05f, out)) << c.call;
      EXPECT_GE(out[0], c.low) << c.call;
      EXPECT_LE(out[0], c.high) << c.call;
      seen.insert(out[0]);
      float again[3];
      OxTestingRunOsl(code.c_str(), float(i % 8) / 8.0f + 0.03f, float(i / 8) / 8.0f + 0.05f, again);
      EXPECT_EQ(again[0], out[0]) << c.call << ": the same point gives the same value";
    }
    // More than half is asked, not all 64, because cellnoise holds one value for each unit cell:
    // scaled by 7.3 the grid falls into 7 x 7 = 49 cells.
    EXPECT_GT(seen.size(), 32u) << c.call;
  }
  // A colour noise has three fields of its own.
  float out[3];
  // P has z = 0 at every sampled point; adding 0.1 moves the lookup off the lattice plane there.
  ASSERT_TRUE(OxTestingRunOsl("shader t(output color o = 0) { o = noise(P * 5.3 + 0.1); }", 0.3f, 0.6f, out));
  EXPECT_NE(out[0], out[1]);
  EXPECT_NE(out[1], out[2]);
}

// The run has to end by itself and report failure. One loop does work in each round and the other
// has no condition and an empty body; if either were let run, the test would hang.
TEST_F(CoreOsl, ALoopWithoutEndStopsTheRun) {
  float out[3];
  EXPECT_FALSE(OxTestingRunOsl("shader t(output float o = 0) { o = 1; while (1) { o += 1; } }", 0, 0, out));
  EXPECT_FALSE(OxTestingRunOsl("shader t(output float o = 0) { for (;;) {} }", 0, 0, out));
}

TEST_F(CoreOsl, CodeSetOnACoreThreadAndReadBackFromAFile) {
  OtNode* node = OxNode(universe_, "osl", "/osl");
  // The thread gets a pointer to this local variable, so the wait further down has to come before
  // the function returns.
  struct Job {
    OtNode* node;
  } job{node};
  // Threads are counted as a difference, so that those started before this point do not matter.
  const int before = OxTestingCoreThreadCount();
  OtThread* thread = OxThreadCreate(
      [](void* data) -> unsigned {
        OxNodeSetStr(static_cast<Job*>(data)->node, "code", "shader s(float gain = 2) {}");
        return 0;
      },
      &job, OX_PRIORITY_HIGH);
  OxThreadWait(thread);
  OxThreadClose(thread);
  // Exactly one more thread: compiling the shader must not have started another one through the
  // core.
  EXPECT_EQ(OxTestingCoreThreadCount(), before + 1);
  EXPECT_EQ(OxTestingLastOslCompileThread(), 1);
  // The parameter exists only because the code has compiled by now. The 5 differs from the default
  // 2, so reading 5 back shows that the value was saved and not merely rebuilt from the code.
  OxNodeSetFlt(node, "param_gain", 5);

  const std::string path = (std::filesystem::temp_directory_path() / "core_osl_test.osc").string();
  ASSERT_TRUE(OxSceneWrite(universe_, path.c_str(), nullptr, nullptr));
  OtUniverse* other = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(other, path.c_str(), nullptr));
  OtNode* read = OxNodeLookUpByName(other, "/osl");
  ASSERT_NE(read, nullptr);
  // In the file the value belongs to a parameter that only the code creates, so loading must have
  // compiled the code and then applied the value.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(read, "param_gain"), 5.0f);
  OxUniverseDestroy(other);
  std::filesystem::remove(path);
}

}  // namespace

}  // namespace osl_test
