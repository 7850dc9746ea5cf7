// The operator graph node: defaults, kind, title and colour, ports and their compaction,
// description and enabling rules, include targets and looks, the upgrade of stored nodes.
#include "OperatorGraphFixture.h"

#include <fstream>
#include <utility>

#include "c4d_memory.h"
#include "c4d_graphview.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/operator/AssignmentEntries.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "support/TempFolderTree.h"

namespace operator_graph_node_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using OperatorNode = OperatorGraphTest;

// Creates the node directly through the graph master instead of the fixture's Node(), which would
// pass an operator entry. The merge kind and the selection values therefore come from the node's
// own initialisation.
TEST_F(OperatorNode, NewNodeIsAMergeSelectingPolygonMeshesWithEveryEntrysDefaults) {
  GvNode* node = master->CreateNode(master->GetRoot(), kOstrelOperatorNodeId, nullptr, 0, 0);
  ASSERT_NE(node, nullptr);
  const BaseContainer& data = Data(node);
  EXPECT_EQ(data.GetInt32(OPERATOR_NODE_KIND), EntryIds::kMerge);
  EXPECT_EQ(data.GetInt32(OPERATOR_NODE_SELECTION_TYPE), 1);
  EXPECT_EQ(data.GetInt32(OPERATOR_NODE_SELECTION_NODE_TYPE), 5);
  EXPECT_EQ(data.GetString(OPERATOR_NODE_SELECTION_EXPR), String());
  EXPECT_EQ(data.GetString(OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR), String("*"));
  EXPECT_EQ(data.GetInt32(OPERATOR_NODE_TARGET_LIST), kIncludeTargetDefault);
  EXPECT_TRUE(data.GetBool(OPERATOR_NODE_DEFAULTS_APPLIED));
  EXPECT_TRUE(data.GetBool(OPERATOR_NODE_ENTRY_DEFAULTS_WRITTEN));
  // The parameters of every operator kind lie side by side.
  EXPECT_EQ(data.GetVector(Id("set_transform.scale")), Vector(1.0));
  // Parameter ids are hashes of "entry.parameter", so the values of kinds other than merge can sit
  // in the same container without meeting.
  EXPECT_TRUE(data.GetBool(Id("materialx.assign_materials")));
  EXPECT_EQ(data.GetString(Id("string_replace.match")), String());
  // GetString() gives an empty string for a missing id as well, so the line above would pass with
  // nothing stored. The pointer shows that the empty default was really written.
  EXPECT_NE(data.GetDataPointer(Id("string_replace.match")), nullptr);
}

TEST_F(OperatorNode, KindFromTheEditorIsFixedAndNamesTheTitleAndColour) {
  GvNode* node = Node("set_parameter", "Assign");
  EXPECT_EQ(Data(node).GetInt32(OPERATOR_NODE_KIND), EntryIds::kSetParameter);
  // A node made from an operator entry keeps that kind, so the choice is marked as not shown; the
  // description test below checks that the item is then hidden.
  EXPECT_FALSE(Data(node).GetBool(OPERATOR_NODE_KIND_SHOWN));
  EXPECT_TRUE(Op(node)->IsSetParameterOperator(node));
  EXPECT_EQ(Op(node)->GetNodeEntryName(node), String("set_parameter"));
  EXPECT_EQ(Op(node)->GetTitle(node), String("Assign (set_parameter)"));
  EXPECT_EQ(Op(node)->GetNodeColor(node), Vector(240.0 / 255.0, 240.0 / 255.0, 180.0 / 255.0));
  GeData color;
  // The host asks for the colour as a parameter, so this route has to give the renderer's operator
  // colour just as the direct call above does.
  node->GetParameter(DescID(GV_NODE_COLOR), color, DESCFLAGS_GET_NONE);
  EXPECT_EQ(color.GetVector(), C4DOxOperators::GetNodeColor());

  // A kind the renderer does not know: no entry, the bare name, the base colour.
  Data(node).SetInt32(OPERATOR_NODE_KIND, 12345);
  EXPECT_EQ(Op(node)->GetNodeEntryName(node), String());
  EXPECT_EQ(Op(node)->GetTitle(node), String("Assign"));
  EXPECT_NE(Op(node)->GetNodeColor(node), C4DOxOperators::GetNodeColor());
}

