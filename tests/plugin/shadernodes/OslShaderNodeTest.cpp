// OSL compilation over the core's parameter-list reader and the OSL graph node: listed
// parameters, compiling once per source, error lines and the title colour they set, a compile
// that could not run, port re-id and the compiled-parameters request.
#include "ShaderGraphNodeFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host_testing_app.h"
#include "ox_testing_nodes.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/osl/OslCompilation.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shadernodes/OstrelOslShader.h"

namespace osl_shader_node_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Two inputs with defaults and one colour output; the expected labels, ids and components in the
// tests below all follow from this text.
constexpr const char* kShader =
    "shader tinted(float Kd = 0.5, color tint = color(1, 0, 0), output color result = color(0)) { result = tint * Kd; }";
// The missing default value after the equals sign makes this a syntax error.
constexpr const char* kBroken = "shader tinted(float Kd = ) {}";

std::vector<std::string> Labels(const C4DOxParamSet* set) {
  std::vector<std::string> labels;
  for (const C4DOxParam* param : set->GetParams()) labels.push_back(param->label);
  return labels;
}

class OslCompile : public ShaderGraphNodeTest {
protected:
  void TearDown() override {
    // A scripted failure that was not used up would hit the next test's nodes, so it is cleared
    // even when a test stops early.
    OxTestingFailNextNodes(nullptr, 0);
    ShaderGraphNodeTest::TearDown();
  }
};

TEST_F(OslCompile, ListsTheShadersParametersAndOutputsWithoutThePrefix) {
  OslCompileState state;
  CompileOslShader(state, String(kShader), doc);
  ASSERT_TRUE(state.compiled);
  EXPECT_TRUE(state.errors.empty());
  EXPECT_EQ(Labels(state.parameters.params.get()), (std::vector<std::string>{"Kd", "tint"}));
  EXPECT_EQ(Labels(state.parameters.outputs.get()), std::vector<std::string>{"result"});
  const C4DOxParam* kd = state.parameters.params->GetParams().front();
  // Only the label drops the prefix. The name keeps "param_", and the host id is made from "osl."
  // and that full name.
  EXPECT_STREQ(kd->name.c_str(), "param_Kd");
  EXPECT_EQ(kd->hostId, Id("osl.param_Kd"));
  std::vector<std::string> components;
  // A colour output also gives one component each for r, g and b. Each is stored under the id of
  // its own name and refers back to the output it belongs to.
  for (const auto& [key, component] : state.parameters.components) {
    components.push_back(component.name);
    EXPECT_EQ(key, Id("osl." + component.name));
    EXPECT_EQ(component.outputId, Id("osl.param_result"));
  }
  // Sorted first, because the map is ordered by id and not by name.
  std::sort(components.begin(), components.end());
  EXPECT_EQ(components, (std::vector<std::string>{"param_result.b", "param_result.g", "param_result.r"}));
  EXPECT_EQ(OxTestingLastOslCompileThread(), 1) << "the code is set on a core thread";
}

TEST_F(OslCompile, CompilesOncePerSourceUntilReset) {
  OslCompileState state;
  // Each compile starts one core thread, so the growth of this count tells how many compiles
  // really ran.
  const int threads = OxTestingCoreThreadCount();
  CompileOslShader(state, String(kShader), doc);
  // The state is already compiled, so the broken source is not even looked at: no second thread
  // and no errors.
  CompileOslShader(state, String(kBroken), doc);
  EXPECT_EQ(OxTestingCoreThreadCount(), threads + 1);
  EXPECT_TRUE(state.errors.empty());
  const Int32 outputType = state.outputType;
  EXPECT_NE(outputType, 255);

  // Reset is what makes the state take a source again; without it the broken text would be ignored
  // as above.
  state.Reset();
  CompileOslShader(state, String(kBroken), doc);
  EXPECT_EQ(OxTestingCoreThreadCount(), threads + 2);
  EXPECT_FALSE(state.errors.empty());
  for (const std::string& line : state.errors) EXPECT_FALSE(line.empty());

  state.Reset();
  // An empty source counts as compiled, with no errors and no parameters.
  CompileOslShader(state, String(), doc);
  EXPECT_TRUE(state.compiled);
  EXPECT_TRUE(state.errors.empty());
  EXPECT_TRUE(state.parameters.params->GetParams().empty());
  EXPECT_NE(state.outputType, 255) << "an empty source keeps the output type";
}

