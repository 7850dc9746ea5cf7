// Operator graphs reaching the renderer: the assignment statements, selection texts, the
// operator translators of a whole graph (names, parameters, inputs in port order, the
// object's node, motion keys of the transform matrix) and their change tracking.
#include "OperatorGraphFixture.h"

#include "ox_testing.h"

#include "plugin/translators/scene/AssignmentStatements.h"
#include "plugin/translators/scene/OperatorSelection.h"

namespace operator_graph_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace operator_fixture;

namespace {

// ---- statements

TEST_F(OperatorGraphTranslatorTest, EveryEntryModeGivesItsStatements) {
  // One translator serves all the rows below. What changes from row to row is the container that
  // holds the entry's mode and values.
  GvNode* node = Node("set_parameter", "Assign");
  OstrelGvOperatorTranslator translator(node, &context);
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  // The shader rows expect the text 'mix1', so the name is preset before EnsureNode makes the node
  // that carries it.
  TestTranslator* shader = Make(material, "standard_surface");
  shader->SetPresetNodeName("mix1");
  shader->EnsureNode();
  // With a scale of 2 the displacement height 3.0 comes out as 6, while the padding 0.5 in the
  // same row stays 0.5. A scale applied to the wrong value would show there.
  context.SetUnitScale(2.0);

  using Values = std::vector<std::pair<Int32, GeData>>;
  // The values are keyed by their offset inside an entry, without the entry's base, and the
  // statements are listed in the order in which they must be appended.
  struct Case {
    Int32 mode;
    Values values;
    std::vector<std::string> statements;
  };
  // Unset input differs by mode: an expression entry without text still gives one empty statement,
  // but a shader, displacement or unknown mode without input gives none. The blanks around " n "
  // are kept, and a subdivision type outside the list leaves an empty text in the first place so
  // that the iterations statement still follows.
  const std::vector<Case> cases = {
      {kAssignExpression, {}, {""}},
      {kAssignExpression, {{ASSIGN_EXPRESSION, GeData(String("visibility = 0"))}}, {"visibility = 0"}},
      {kAssignFloat, {{ASSIGN_PARAMETER, GeData(String("exposure"))}, {ASSIGN_FLOAT, GeData(1.5)}}, {"exposure = 1.5"}},
      {kAssignColor, {{ASSIGN_PARAMETER, GeData(String("base_color"))}, {ASSIGN_COLOR, GeData(Vector(0.5, 0.25, 1))}},
       {"base_color = (0.5000, 0.2500, 1.0000)"}},
      {kAssignInteger, {{ASSIGN_PARAMETER, GeData(String(" n "))}, {ASSIGN_INTEGER, GeData(Int32(-3))}}, {" n  = -3"}},
      {kAssignShader, {{ASSIGN_SHADER, GeData(material)}}, {"shader = 'mix1'"}},
      {kAssignShader, {{ASSIGN_SHADER, GeData(material)}, {ASSIGN_SHADER_USE_INDEX, GeData(true)},
                       {ASSIGN_SHADER_INDEX, GeData(Int32(2))}},
       {"shader[2] = 'mix1'"}},
      {kAssignShader, {}, {}},
      // No usable material: the overrides still come, the height in renderer units.
      {kAssignDisplacement, {{ASSIGN_DISPLACEMENT, GeData(material)}, {ASSIGN_DISP_OVERRIDE, GeData(true)},
                             {ASSIGN_DISP_HEIGHT, GeData(3.0)}, {ASSIGN_DISP_PADDING, GeData(0.5)},
                             {ASSIGN_DISP_AUTOBUMP, GeData(true)}},
       {"disp_height = 6", "disp_padding = 0.5", "disp_zero_value = 0", "disp_autobump = True"}},
      {kAssignDisplacement, {}, {}},
      {kAssignSubdivision, {{ASSIGN_SUBDIV_TYPE, GeData(Int32(1))}, {ASSIGN_SUBDIV_ITERATIONS, GeData(Int32(2))}},
       {"subdiv_type = 'catclark'", "subdiv_iterations = 2"}},
      {kAssignSubdivision, {{ASSIGN_SUBDIV_TYPE, GeData(Int32(7))}}, {"", "subdiv_iterations = 0"}},
      {kAssignTransform, {},
       {"matrix = [[1.0000 0.0000 -0.0000 0.0000 0.0000 1.0000 -0.0000 0.0000 -0.0000 -0.0000 1.0000 0.0000 0.0000 "
        "0.0000 -0.0000 1.0000]]"}},
      {99, {}, {}},
  };
  for (const Case& c : cases) {
    BaseContainer data;
    // Entry 1 is filled rather than entry 0, so code that ignored the index and read from the
    // first entry's base would find nothing here.
    data.SetInt32(AssignmentBase(1) + ASSIGN_MODE, c.mode);
    for (const auto& [offset, value] : c.values) data.SetData(AssignmentBase(1) + offset, value);
    // AppendAssignmentStrings adds to the vector it is given, so each row starts with an empty
    // one.
    std::vector<String> statements;
    AppendAssignmentStrings(&translator, data, 1, statements);
    EXPECT_EQ(Texts(statements), c.statements) << "mode " << c.mode;
  }
  // This translator was not handed to a graph, so the test has to delete it.
  delete shader;
}

TEST_F(OperatorGraphTranslatorTest, TransformEntryCarriesTheTargetInTheReferenceFrameAndUnits) {
  GvNode* node = Node("set_parameter", "Assign");
  OstrelGvOperatorTranslator translator(node, &context);
  BaseObject* target = Add(Onull, "Target");
  target->SetMg(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  BaseObject* reference = Add(Onull, "Reference");
  // Both matrices have unit axes, which reduces the change of frame to a subtraction of offsets:
  // (1, 2, 3) minus (1, 0, 0). A result that ignored the reference would begin with 10 instead of
  // 0.
  reference->SetMg(Matrix(Vector(1, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  BaseContainer data;
  data.SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignTransform);
  data.SetLink(AssignmentBase(0) + ASSIGN_TRANSFORM, target);
  // The reference link counts for selection type 0. With another type the target would be written
  // in world space, as the next test expects.
  data.SetInt32(OPERATOR_NODE_SELECTION_TYPE, 0);
  data.SetLink(OPERATOR_NODE_TRANSFORM_REFERENCE, reference);
  context.SetUnitScale(10.0);
  std::vector<String> statements;
  AppendAssignmentStrings(&translator, data, 0, statements);
  ASSERT_EQ(statements.size(), 1u);
  // Offset (0, 2, 3) in the reference's frame, times 10, z mirrored.
  EXPECT_NE(statements[0].GetUtf8().find("0.0000 20.0000 -30.0000 1.0000]]"), std::string::npos) << statements[0].GetUtf8();
}

TEST_F(OperatorGraphTranslatorTest, TheTransformTargetIsTheLinkedObjectNotItsCounterpartInTheJobsDocument) {
  GvNode* node = Node("set_parameter", "Assign");
  OstrelGvOperatorTranslator translator(node, &context);
  // The target lives in a document of its own, apart from the fixture's doc, so the link leads out
  // of the document that the context renders.
  BaseDocument* user = BaseDocument::Alloc();
  BaseObject* target = BaseObject::Alloc(Onull);
  target->SetName(String("Target"));
  user->InsertObject(target, nullptr, nullptr);
  target->SetMg(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  // The job's document holds an object at the same place that was moved elsewhere.
  BaseObject* counterpart = Add(Onull, "Target");
  // The counterpart shares the name and the place in the hierarchy but no coordinate with the
  // target. Had it been looked up instead of the link, the text would end in 7, 8 and -9.
  counterpart->SetMg(Matrix(Vector(7, 8, 9), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  BaseContainer data;
  data.SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignTransform);
  data.SetLink(AssignmentBase(0) + ASSIGN_TRANSFORM, target);
  data.SetInt32(OPERATOR_NODE_SELECTION_TYPE, 2);  // no reference object
  std::vector<String> statements;
  AppendAssignmentStrings(&translator, data, 0, statements);
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_NE(statements[0].GetUtf8().find("1.0000 2.0000 -3.0000 1.0000]]"), std::string::npos) << statements[0].GetUtf8();
  // The document owns the target that was inserted into it, so this call frees both.
  BaseDocument::Free(user);
}

// ---- selection texts

TEST_F(OperatorGraphTranslatorTest, SelectionTextsSplitAndMoveIntoTheProcedural) {
  // Blanks separate words only outside parentheses, and nesting is counted: in ".(a (b) c) d" the
  // first closing bracket does not end the group. A blank right after a dot does not split either,
  // which keeps "a. b" whole.
  const std::vector<std::pair<const char*, std::vector<std::string>>> splits = {
      {"  x   y ", {"x", "y"}},
      {"a.(b c) d", {"a.(b c)", "d"}},
      {".(a (b) c) d", {".(a (b) c)", "d"}},
      {"a. b", {"a. b"}},
      {"", {}},
  };
  for (const auto& [text, words] : splits) {
    std::vector<std::string> found;
    SplitSelectionWords(text, found);
    EXPECT_EQ(found, words) << text;
  }
  // The words and, or and not and the brackets pass through, and the other words get the
  // procedural's path in front. A relative name gains a slash, so a becomes /proc/a, while /b/c
  // already has one and becomes /proc/b/c.
  EXPECT_EQ(ProceduralSelection("/proc", "(a or /b/c) and not d"), "(/proc/a or /proc/b/c) and not /proc/d");
  EXPECT_EQ(ProceduralSelection("/proc", "( x )"), "( /proc/x )");
  // Some types are selected by node type and others by node entry, hence @type here and @node in
  // the next check. An index outside the list gives an empty selection.
  EXPECT_EQ(NodeTypeSelection(3), "*.(@type=='driver')");
  EXPECT_EQ(NodeTypeSelection(5), "*.(@node=='polymesh')");
  EXPECT_EQ(NodeTypeSelection(9), "");
}

TEST_F(OperatorGraphTranslatorTest, LinkStampsFollowTransformEntriesAndTheSelectionReference) {
  GvNode* node = Node("set_parameter", "Assign");
  BaseObject* moved = Add(Onull, "Moved");
  // The three entries cover the three outcomes: an expression entry, a transform entry with a link
  // and a transform entry without one. The stamps keep one place per entry, with 0 where nothing
  // is linked, so a stamp can be compared with the earlier one at the same index.
  Data(node).SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, 3);
  Data(node).SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignExpression);
  Data(node).SetInt32(AssignmentBase(1) + ASSIGN_MODE, kAssignTransform);
  Data(node).SetLink(AssignmentBase(1) + ASSIGN_TRANSFORM, moved);
  Data(node).SetInt32(AssignmentBase(2) + ASSIGN_MODE, kAssignTransform);
  Data(node).SetInt32(OPERATOR_NODE_SELECTION_TYPE, 1);
  Data(node).SetLink(OPERATOR_NODE_TRANSFORM_REFERENCE, moved);
  std::vector<Int32> stamps;
  // Starting from -1 proves that the call itself writes the 0 expected below for a selection type
  // that has no use for the reference.
  Int32 selection = -1;
  CollectTransformLinkStamps(node, doc, stamps, selection);
  EXPECT_EQ(stamps, (std::vector<Int32>{0, static_cast<Int32>(moved->GetDirty(4)), 0}));
  EXPECT_EQ(selection, 0);
  // The reference link was there all along. Changing the type alone makes its stamp count.
  Data(node).SetInt32(OPERATOR_NODE_SELECTION_TYPE, 0);
  CollectTransformLinkStamps(node, doc, stamps, selection);
  EXPECT_EQ(selection, static_cast<Int32>(moved->GetDirty(4)));
}

// ---- a whole graph

TEST_F(OperatorGraphTranslatorTest, GraphBecomesLinkedOperatorsAndTheObjectStandsForItsRoot) {
  GvNode* assign = Node("set_parameter", "Assign");
  GvNode* move = Node("set_transform", "Move");
  GvNode* disabled = Node("merge", "Off");
  GvNode* merge = Node("merge", "Merge");
  BaseContainer& a = Data(assign);
  a.SetInt32(OPERATOR_NODE_SELECTION_TYPE, 0);
  // The type 0 set above takes this text as the selection. The merge node keeps its default type
  // and so gets a selection by node entry instead.
  a.SetString(OPERATOR_NODE_SELECTION_EXPR, String("/a/*"));
  a.SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, 3);
  a.SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignExpression);
  a.SetString(AssignmentBase(0) + ASSIGN_EXPRESSION, String("x = 1"));
  a.SetInt32(AssignmentBase(1) + ASSIGN_MODE, kAssignSubdivision);
  // The switch belongs to the entry, not to a statement. This subdivision entry yields two
  // statements, so both must come out disabled.
  a.SetBool(AssignmentBase(1) + ASSIGN_ENABLE, false);
  a.SetInt32(AssignmentBase(2) + ASSIGN_MODE, kAssignExpression);
  a.SetString(AssignmentBase(2) + ASSIGN_EXPRESSION, String("y = 2"));
  BaseObject* target = Add(Onull, "Target");
  Data(move).SetLink(OPERATOR_NODE_TARGET_OBJECT, target);
  // A disabled node stays in the graph and among the inputs of the merge. It is only exported with
  // its enable parameter off.
  disabled->SetParameter(DescID(GV_NODE_ENABLE), GeData(false), DESCFLAGS_SET_NONE);
  // Inputs in port order, a gap left by a removed port dropping nothing.
  OstrelShaderNetwork::ConnectGvNodes(move, kOperatorOutput, merge, 10002);
  // The connections are made in the order 10002, 10000, 10003, with 10001 left free, so inputs
  // listed in order of connection would put Move before Assign.
  OstrelShaderNetwork::ConnectGvNodes(assign, kOperatorOutput, merge, 10000);
  OstrelShaderNetwork::ConnectGvNodes(disabled, kOperatorOutput, merge, 10003);
  OstrelShaderNetwork::ConnectToGvRoot(merge, kOperatorOutput, kOperatorRootInputPort);

  // With the core's profiler on, every step of every operator is timed under its signature.
  OxProfileSetFileName("operators-profile.json");
  // The 3 is the number of motion steps. It comes back as three timed exports of the merge node
  // and as three keys of the transform matrix.
  OxOperatorTranslator* translator = ExportObject(3);
  OxProfileSetFileName(nullptr);
  size_t timedSteps = 0;
  for (const OxTestingProfileScope& scope : OxTestingProfileScopes())
    if (scope.scope == "virtual void OstrelGvOperatorTranslator::Export(int)" && scope.node == NodeOf(merge)) ++timedSteps;
  EXPECT_EQ(timedSteps, 3u);
  // One translator per graph node, the disabled one included.
  ASSERT_EQ(translator->GetChildren().size(), 4u);
  EXPECT_EQ(Name(NodeOf(assign)), "/Operators|Assign");
  EXPECT_EQ(translator->GetNameSuffix(), "/Operators");
  // The object has no node of its own: its translator answers with the node of the operator
  // connected to the graph's root, so a link to the object leads to the merge.
  EXPECT_EQ(translator->GetNode(), NodeOf(merge));
  EXPECT_TRUE(OxNodeIs(NodeOf(merge), "merge"));

  const OtArray* inputs = OxOpGetInputs(NodeOf(merge));
  ASSERT_NE(inputs, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(inputs), 3u);
  EXPECT_EQ(OxArrayGetPtr(inputs, 0), NodeOf(assign));
  EXPECT_EQ(OxArrayGetPtr(inputs, 1), NodeOf(move));
  EXPECT_EQ(OxArrayGetPtr(inputs, 2), NodeOf(disabled));
  EXPECT_FALSE(OxNodeGetBool(NodeOf(disabled), OtString("enable")));
  EXPECT_TRUE(OxNodeGetBool(NodeOf(merge), OtString("enable")));
  EXPECT_EQ(std::string(OxNodeGetStr(NodeOf(merge), OtString("selection")).c_str()), "*.(@node=='polymesh')");

  OtNode* setParameter = NodeOf(assign);
  EXPECT_EQ(std::string(OxNodeGetStr(setParameter, OtString("selection")).c_str()), "/a/*");
  EXPECT_EQ(StringArray(setParameter, "assignment"),
            (std::vector<std::string>{"x = 1", "subdiv_type = 'none'", "subdiv_iterations = 0", "y = 2"}));
  const OtArray* enables = OxNodeGetArray(setParameter, OtString("enable_assignment"));
  ASSERT_EQ(OxArrayGetNumElements(enables), 4u);
  // One flag per statement: entry 0 gives the first, entry 1 the next two and entry 2 the last.
  const std::vector<bool> expected = {true, false, false, true};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(OxArrayGetBool(enables, k), expected[k]) << k;

  // The transform matrix: one key per motion step.
  const OtArray* matrix = OxNodeGetArray(NodeOf(move), OtString("matrix"));
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(OxArrayGetNumKeys(matrix), 3);
  EXPECT_EQ(OxArrayGetNumElements(matrix), 1u);

  // Linking the object again relinks, never doubles, the inputs.
  static_cast<OstrelGvOperatorTranslator*>(context.FindTranslator(merge))->ConnectOperatorInputs();
  EXPECT_EQ(OxArrayGetNumElements(OxOpGetInputs(NodeOf(merge))), 3u);
}

TEST_F(OperatorGraphTranslatorTest, AnUnconnectedRootGivesNoNode) {
  Node("merge", "Lonely");
  OxOperatorTranslator* translator = ExportObject();
  // The unconnected operator still gets its translator. Only the connection to the root port
  // decides what the object's translator returns as its node.
  EXPECT_EQ(translator->GetChildren().size(), 1u);
  EXPECT_EQ(translator->GetNode(), nullptr);
}

TEST_F(OperatorGraphTranslatorTest, MovingTheTransformTargetMakesOperatorAndObjectDirty) {
  GvNode* move = Node("set_transform", "Move");
  BaseObject* target = Add(Onull, "Target");
  Data(move).SetLink(OPERATOR_NODE_TARGET_OBJECT, target);
  OstrelShaderNetwork::ConnectToGvRoot(move, kOperatorOutput, kOperatorRootInputPort);
  OxOperatorTranslator* translator = ExportObject();
  AbstractTranslator* child = context.FindTranslator(move);
  child->SetDirtyTracking(true);
  translator->SetDirtyTracking(true);
  // The check before the change shows that the export left nothing dirty, so what follows can come
  // only from the target.
  EXPECT_FALSE(child->ProbeDirty());
  target->SetDirty(DIRTYFLAGS_DATA);  // the user changed its position
  // Neither the graph node nor the operator object was touched. The change reaches the child
  // through its link to the target, and the object's translator through its child.
  EXPECT_TRUE(child->IsDirty());
  EXPECT_NE(child->GetDirtyFlags() & kDirtyMatrix, 0);
  EXPECT_TRUE(translator->IsDirty());
  EXPECT_NE(translator->GetDirtyFlags() & kDirtyMatrix, 0);
}

}  // namespace

}  // namespace operator_graph_translator_test