TEST_F(OperatorNode, LateDefaultsFillOnlyWhatIsMissingAndKeepTheKind) {
  GvNode* node = Node("set_transform");
  // Replacing the whole container also removes the flags that say the defaults were applied, which
  // leaves the node looking like one loaded with only three values.
  BaseContainer stored;
  stored.SetInt32(OPERATOR_NODE_KIND, EntryIds::kSetTransform);
  stored.SetInt32(OPERATOR_NODE_SELECTION_TYPE, 0);
  stored.SetString(OPERATOR_NODE_SELECTION_EXPR, String("/a/*"));
  Data(node) = stored;
  OperatorDescription description;
  // Asking for the description is what triggers the late defaults. The stored selection type 0
  // differs from the default 1, so finding 0 afterwards proves that it was not overwritten, while
  // the absent procedural expression receives its "*".
  ASSERT_TRUE(Describe(node, description));
  EXPECT_EQ(Data(node).GetInt32(OPERATOR_NODE_KIND), EntryIds::kSetTransform);
  EXPECT_EQ(Data(node).GetInt32(OPERATOR_NODE_SELECTION_TYPE), 0);
  EXPECT_EQ(Data(node).GetString(OPERATOR_NODE_SELECTION_EXPR), String("/a/*"));
  EXPECT_EQ(Data(node).GetString(OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR), String("*"));
  EXPECT_TRUE(Data(node).GetBool(OPERATOR_NODE_DEFAULTS_APPLIED));
}

// ---- ports

std::vector<Int32> OfferedInputs(GvNode* node) {
  // Returns the ids in the order the node reports them, unsorted: the ports it has come first and
  // the free one it offers comes last.
  std::vector<Int32> ids;
  node->GetPortList(GV_PORT_INPUT, ids);
  return ids;
}

TEST_F(OperatorNode, PortsOfferTheLowestFreeInputAndNoneWhenAllAreUsed) {
  GvNode* node = Node("merge");
  GvNode* a = Node("merge");
  // One source may feed several inputs. With 10000 to 10002 taken, the lowest free id is 10003.
  for (Int32 id : {10000, 10001, 10002}) Connect(a, node, id);
  EXPECT_EQ(OfferedInputs(node), (std::vector<Int32>{10000, 10001, 10002, 10003}));
  GvPortDescription pd;
  ASSERT_TRUE(node->GetPortDescription(GV_PORT_INPUT, 10003, &pd));
  // The number in the name counts from one: 10003 - 10000 + 1 = 4.
  EXPECT_EQ(pd.name, String("Input 4"));
  EXPECT_EQ(pd.data_id, DTYPE_VECTOR);
  // Input ids run from 10000 to 10099, a hundred in all, so 10100 is the first one past the end
  // and has no description.
  EXPECT_FALSE(node->GetPortDescription(GV_PORT_INPUT, 10100, &pd));
  BaseContainer names, ids;
  // The 7 is the first menu id to use. One entry is added, so the port id and the menu text are
  // both found under 7.
  EXPECT_EQ(Op(node)->FillPortsMenu(node, names, ids, 0, GV_PORT_INPUT, 7), 1);
  EXPECT_EQ(ids.GetInt32(7), 10003);
  EXPECT_EQ(names.GetString(7), String("Input"));
  std::vector<Int32> outputs;
  node->GetPortList(GV_PORT_OUTPUT, outputs);
  EXPECT_EQ(outputs, std::vector<Int32>{0});
  ASSERT_TRUE(node->GetPortDescription(GV_PORT_OUTPUT, 0, &pd));
  EXPECT_EQ(pd.name, String("Output"));
  EXPECT_EQ(pd.data_id, DTYPE_VECTOR);

  // A gap is offered first (never an id that exists); with all 100 nothing is offered.
  node->RemovePort(node->GetInPortFirstMainID(10001), false);
  // The existing 10000 and 10002 are listed first, then the gap at 10001, even though its id is
  // lower than the last existing one.
  EXPECT_EQ(OfferedInputs(node), (std::vector<Int32>{10000, 10002, 10001}));
  // Fills whatever is still missing; 10000 already exists, so the loop can start at 10001. The
  // list then has exactly 100 ids, with no further one offered.
  for (Int32 id = 10001; id < 10100; ++id)
    if (!node->GetInPortFirstMainID(id)) node->AddPort(GV_PORT_INPUT, id, false);
  EXPECT_EQ(OfferedInputs(node).size(), 100u);
  EXPECT_EQ(Op(node)->FillPortsMenu(node, names, ids, 0, GV_PORT_INPUT, 20), 0);
}