TEST_F(OslCompile, ErrorLinesTravelAsOneTextAndComeBackAlike) {
  EXPECT_EQ(JoinOslCompileErrors({"A", "B"}), "A|||B");
  EXPECT_EQ(JoinOslCompileErrors({"A"}), "A");
  EXPECT_EQ(JoinOslCompileErrors({}), "");
  // The bars inside a line are spaced apart, so splitting at "|||" gives back two lines here and
  // not three.
  EXPECT_EQ(JoinOslCompileErrors({"x ||| y", "B"}), "x | | | y|||B") << "a separator inside a line";
}

// ---- the graph node

class OslNode : public OslCompile {
protected:
  GvNode* Osl() {
    GvNode* node = OstrelShaderNetwork::CreateGvNode(master, kOstrelOslNodeId, 0, 0, 0, nullptr);
    EXPECT_NE(node, nullptr);
    return node;
  }
  static OstrelOslShader* Op(GvNode* node) { return node->GetNodeData<OstrelOslShader>(); }
  // Read through GetParameter, so it is the colour the node itself reports, not a value looked up
  // in its container.
  static Vector Title(GvNode* node) {
    GeData color;
    node->GetParameter(DescID(GV_NODE_COLOR), color, DESCFLAGS_GET_NONE);
    return color.GetVector();
  }
  static String Status(GvNode* node) { return Data(node).GetString(OSL_COMPILE_RESULT_STR); }
  static std::vector<std::string> Errors(GvNode* node) {
    OstrelGvShaderNode wrapped(node);
    std::vector<std::string> lines;
    ReadOslCompileErrors(&wrapped, lines);
    return lines;
  }
};

TEST_F(OslNode, TheFirstOutputTakesOverTheMainPortAndItsWire) {
  GvNode* osl = Osl();
  GvNode* flat = Node("flat");
  ASSERT_EQ(osl->GetOutPortCount(), 1);
  // The wire is drawn before there is any code, so it hangs on the main port that the compile is
  // about to give a new id.
  Connect(osl, flat, Id("flat.color"));
  SetByUser(osl, OSL_CODE, GeData(String(kShader)));
  ASSERT_EQ(osl->GetOutPortCount(), 1);
  GvPort* out = osl->GetOutPort(0);
  // The port has to change its id in place. Removing it and adding a new one would give the same
  // id and count but lose the wire checked next.
  EXPECT_EQ(out->GetMainID(), Id("osl.param_result"));
  EXPECT_EQ(out->GetNrOfConnections(), 1) << "the wire stays";
  EXPECT_EQ(Status(osl), String("Successfully compiled"));
  EXPECT_EQ(Data(osl).GetFloat(Id("osl.param_Kd")), 0.5) << "defaults of new inputs";

  std::vector<Int32> inputs;
  Op(osl)->GetPortList(osl, GV_PORT_INPUT, inputs);
  EXPECT_EQ(inputs, (std::vector<Int32>{Id("osl.param_Kd"), Id("osl.param_tint")}));

  // A node with two outputs keeps its main port.
  GvNode* two = Osl();
  // The second output exists before the compile, which is what keeps the first one from being
  // taken over.
  two->AddPort(GV_PORT_OUTPUT, 1, false);
  SetByUser(two, OSL_CODE, GeData(String(kShader)));
  EXPECT_TRUE(two->GetOutPortFirstMainID(0));
}

TEST_F(OslNode, ErrorsTurnTheTitleRedAndACleanCompileRestoresIt) {
  GvNode* osl = Osl();
  EXPECT_EQ(Title(osl), kOslDefaultTitleColor) << "a first clean compile";
  const Vector mine(0.1, 0.4, 0.3);
  // The user's own colour has to be in place before the first failure, since that is when it is
  // saved for later.
  osl->SetParameter(DescID(GV_NODE_COLOR), GeData(mine), DESCFLAGS_SET_NONE);
  SetByUser(osl, OSL_CODE, GeData(String(kBroken)));
  EXPECT_EQ(Status(osl), String("Compiled with errors"));
  EXPECT_EQ(Title(osl), kOslErrorTitleColor);
  EXPECT_FALSE(Errors(osl).empty());
  // Key 1000 holds the number of stored lines and has to agree with what the reader returns.
  EXPECT_EQ(Data(osl).GetContainer(OSL_COMPILE_ERRORS).GetInt32(1000), static_cast<Int32>(Errors(osl).size()));
  // The title is already red at this second failure. Saving the current colour again would store
  // the error colour, and the user's would be lost.
  SetByUser(osl, OSL_CODE, GeData(String("shader x(float = 1) {}")));
  EXPECT_EQ(Data(osl).GetVector(OSL_LAST_TITLE_COLOR), mine) << "two failures keep the first colour";
  SetByUser(osl, OSL_CODE, GeData(String(kShader)));
  EXPECT_EQ(Title(osl), mine);
  EXPECT_TRUE(Errors(osl).empty());

  // Without code there is nothing to report, so the status is empty and not "Successfully
  // compiled".
  SetByUser(osl, OSL_CODE, GeData(String()));
  EXPECT_EQ(Status(osl), String());
}

