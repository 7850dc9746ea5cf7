// The `host` program exports a document with an operator graph: the scene file carries one
// renderer operator per graph node, named under the operators object, with its selection and
// statements, the inputs in port order, the transform target's matrix, and the options
// linking the graph's root operator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "c4d.h"
#include "ox/ox.h"
#include "support/RenderScript.h"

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
                                             ";startFrame=0;endFrame=0;mask=65471;asciiOsc"});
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
  EXPECT_EQ(Str(assign, "selection"), "/Cube");

  const OtArray* statements = OxNodeGetArray(assign, OtString("assignment"));
  ASSERT_NE(statements, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(statements), 4u);
  EXPECT_EQ(std::string(OxArrayGetStr(statements, 0).c_str()), "visibility = 0");
  EXPECT_EQ(std::string(OxArrayGetStr(statements, 1).c_str()), "exposure = 1.5");
  EXPECT_EQ(std::string(OxArrayGetStr(statements, 2).c_str()), "subdiv_type = 'catclark'");
  EXPECT_EQ(std::string(OxArrayGetStr(statements, 3).c_str()), "subdiv_iterations = 2");

  // Inputs in port order, whatever order the connections were made in.
  const OtArray* inputs = OxOpGetInputs(merge);
  ASSERT_NE(inputs, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(inputs), 2u);
  EXPECT_EQ(OxArrayGetPtr(inputs, 0), assign);
  EXPECT_EQ(OxArrayGetPtr(inputs, 1), move);

  // The target's matrix: its offset in renderer units, z mirrored.
  const OtArray* matrix = OxNodeGetArray(move, OtString("matrix"));
  ASSERT_NE(matrix, nullptr);
  EXPECT_FLOAT_EQ(OxArrayGetMtx(matrix, 0)[3][1], 50.0f);

  EXPECT_EQ(OxNodeGetPtr(OxUniverseGetOptions(universe), OtString("operator")), merge);
  OxUniverseDestroy(universe);
  OxEnd();
  fs::remove_all(folder);
}

}  // namespace