TEST_F(OperatorNode, PortChangeRenumbersInputsWithoutGapsKeepingOrderAndSources) {
  GvNode* node = Node("merge");
  GvNode* a = Node("merge", "A");
  GvNode* b = Node("merge", "B");
  GvNode* c = Node("merge", "C");
  // Connected in an order that differs from the ids, so renumbering has to go by id and not by the
  // order in which the ports were made.
  Connect(c, node, 10005);
  Connect(a, node, 10000);
  node->AddPort(GV_PORT_INPUT, 10001, false);  // unconnected: kept in its place
  Connect(b, node, 10002);
  // Starts the renumbering by hand. The ids 10000, 10001, 10002 and 10005 become 10000 to 10003:
  // the first three stay, the unconnected one included, and 10005 moves to 10003 with its source
  // C.
  node->Message(400000001, nullptr);
  EXPECT_EQ(Inputs(node), (std::vector<std::pair<Int32, GvNode*>>{{10000, a}, {10001, nullptr}, {10002, b}, {10003, c}}));

  GvNode* contiguous = Node("merge");
  Connect(a, contiguous, 10000);
  Connect(b, contiguous, 10001);
  // Keeps the port's address for comparison after the message: inputs without a gap must not be
  // removed and made again.
  GvPort* first = contiguous->GetInPortFirstMainID(10000);
  contiguous->Message(400000001, nullptr);
  EXPECT_EQ(contiguous->GetInPortFirstMainID(10000), first);  // untouched
}

// ---- description and enabling

TEST_F(OperatorNode, DescriptionShowsTheItemsOfTheSelectionTypeAndKind) {
  // A selection type with the item ids it shows and those it hides. Each row covers all of 205 to
  // 209, so an item that turns up under the wrong type is noticed.
  struct Case {
    Int32 selectionType;
    std::vector<Int32> shown;
    std::vector<Int32> hidden;
  };
  const std::vector<Case> cases = {
      {0, {205}, {206, 207, 208, 209}},
      {1, {206}, {205, 207, 208, 209}},
      {2, {207}, {205, 206, 208, 209}},
      {3, {208, 209}, {205, 206, 207}},
  };
  GvNode* node = Node("set_parameter");
  for (const Case& c : cases) {
    // One node is used for all rows, while each pass takes a fresh description so that no hide
    // flags are left over from the row before.
    Data(node).SetInt32(OPERATOR_NODE_SELECTION_TYPE, c.selectionType);
    OperatorDescription description;
    ASSERT_TRUE(Describe(node, description));
    for (Int32 id : c.shown) EXPECT_TRUE(description.Shown(id)) << c.selectionType << ": " << id;
    // Shown() is also false for an item that is absent, so this accepts both a hidden item and one
    // that was left out.
    for (Int32 id : c.hidden) EXPECT_FALSE(description.Shown(id)) << c.selectionType << ": " << id;
  }
  OperatorDescription description;
  ASSERT_TRUE(Describe(node, description));
  EXPECT_FALSE(description.Shown(OPERATOR_NODE_KIND));  // fixed by the editor
  EXPECT_TRUE(description.Shown(OPERATOR_NODE_ASSIGNMENTS_GROUP));
  // The kind item is hidden here but still present with its list of choices. Item() ignores the
  // hide flag, which is why the list can be read.
  const BaseContainer* kinds = description.Item(OPERATOR_NODE_KIND)->GetContainerInstance(DESC_CYCLE);
  ASSERT_NE(kinds, nullptr);
  EXPECT_EQ(kinds->GetString(EntryIds::kSetTransform), String("set_transform"));

  GvNode* merge = Node("merge");
  // Set by hand to stand for a node whose kind the user may choose; the fixture's Node() makes
  // nodes with a fixed kind.
  Data(merge).SetBool(OPERATOR_NODE_KIND_SHOWN, true);
  OperatorDescription other;
  ASSERT_TRUE(Describe(merge, other));
  EXPECT_TRUE(other.Shown(OPERATOR_NODE_KIND));
  EXPECT_FALSE(other.Shown(OPERATOR_NODE_ASSIGNMENTS_GROUP));

  // The kind's own parameters come from its renderer entry.
  GvNode* transform = Node("set_transform");
  OperatorDescription entry;
  ASSERT_TRUE(Describe(transform, entry));
  EXPECT_NE(entry.Item(Id("set_transform.translate")), nullptr);
  // Values of other kinds may lie in the container, but only the parameters of the node's own kind
  // are described.
  EXPECT_EQ(entry.Item(Id("materialx.look")), nullptr);
}