TEST_F(OslNode, ACompileThatCouldNotRunIsShownOnceAndTriedAgainOnlyForNewCode) {
  GvNode* osl = Osl();
  // Just the next "osl" node fails, so the compile of the changed code at the end can succeed. The
  // console is emptied so that the message count starts from zero.
  OxTestingFailNextNodes("osl", 1);
  hosttest::ClearConsole();
  SetByUser(osl, OSL_CODE, GeData(String(kShader)));
  EXPECT_EQ(Status(osl), String("Compilation failed"));
  EXPECT_EQ(Title(osl), kOslErrorTitleColor);
  // Taken after the failed attempt. Asking for the output type and the description must not start
  // another thread, as such queries come often and would repeat the failure each time.
  const int threads = OxTestingCoreThreadCount();
  for (int i = 0; i < 3; ++i) Op(osl)->GetOutputType(osl);
  OwnedDescription description;
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  Op(osl)->GetDDescription(osl, description, flags);
  EXPECT_EQ(OxTestingCoreThreadCount(), threads) << "no retry on queries";
  const auto lines = hosttest::ConsoleLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("Failed to compile the OSL shader") != std::string::npos; }),
            1);
  // The added space makes the text differ from the one that failed, and that is enough for a new
  // attempt.
  SetByUser(osl, OSL_CODE, GeData(String(kShader) + String(" ")));
  EXPECT_EQ(Status(osl), String("Successfully compiled"));
}

TEST_F(OslNode, ConnectedInputsLeaveTheParametersGroup) {
  GvNode* osl = Osl();
  SetByUser(osl, OSL_CODE, GeData(String(kShader)));
  // Builds a new description on each call, because the connections change between the calls. The
  // parameters group itself has to be there every time, whatever has left it.
  auto shown = [&](Int32 id) {
    OwnedDescription description;
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    Op(osl)->GetDDescription(osl, description, flags);
    EXPECT_TRUE(description->GetParameterI(DescID(OSL_PARAMETERS_GROUP)));
    return description->GetParameterI(DescID(id)) != nullptr;
  };
  EXPECT_TRUE(shown(Id("osl.param_Kd")));
  // Only the wired input goes; tint has no wire and has to stay.
  Connect(Node("flat"), osl, Id("osl.param_Kd"));
  EXPECT_FALSE(shown(Id("osl.param_Kd")));
  EXPECT_TRUE(shown(Id("osl.param_tint")));
}

TEST_F(OslNode, CopiesAnswerTheRequestWithTheirOwnRecordWithoutCompiling) {
  GvNode* osl = Osl();
  SetByUser(osl, OSL_CODE, GeData(String(kShader)));
  const int threads = OxTestingCoreThreadCount();
  auto* copy = static_cast<GvNode*>(osl->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  // Two records with the same content but different addresses: a shared one would tie the copy to
  // the life of its source.
  const TranslatorUtilEntry* mine = GetOslNodeEntry(osl);
  const TranslatorUtilEntry* theirs = GetOslNodeEntry(copy);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(Labels(theirs->params.get()), (std::vector<std::string>{"Kd", "tint"}));
  // The clone has to bring its compiled parameters along, so answering for it starts no new core
  // thread.
  EXPECT_EQ(OxTestingCoreThreadCount(), threads);
  EXPECT_EQ(GetOslNodeEntry(Node("flat")), nullptr);
  EXPECT_EQ(GetOslNodeEntry(nullptr), nullptr);
  // Free takes a reference to a BaseList2D pointer, which a GvNode pointer cannot bind to, hence
  // the extra variable. The clone was never put into the graph, so the test has to free it.
  BaseList2D* element = copy;
  BaseList2D::Free(element);
}

}  // namespace

}  // namespace osl_shader_node_test