TEST_F(OperatorNode, EnablingFollowsAssignmentsAssignTypeAndSelectionParameter) {
  GvNode* node = Node("set_parameter");
  // A reference to the node's live container: every write below is seen by the next Enabled() call
  // without any message in between.
  BaseContainer& data = Data(node);
  // Linked nodes: only while one of the counted entries is an Expression.
  EXPECT_FALSE(Enabled(node, OPERATOR_NODE_LINKED_NODES));
  // A count of 2 covers entries 0 and 1. Entry 2 is an Expression but lies past the count, so it
  // must not enable the linked nodes; changing entry 1 does.
  data.SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, 2);
  data.SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignShader);
  data.SetInt32(AssignmentBase(1) + ASSIGN_MODE, kAssignShader);
  data.SetInt32(AssignmentBase(2) + ASSIGN_MODE, kAssignExpression);  // not counted
  EXPECT_FALSE(Enabled(node, OPERATOR_NODE_LINKED_NODES));
  data.SetInt32(AssignmentBase(1) + ASSIGN_MODE, kAssignExpression);
  EXPECT_TRUE(Enabled(node, OPERATOR_NODE_LINKED_NODES));

  for (Int32 id : {OPERATOR_NODE_ASSIGN_MATERIALS, OPERATOR_NODE_ASSIGN_PROPERTIES, OPERATOR_NODE_ASSIGN_VISIBILITIES}) {
    data.SetInt32(OPERATOR_NODE_ASSIGN_TYPE, 0);
    EXPECT_TRUE(Enabled(node, id)) << id;
    data.SetInt32(OPERATOR_NODE_ASSIGN_TYPE, 1);
    EXPECT_FALSE(Enabled(node, id)) << id;
  }
  // Selection items need a registered entry with a "selection" parameter.
  for (Int32 id = OPERATOR_NODE_SELECTION_NAME; id <= OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR; ++id)
    EXPECT_TRUE(Enabled(node, id)) << id;
  // No renderer entry is registered for this kind, hence there is no "selection" parameter to be
  // found and the selection items go grey.
  data.SetInt32(OPERATOR_NODE_KIND, 12345);
  EXPECT_FALSE(Enabled(node, OPERATOR_NODE_SELECTION_TYPE));
  // Entry items follow the entry rule.
  data.SetBool(AssignmentBase(0) + ASSIGN_ENABLE, false);
  EXPECT_FALSE(Enabled(node, AssignmentBase(0) + ASSIGN_EXPRESSION));
  // The switch itself has to stay enabled while it is off, or the user could not turn the entry on
  // again.
  EXPECT_TRUE(Enabled(node, AssignmentBase(0) + ASSIGN_ENABLE));
}

// ---- include targets and looks

TEST_F(OperatorNode, IncludeTargetsListTheFilesOutputOperators) {
  TempFolderTree files;
  const std::string path = files.Path("graph.osc");
  // The renderer calls that write the test file need a running session. It is ended again before
  // the node is used, so the zero use count checked below speaks for the node's own scan.
  BeginRendererSession(0, false, false, nullptr);
  OtUniverse* universe = OxUniverse();
  OtNode* a = OxNode(universe, OtString("merge"), OtString("a"));
  OtNode* b = OxNode(universe, OtString("merge"), OtString("b"));
  // Links a into b, which leaves b as the one operator whose output feeds nothing. The expected
  // list is therefore the default and b, without a.
  ASSERT_TRUE(OxOpLink(a, b, -1));
  ASSERT_TRUE(OxSceneWrite(universe, path.c_str(), nullptr, nullptr));
  OxUniverseDestroy(universe);
  EndRendererSession();

  GvNode* node = Node("include_graph");
  // Setting the file goes through the host's parameter route, so the node gets the chance to react
  // as it would to the user.
  SetByUser(node, OPERATOR_NODE_INCLUDE_FILE, GeData(Filename(String(path.c_str()))));
  OperatorDescription description;
  ASSERT_TRUE(Describe(node, description));
  const BaseContainer* cycle = description.Item(OPERATOR_NODE_TARGET_LIST)->GetContainerInstance(DESC_CYCLE);
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ(cycle->GetCount(), 2);
  EXPECT_EQ(cycle->GetString(kIncludeTargetDefault), String("<default>"));
  // Each choice is stored under the hash of its name, which lets a saved choice be matched against
  // a newly scanned list.
  EXPECT_EQ(cycle->GetString(Id("b")), String("b"));
  EXPECT_EQ(RendererSessionState::Get(false).useCount, 0);  // the scan ends its session

  // The list and the name are two parameters: choosing from the list writes the name, and choosing
  // the default clears it again.
  SetByUser(node, OPERATOR_NODE_TARGET_LIST, GeData(Id("b")));
  EXPECT_EQ(Data(node).GetString(OPERATOR_NODE_TARGET), String("b"));
  SetByUser(node, OPERATOR_NODE_TARGET_LIST, GeData(kIncludeTargetDefault));
  EXPECT_EQ(Data(node).GetString(OPERATOR_NODE_TARGET), String());

  // A file that does not exist lists only the default.
  SetByUser(node, OPERATOR_NODE_INCLUDE_FILE, GeData(Filename(String(files.Path("missing.osc").c_str()))));
  OperatorDescription missing;
  ASSERT_TRUE(Describe(node, missing));
  EXPECT_EQ(missing.Item(OPERATOR_NODE_TARGET_LIST)->GetContainerInstance(DESC_CYCLE)->GetCount(), 1);
}

TEST_F(OperatorNode, LookChoiceListsLooksOrMaterialsOfTheFileAndStoresTheChosenName) {
  TempFolderTree files;
  // One material and two looks, so the number of choices alone tells which of them the list was
  // built from.
  const std::string path = files.AddFile("looks.mtlx", R"(<?xml version="1.0"?>
<materialx version="1.38">
  <surfacematerial name="red_mat" type="material"/>
  <look name="day"/>
  <look name="night"/>
</materialx>
)");
  GvNode* node = Node("materialx");
  SetByUser(node, OPERATOR_NODE_MATERIALX_FILE, GeData(Filename(String(path.c_str()))));
  OperatorDescription looks;
  ASSERT_TRUE(Describe(node, looks));
  const BaseContainer* cycle = looks.Item(OPERATOR_NODE_LOOK_LIST)->GetContainerInstance(DESC_CYCLE);
  ASSERT_NE(cycle, nullptr);
  // With the default assign type the looks are listed and the material is left out.
  EXPECT_EQ(cycle->GetCount(), 2);
  EXPECT_EQ(cycle->GetString(Id("night")), String("night"));
  SetByUser(node, OPERATOR_NODE_LOOK_LIST, GeData(Id("night")));
  EXPECT_EQ(Data(node).GetString(OPERATOR_NODE_LOOK), String("night"));
  // 1 is not the id of any listed look. The name chosen before has to stay, since there is nothing
  // to replace it with.
  SetByUser(node, OPERATOR_NODE_LOOK_LIST, GeData(Int32(1)));  // no such name: unchanged
  EXPECT_EQ(Data(node).GetString(OPERATOR_NODE_LOOK), String("night"));

  // With assign type 1 the next description lists the materials of the same file, although the
  // file parameter has not been set again.
  Data(node).SetInt32(OPERATOR_NODE_ASSIGN_TYPE, 1);
  OperatorDescription materials;
  ASSERT_TRUE(Describe(node, materials));
  cycle = materials.Item(OPERATOR_NODE_LOOK_LIST)->GetContainerInstance(DESC_CYCLE);
  ASSERT_EQ(cycle->GetCount(), 1);
  EXPECT_EQ(cycle->GetString(Id("red_mat")), String("red_mat"));

  SetByUser(node, OPERATOR_NODE_MATERIALX_FILE, GeData(Filename(String(files.AddFile("bad.mtlx", "not xml").c_str()))));
  OperatorDescription unreadable;
  ASSERT_TRUE(Describe(node, unreadable));
  // An unreadable file gives an empty list, not a missing one. Unlike the include targets there is
  // no default choice that remains.
  EXPECT_EQ(unreadable.Item(OPERATOR_NODE_LOOK_LIST)->GetContainerInstance(DESC_CYCLE)->GetCount(), 0);
}

TEST_F(OperatorNode, TransformTargetNullLivesUnderTheOperatorsObject) {
  GvNode* node = Node("set_transform", "Move");
  // Creates the null, names it "Null_" plus the node's name and links it as the node's target; the
  // checks below take these one at a time, with the operators object as the parent.
  BaseObject* null = CreateTransformTargetNull(node);
  ASSERT_NE(null, nullptr);
  EXPECT_EQ(null->GetName(), String("Null_Move"));
  EXPECT_EQ(null->GetUp(), object);
  EXPECT_EQ(Data(node).GetLink(OPERATOR_NODE_TARGET_OBJECT, doc), null);
}

TEST_F(OperatorNode, MarkingMaterialsInUseCoversLinkedNodesAndAssignmentMaterials) {
  BaseMaterial* linked = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* shader = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* unused = BaseMaterial::Alloc(Mmaterial);
  // All three go into the document, and the third is used by no node: it shows that the message
  // does not simply mark every material.
  for (BaseMaterial* m : {linked, shader, unused}) doc->InsertMaterial(m);
  GvNode* node = Node("set_parameter");
  InExcludeData list;
  list.InsertObject(linked, 1);
  Data(node).SetData(OPERATOR_NODE_LINKED_NODES, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  // With a count of 1, entry 0 is in use and its shader link has to be followed as well as the
  // list of linked nodes.
  Data(node).SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, 1);
  Data(node).SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignShader);
  Data(node).SetLink(AssignmentBase(0) + ASSIGN_SHADER, shader);
  // The host sends this when it wants the materials in use marked. Each owner of a link answers
  // for its own, so the node has to reach both of its places.
  node->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(linked->GetBit(4));
  EXPECT_TRUE(shader->GetBit(4));
  EXPECT_FALSE(unused->GetBit(4));
}

// ---- upgrade

GeData LegacyTexts(std::vector<const char*> texts) {
  // Builds the older form of the assignments, one array of strings, which the upgrade turns into
  // numbered entries.
  OstrelArrayData array;
  array.elementDataType = DTYPE_STRING;
  for (const char* text : texts) array.values.emplace_back(String(text));
  return GeData(kOstrelArrayDataType, array);
}

TEST_F(OperatorNode, StoredNodesAreUpgradedFromTheirLevelOn) {
  using Values = std::vector<std::pair<Int32, GeData>>;
  // A stored node at a given level: the values it is loaded with and those expected afterwards. An
  // empty GeData in the second list means that the id must not be stored at all.
  struct Case {
    Int32 level;
    Int32 kind;
    Values before;
    Values after;
  };
  // A real object in the document, so that the target link has something to point to before the
  // upgrade clears it.
  BaseObject* target = AddObject(Onull, "Target");
  // The level decides which steps run, and neighbouring rows mark their limits. A set_parameter
  // node at 1000130 gets two entries from the texts "a" and "b", both enabled. At 1000137 a single
  // text gives a count of 1 and an enabled entry, but its expression is not carried over. Likewise
  // the older materialx file is taken over at 1000121 and no longer at 1000133, and at 1000159
  // nothing is touched.
  const std::vector<Case> cases = {
      {1000121, EntryIds::kMaterialx, {{OPERATOR_NODE_LEGACY_MATERIALX_FILE, GeData(String("/a.mtlx"))},
                                         {OPERATOR_NODE_LOOK, GeData(String("day"))}},
       {{OPERATOR_NODE_MATERIALX_FILE, GeData(String("/a.mtlx"))}, {OPERATOR_NODE_LOOK_LIST, GeData(Id("day"))}}},
      {1000132, EntryIds::kMaterialx, {{OPERATOR_NODE_LOOK, GeData(String())}}, {{OPERATOR_NODE_LOOK_LIST, GeData(Int32(0))}}},
      {1000133, EntryIds::kMaterialx, {{OPERATOR_NODE_LEGACY_MATERIALX_FILE, GeData(String("/a.mtlx"))}},
       {{OPERATOR_NODE_MATERIALX_FILE, GeData()}}},
      // set_parameter at 1000130: entries from the older texts, enabled by the later step.
      {1000130, EntryIds::kSetParameter, {{OPERATOR_NODE_LEGACY_ASSIGNMENTS, LegacyTexts({"a", "b"})}},
       {{OPERATOR_NODE_NUM_ASSIGNMENTS, GeData(Int32(2))},
        {AssignmentBase(0) + ASSIGN_MODE, GeData(Int32(0))},
        {AssignmentBase(0) + ASSIGN_EXPRESSION, GeData(String("a"))},
        {AssignmentBase(1) + ASSIGN_EXPRESSION, GeData(String("b"))},
        {AssignmentBase(0) + ASSIGN_ENABLE, GeData(true)},
        {AssignmentBase(1) + ASSIGN_ENABLE, GeData(true)}}},
      // 1000136 enters at D: the include target choice, but E needs exactly 1000137.
      {1000136, EntryIds::kIncludeGraph, {{OPERATOR_NODE_TARGET, GeData(String("out"))}},
       {{OPERATOR_NODE_TARGET_LIST, GeData(Id("out"))}}},
      {1000136, EntryIds::kIncludeGraph, {{OPERATOR_NODE_TARGET, GeData(String())}},
       {{OPERATOR_NODE_TARGET_LIST, GeData(kIncludeTargetDefault)}}},
      {1000137, EntryIds::kSetParameter, {{OPERATOR_NODE_LEGACY_ASSIGNMENTS, LegacyTexts({"a"})}},
       {{OPERATOR_NODE_NUM_ASSIGNMENTS, GeData(Int32(1))}, {AssignmentBase(0) + ASSIGN_ENABLE, GeData(true)},
        {AssignmentBase(0) + ASSIGN_EXPRESSION, GeData()}}},
      {1000150, EntryIds::kSetTransform, {{OPERATOR_NODE_LEGACY_TARGET_MODE, GeData(Int32(0))},
                                            {OPERATOR_NODE_TARGET_OBJECT, GeData(target)}},
       {{OPERATOR_NODE_TARGET_OBJECT, GeData(static_cast<BaseList2D*>(nullptr))},
        {OPERATOR_NODE_TARGET_INITIALIZED, GeData(true)}}},
      {1000150, EntryIds::kSetTransform, {{OPERATOR_NODE_LEGACY_TARGET_MODE, GeData(Int32(1))}},
       {{OPERATOR_NODE_TRANSFORM_MODE, GeData(Int32(1))}, {OPERATOR_NODE_TRANSFORM_SCALE, GeData(Vector(1.0))},
        {OPERATOR_NODE_TRANSFORM_ROTATE, GeData(Vector(0.0))}, {OPERATOR_NODE_TARGET_INITIALIZED, GeData(true)}}},
      // Nodes of this version pass unchanged.
      {1000159, EntryIds::kSetTransform, {{OPERATOR_NODE_LEGACY_TARGET_MODE, GeData(Int32(1))}},
       {{OPERATOR_NODE_TARGET_INITIALIZED, GeData()}}},
  };
  for (const Case& c : cases) {
    // Made as a merge, but its container is then replaced as a whole. The kind comes from the row,
    // and no defaults are left that could pass for results of the upgrade.
    GvNode* node = Node("merge");
    BaseContainer stored;
    stored.SetInt32(OPERATOR_NODE_KIND, c.kind);
    for (const auto& [id, value] : c.before) stored.SetData(id, value);
    Data(node) = stored;
    // Reads the node as if its data came from a file of that level, which runs the upgrade steps.
    ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(node, c.level));
    for (const auto& [id, value] : c.after) {
      // The pointer tells a value that is absent from one that is stored as zero or empty; a typed
      // getter would return the same for both.
      const GeData* found = Data(node).GetDataPointer(id);
      const std::string label = std::to_string(c.level) + " / " + std::to_string(id);
      if (value.GetType() == DA_NIL)
        EXPECT_EQ(found, nullptr) << label;
      else if (!found)
        ADD_FAILURE() << label << ": nothing stored";
      else
        EXPECT_EQ(*found, value) << label;
    }
  }
}

TEST_F(OperatorNode, ReadingTheOperatorsObjectUpgradesItsGraphsNodes) {
  GvNode* node = Node("set_parameter");
  // The older data is placed on the node, but the object is what gets read below: the operators
  // object has to pass the level on to the nodes of its graph.
  Data(node).SetData(OPERATOR_NODE_LEGACY_ASSIGNMENTS, LegacyTexts({"a"}));
  // No file is passed, so the level is all the call has to go on. At 1000130 the text "a" becomes
  // entry 0 and the count 1, as in the matching row of the table above.
  object->GetNodeData()->Read(object, nullptr, 1000130);
  EXPECT_EQ(Data(node).GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS), 1);
  EXPECT_EQ(Data(node).GetString(AssignmentBase(0) + ASSIGN_EXPRESSION), String("a"));
}

}  // namespace

}  // namespace operator_graph_node_test
