// Operator graphs written with the editor settings and read back: the "c4d_" user
// parameters, the target's animation tracks as key arrays, and the import of renderer
// operators into a new graph.
#include "OperatorGraphFixture.h"

#include "c4d_animation.h"
#include "host_testing_app.h"
#include "c4d_graphview.h"
#include "plugin/operator/editor/OperatorGraphImport.h"
#include "plugin/translators/scene/OperatorNodeSettings.h"
#include "plugin/translators/scene/TrackKeys.h"
#include "plugin/util/documents/GraphNodeLayout.h"

namespace operator_graph_round_trip_test {  // this file's helpers and tests, apart from its neighbours'

using namespace operator_fixture;

namespace {

// The first level names the parameter and the second its component. A track animates a single
// component, so both levels are needed to find it again.
const DescID kPositionX(DescLevel(903), DescLevel(1000));

// A track of the object with keys at those frames (30 fps), values 10 × the frame.
CTrack* Animate(BaseObject* object, const DescID& id, const std::vector<Int32>& frames) {
  // The value follows from the frame, so a test can tell which key it got: frame 7 holds 70 and
  // frame 20 holds 200. The right tangent time, interpolation, tangent mode and ease mode are set
  // as well, so that a round trip has more than time and value to carry.
  CTrack* track = CTrack::Alloc(object, id);
  EXPECT_TRUE(InsertTrackSorted(object, track));
  CCurve* curve = track->GetCurve();
  for (Int32 frame : frames) {
    CKey* key = curve->AddKey(BaseTime(frame, 30));
    key->SetValue(curve, 10.0 * frame);
    key->SetTimeRight(curve, BaseTime(1, 30));
    key->SetInterpolation(curve, CINTERPOLATION_LINEAR);
    key->SetTangentMode(curve, 2, true, true);
    key->SetEaseMode(curve, 3);
  }
  return track;
}

std::vector<OtNode*> Operators(OtUniverse* universe) {
  std::vector<OtNode*> nodes;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_OPERATOR);
  while (!OxNodeIteratorFinished(it)) nodes.push_back(OxNodeIteratorGetNext(it));
  // The iterator belongs to the caller and is destroyed here. The nodes stay with the universe, so
  // the vector holds borrowed pointers.
  OxNodeIteratorDestroy(it);
  return nodes;
}

// Counts the lines that contain the text, not its occurrences: a line holding it twice adds one,
// since the comparison yields 0 or 1.
int ConsoleCount(const std::string& text) {
  int count = 0;
  for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
  return count;
}

// Returns the first node with that name, or null, so tests using it give their nodes distinct
// names.
GvNode* FindGraphNode(GvNodeMaster* master, const char* name) {
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  for (GvNode* node : nodes)
    if (node->GetName() == String(name)) return node;
  return nullptr;
}

using OperatorGraphRoundTrip = OperatorGraphTranslatorTest;

// ---- key arrays

TEST_F(OperatorGraphRoundTrip, TrackKeysTravelAsArraysToTheMillisecond) {
  BaseObject* source = Add(Onull, "Source");
  Animate(source, kPositionX, {0, 7, 45});
  OtNode* node = OxNode(universe, OtString("merge"), OtString("op"));
  ExportTrackKeys(source, kPositionX, node, "c4d_target_position_x");
  const OtArray* array = OxNodeGetArray(node, OtString("c4d_target_position_x"));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(OxArrayGetNumElements(array), 10u);
  EXPECT_EQ(OxArrayGetNumKeys(array), 3);

  BaseObject* copy = Add(Onull, "Copy");
  ImportTrackKeys(copy, kPositionX, node, "c4d_target_position_x");
  CTrack* track = FindCTrack(copy, kPositionX);
  ASSERT_NE(track, nullptr);
  CCurve* curve = track->GetCurve(false);
  ASSERT_EQ(curve->GetKeyCount(), 3);
  const CKey* key = curve->GetKey(1);
  // Times are rounded to whole milliseconds. Frame 7 lies at 7/30 = 0.23333 s and comes back as
  // 233/1000, an error of about 0.00033 s, which is why the tolerance is half a millisecond. The
  // tangent time 1/30 s comes back as 0.033 in the same way.
  EXPECT_NEAR(key->GetTime().Get(), 7.0 / 30.0, 0.0005);
  EXPECT_EQ(key->GetTime().GetDenominator(), 1000.0);  // 233/1000 does not reduce
  EXPECT_FLOAT_EQ(static_cast<float>(key->GetValue()), 70.0f);
  EXPECT_NEAR(key->GetTimeRight().Get(), 1.0 / 30.0, 0.0005);
  EXPECT_EQ(key->GetInterpolation(), CINTERPOLATION_LINEAR);
  EXPECT_EQ(key->GetTangentMode(), 2);
  EXPECT_EQ(key->GetEaseMode(), 3);
  EXPECT_EQ(curve->GetKey(0)->GetTime().GetNumerator(), 0.0);
}

// Three edge cases of the key arrays: more keys than an array may hold, a track with no keys, and
// an array whose element count is wrong. The last two must leave the receiving object without a
// track.
TEST_F(OperatorGraphRoundTrip, KeyArraysAreCappedAndMalformedOnesRefused) {
  BaseObject* busy = Add(Onull, "Busy");
  std::vector<Int32> frames(300);
  for (Int32 i = 0; i < 300; ++i) frames[static_cast<size_t>(i)] = i;
  Animate(busy, kPositionX, frames);
  OtNode* node = OxNode(universe, OtString("merge"), OtString("op"));
  // Cleared right before the export, so that the count below covers this export's messages alone.
  hosttest::ClearConsole();
  ExportTrackKeys(busy, kPositionX, node, "keys");
  EXPECT_EQ(OxArrayGetNumKeys(OxNodeGetArray(node, OtString("keys"))), 255);
  EXPECT_EQ(ConsoleCount("Busy: maximum number of motion keys are exceeded (found: 300, allowed: 255)"), 1);
  EXPECT_EQ(RendererMessageCount("maximum number of motion keys"), 0) << "the console alone";

  // A track without keys gives an empty array, which makes no track.
  BaseObject* still = Add(Onull, "Still");
  InsertTrackSorted(still, CTrack::Alloc(still, kPositionX));
  FindCTrack(still, kPositionX)->GetCurve(true);
  ExportTrackKeys(still, kPositionX, node, "empty");
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, OtString("empty"))), 0u);
  BaseObject* copy = Add(Onull, "Copy");
  ImportTrackKeys(copy, kPositionX, node, "empty");
  EXPECT_EQ(FindCTrack(copy, kPositionX), nullptr);

  OxNodeDeclare(node, OtString("nine"), "constant ARRAY FLOAT");
  // Nine elements per key is one short of the ten that a key needs. The import has to refuse the
  // array as a whole instead of reading past the end of a key.
  OxNodeSetArray(node, OtString("nine"), OxArrayAllocate(9, 2, OX_TYPE_FLOAT));
  ImportTrackKeys(copy, kPositionX, node, "nine");
  EXPECT_EQ(FindCTrack(copy, kPositionX), nullptr);
  EXPECT_EQ(RendererMessageCount("Invalid number of elements in array op.nine (required: 10, found: 9)"), 1);
  EXPECT_EQ(ConsoleCount("Invalid number of elements"), 0) << "the renderer's channel alone";
}

// ---- assignment records

TEST_F(OperatorGraphRoundTrip, AssignmentRecordsKeepEveryFieldInPlace) {
  BaseObject* target = Add(Onull, "Target");
  target->SetMg(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  BaseContainer data;
  const Int32 b = AssignmentBase(0);
  data.SetInt32(b + ASSIGN_MODE, kAssignExpression);
  data.SetString(b + ASSIGN_EXPRESSION, String("filename = 'C:/tex/a.tx'"));
  data.SetString(b + ASSIGN_PARAMETER, String("ns:param"));
  data.SetVector(b + ASSIGN_COLOR, Vector(0.5, 0.25, 1.0));
  data.SetFloat(b + ASSIGN_FLOAT, 1.5);
  data.SetInt32(b + ASSIGN_INTEGER, -4);
  // Written while no transform is linked, so the record ends in a lone "-". Reading it has to
  // leave the link empty and create no object.
  const std::string plain = MakeAssignmentRecord(data, 0);
  EXPECT_EQ(plain.substr(plain.size() - 2), ":-");  // no transform link

  BaseContainer read;
  ReadAssignmentRecord(plain, read, 0, doc, nullptr);
  EXPECT_EQ(read.GetString(b + ASSIGN_EXPRESSION), String("filename = 'C:/tex/a.tx'"));
  EXPECT_EQ(read.GetString(b + ASSIGN_PARAMETER), String("ns:param"));
  EXPECT_EQ(read.GetVector(b + ASSIGN_COLOR), Vector(0.5, 0.25, 1.0));
  EXPECT_EQ(read.GetFloat(b + ASSIGN_FLOAT), 1.5);
  EXPECT_EQ(read.GetInt32(b + ASSIGN_INTEGER), -4);
  EXPECT_EQ(read.GetLink(b + ASSIGN_TRANSFORM, doc), nullptr);

  // A record of the older, unescaped form; an empty Parameter keeps the later fields.
  BaseContainer old;
  // Empty fields have to be counted and not skipped. Split at the colons, the first field is mode
  // 5, the displacement mode, the seventh is index 2 and the ninth is height 100. The expression
  // stands second to last, before the "-" for no link. Dropping an empty field would shift all
  // that follow it.
  ReadAssignmentRecord("5::0:0::1:2:1:100.000000:0.500000:0.000000:1:0:1::0.000000;0.000000;0.000000:0.000000:0:x = 1:-",
                       old, 1, doc, nullptr);
  // The record was read into entry 1, so its fields have to appear at that entry's base. A record
  // does not carry its own index; the caller chooses the entry.
  const Int32 b1 = AssignmentBase(1);
  EXPECT_EQ(old.GetInt32(b1 + ASSIGN_MODE), kAssignDisplacement);
  EXPECT_EQ(old.GetInt32(b1 + ASSIGN_DISP_INDEX), 2);
  EXPECT_EQ(old.GetFloat(b1 + ASSIGN_DISP_HEIGHT), 100.0);
  EXPECT_EQ(old.GetString(b1 + ASSIGN_PARAMETER), String());
  EXPECT_EQ(old.GetString(b1 + ASSIGN_EXPRESSION), String("x = 1"));

  // A transform target is made at the top level when the entry links none.
  data.SetLink(b + ASSIGN_TRANSFORM, target);
  BaseContainer moved;
  ReadAssignmentRecord(MakeAssignmentRecord(data, 0), moved, 0, doc, nullptr);
  auto* made = static_cast<BaseObject*>(moved.GetLink(b + ASSIGN_TRANSFORM, doc));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, target);
  EXPECT_EQ(made->GetMg().off, Vector(1, 2, 3));
}

// ---- node settings

TEST_F(OperatorGraphRoundTrip, MissingSelectionNodesFallBackToTheRenderersExpression) {
  for (Int32 selectionType : {2, 0}) {
    GvNode* node = Node("merge", "Pick");
    OtNode* op = OxNode(universe, OtString("merge"), OtString("/Operators|Pick"));
    OxNodeSetStr(op, OtString("selection"), OtString("/a or /b"));
    OxNodeDeclare(op, OtString("c4d_selection_type"), "constant INT");
    OxNodeSetInt(op, OtString("c4d_selection_type"), selectionType);
    OxNodeDeclare(op, OtString("c4d_selection_nodelist"), "constant ARRAY STRING");
    OtArray* list = OxArrayAllocate(2, 1, OX_TYPE_STRING);
    // One record has a "|" suffix in its last field and the other has none, so both shapes go
    // through the lookup and fail there on the object's name.
    OxArraySetStr(list, 0, OtString("5155;5140;gone;1234|1"));
    OxArraySetStr(list, 1, OtString("5155;5140;lost;5678"));
    OxNodeSetArray(op, OtString("c4d_selection_nodelist"), list);
    // Cleared inside the loop, or the second run would also count the messages of the first.
    hosttest::ClearConsole();
    ImportOperatorNodeSettings(op, node, doc, 1.0);
    EXPECT_EQ(ConsoleCount("operator selection node list:"), 2) << selectionType;
    EXPECT_EQ(ConsoleCount("change selection type to 'expression'"), selectionType == 2 ? 1 : 0);
    EXPECT_EQ(Data(node).GetInt32(OPERATOR_NODE_SELECTION_TYPE), 0);
    if (selectionType == 2) {
      // After the fallback the operator's own selection string becomes the node's expression, so
      // the selection still covers what the renderer was given.
      EXPECT_EQ(Data(node).GetString(OPERATOR_NODE_SELECTION_EXPR), String("/a or /b"));
    }
  }
}

// "enable_assignment" holds a flag per statement: a subdivision entry gives two, so the later
// entries' switches must not shift onto their neighbours' flags.
TEST_F(OperatorGraphRoundTrip, AssignmentSwitchesFollowTheirStatements) {
  struct Case {
    std::vector<bool> flags;
    std::vector<bool> expected;
  };
  // The entries make 2 + 1 + 1 = 4 statements. In the first case the four flags fit: flags 0 and 1
  // belong to the subdivision entry, flag 2 (false) to the float entry and flag 3 to the
  // expression, giving true, false, true. In the second case two flags cannot fit four statements,
  // so they go to entries 0 and 1 in order, and entry 2, which has none, stays on.
  const Case cases[] = {
      {{true, true, false, true}, {true, false, true}},  // one flag per statement
      {{false, true}, {false, true, true}},              // flags that fit no statements: by entry
  };
  // One container holds all three entries at their own bases, and the loop below makes one record
  // from each index. It is never changed between the cases, so they differ in their flags alone.
  BaseContainer entries;
  entries.SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignSubdivision);
  entries.SetInt32(AssignmentBase(1) + ASSIGN_MODE, kAssignFloat);
  entries.SetString(AssignmentBase(1) + ASSIGN_PARAMETER, String("exposure"));
  entries.SetInt32(AssignmentBase(2) + ASSIGN_MODE, kAssignExpression);
  entries.SetString(AssignmentBase(2) + ASSIGN_EXPRESSION, String("a = 1"));
  for (const Case& c : cases) {
    GvNode* node = Node("set_parameter", "Assign");
    OtNode* op = OxNode(universe, OtString("set_parameter"), OtString("/Operators|Assign"));
    OxNodeDeclare(op, OtString("c4d_assignments_gui"), "constant ARRAY STRING");
    OtArray* records = OxArrayAllocate(3, 1, OX_TYPE_STRING);
    for (Int32 i = 0; i < 3; ++i)
      OxArraySetStr(records, static_cast<uint32_t>(i), OtString(MakeAssignmentRecord(entries, i).c_str()));
    OxNodeSetArray(op, OtString("c4d_assignments_gui"), records);
    OtArray* flags = OxArrayAllocate(static_cast<uint32_t>(c.flags.size()), 1, OX_TYPE_BOOLEAN);
    for (size_t k = 0; k < c.flags.size(); ++k) OxArraySetBool(flags, static_cast<uint32_t>(k), c.flags[k]);
    OxNodeSetArray(op, OtString("enable_assignment"), flags);
    ImportOperatorNodeSettings(op, node, doc, 1.0);
    std::vector<bool> read;
    // Reads one switch per entry, not per statement, so three values come back however many flags
    // were written.
    for (Int32 i = 0; i < 3; ++i) read.push_back(Data(node).GetBool(AssignmentBase(i) + ASSIGN_ENABLE));
    EXPECT_EQ(read, c.expected) << c.flags.size() << " flags";
  }
}

// ---- the whole graph, out and back in

TEST_F(OperatorGraphRoundTrip, ExportedGraphImportsAsTheSameGraph) {
  GvNode* assign = Node("set_parameter", "Assign");
  GvNode* move = Node("set_transform", "Move");
  GvNode* merge = Node("merge", "Merge");
  // The name contains "|", the character that also separates the parts of node names. The
  // selection list has to find the object again without cutting its name there.
  BaseObject* picked = Add(Onull, "Picked|One");
  BaseContainer& a = Data(assign);
  InExcludeData list;
  list.InsertObject(picked, 1);
  a.SetInt32(OPERATOR_NODE_SELECTION_TYPE, 2);
  a.SetData(OPERATOR_NODE_SELECTION_NODE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  a.SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, 3);
  a.SetInt32(AssignmentBase(0) + ASSIGN_MODE, kAssignExpression);
  a.SetString(AssignmentBase(0) + ASSIGN_EXPRESSION, String("a:b = 1"));
  a.SetInt32(AssignmentBase(1) + ASSIGN_MODE, kAssignFloat);
  a.SetString(AssignmentBase(1) + ASSIGN_PARAMETER, String("exposure"));
  a.SetFloat(AssignmentBase(1) + ASSIGN_FLOAT, 2.5);
  // Switches off the middle entry, so the flags are not all alike. The subdivision entry after it
  // may give two statements, which makes flags and entries differ in number.
  a.SetBool(AssignmentBase(1) + ASSIGN_ENABLE, false);
  a.SetInt32(AssignmentBase(2) + ASSIGN_MODE, kAssignSubdivision);
  a.SetInt32(AssignmentBase(2) + ASSIGN_SUBDIV_TYPE, 2);
  SetGraphNodeBounds(assign, 40, 60, 140, 110);
  assign->SetParameter(DescID(GV_NODE_COLOR), GeData(Vector(0.25, 0.5, 0.75)), DESCFLAGS_SET_NONE);
  BaseObject* target = Add(Onull, "Target");
  Animate(target, kPositionX, {0, 10, 20});
  Data(move).SetLink(OPERATOR_NODE_TARGET_OBJECT, target);
  // The port ids carry the input order: assign goes to 10000 and move to 10001. The order of
  // operators matters for the result, so it is checked again after the import.
  OstrelShaderNetwork::ConnectGvNodes(assign, kOperatorOutput, merge, 10000);
  OstrelShaderNetwork::ConnectGvNodes(move, kOperatorOutput, merge, 10001);
  OstrelShaderNetwork::ConnectToGvRoot(merge, kOperatorOutput, kOperatorRootInputPort);

  // Both settings are made before ExportObject, because the "c4d_" parameters that the import
  // relies on are written during the export itself.
  context.SetRenderKind(RenderContext::kSceneExport);
  context.SetShaderGraphExport(true);
  OxOperatorTranslator* translator = ExportObject(3);
  OxOpSetTarget(universe, translator->GetNode());
  // Selected by name: the picked object's translator names nothing here, its reference does.
  EXPECT_NE(OxNodeLookUpUserParameter(NodeOf(assign), OtString("c4d_selection_nodelist")), nullptr);
  // The merge has no assignments, so its record array is not declared at all, which differs from
  // an empty array.
  EXPECT_EQ(OxNodeLookUpUserParameter(NodeOf(merge), OtString("c4d_assignments_gui")), nullptr);

  BaseObject* copy = Add(kOstrelOperatorObjectId, "Imported");
  ASSERT_TRUE(ImportOperatorNodes(Operators(universe), copy, doc, &context.GetColorManager(), 1.0));
  GvNodeMaster* imported = OstrelShaderNetwork::GetNodeMaster(copy);
  GvNode* assign2 = FindGraphNode(imported, "Assign");
  GvNode* move2 = FindGraphNode(imported, "Move");
  GvNode* merge2 = FindGraphNode(imported, "Merge");
  ASSERT_TRUE(assign2 && move2 && merge2);
  EXPECT_EQ(Data(assign2).GetInt32(OPERATOR_NODE_KIND), Kind("set_parameter"));
  EXPECT_EQ(Data(move2).GetInt32(OPERATOR_NODE_KIND), Kind("set_transform"));

  // Editor settings: place, colour, the node list, every entry and its switch.
  Int32 x = 0, y = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(assign2, x, y, right, bottom);
  EXPECT_EQ((std::vector<Int32>{x, y, right, bottom}), (std::vector<Int32>{40, 60, 140, 110}));
  GeData color;
  assign2->GetParameter(DescID(GV_NODE_COLOR), color, DESCFLAGS_GET_NONE);
  EXPECT_EQ(color.GetVector(), Vector(0.25, 0.5, 0.75));
  const BaseContainer& a2 = Data(assign2);
  EXPECT_EQ(a2.GetInt32(OPERATOR_NODE_SELECTION_TYPE), 2);
  const auto* list2 = static_cast<const InExcludeData*>(
      a2.GetCustomDataType(OPERATOR_NODE_SELECTION_NODE_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(list2, nullptr);
  ASSERT_EQ(list2->GetObjectCount(), 1);
  // The import goes into the same document, so the list resolves to the original object. The
  // transform target below is treated differently and is made anew.
  EXPECT_EQ(list2->ObjectFromIndex(doc, 0), picked);
  EXPECT_EQ(list2->GetFlags(0), 1);
  EXPECT_EQ(a2.GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS), 3);
  EXPECT_EQ(a2.GetString(AssignmentBase(0) + ASSIGN_EXPRESSION), String("a:b = 1"));
  EXPECT_EQ(a2.GetFloat(AssignmentBase(1) + ASSIGN_FLOAT), 2.5);
  EXPECT_EQ(a2.GetInt32(AssignmentBase(2) + ASSIGN_SUBDIV_TYPE), 2);
  EXPECT_TRUE(a2.GetBool(AssignmentBase(0) + ASSIGN_ENABLE));

  // Connections in input order and the root.
  std::vector<OstrelGvConnection> inputs;
  OstrelGvShaderNetwork network;
  network.Read(imported);
  // The root is read from the imported graph itself, so this fails if the nodes arrive but the
  // last one is not connected to the output.
  EXPECT_EQ(network.GetRootInput(kOperatorRootInputPort), merge2);
  // An input port that nothing uses may be missing, as the next test shows, so both are checked
  // for null before their sources are followed.
  GvPort* first = merge2->GetInPortFirstMainID(10000);
  GvPort* second = merge2->GetInPortFirstMainID(10001);
  ASSERT_TRUE(first && second);
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  first->GetIncomingSource(source, port);
  EXPECT_EQ(source, assign2);
  second->GetIncomingSource(source, port);
  EXPECT_EQ(source, move2);

  // The transform target is made anew under the imported object, with its track.
  auto* target2 = static_cast<BaseObject*>(Data(move2).GetLink(OPERATOR_NODE_TARGET_OBJECT, doc));
  ASSERT_NE(target2, nullptr);
  // The new target sits under the imported object, which also proves it is not the original, since
  // that one was added on its own.
  EXPECT_EQ(target2->GetUp(), copy);
  CTrack* track = FindCTrack(target2, kPositionX);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetCurve(false)->GetKeyCount(), 3);
  // The third key was set at frame 20, so 10 × 20 = 200. The value shows that the keys kept their
  // order as well as their number.
  EXPECT_FLOAT_EQ(static_cast<float>(track->GetCurve(false)->GetKey(2)->GetValue()), 200.0f);
}

TEST_F(OperatorGraphRoundTrip, ImportSkipsUnknownOperatorsAndNeedsAGraph) {
  OtNode* a = OxNode(universe, OtString("merge"), OtString("scene|op1"));
  OtNode* odd = OxNode(universe, OtString("disable"), OtString("odd"));
  OtNode* c = OxNode(universe, OtString("merge"), OtString("scene|sub|c"));
  // odd is linked before a, so a is the second input of c in the renderer's graph. Since odd is
  // left out of the import, a has to move up to port 10000 instead of leaving a gap.
  OxOpLink(odd, c, -1);
  OxOpLink(a, c, -1);
  OxOpSetTarget(universe, c);
  // odd stays out of the import; a node whose entry is no operator fails.
  OtNode* camera = OxNode(universe, OtString("persp_camera"), OtString("cam"));
  BaseObject* copy = Add(kOstrelOperatorObjectId, "Imported");
  // The call still returns true although the camera fails: a bad node is reported once by name and
  // the rest are imported. The colour manager may be null here.
  ASSERT_TRUE(ImportOperatorNodes({a, camera, c}, copy, doc, nullptr, 1.0));
  EXPECT_EQ(RendererMessageCount("Failed to import operator cam"), 1);
  GvNodeMaster* imported = OstrelShaderNetwork::GetNodeMaster(copy);
  // The leading "scene|" is dropped from the names while later parts stay, so "scene|op1" becomes
  // "op1" and "scene|sub|c" becomes "sub|c".
  GvNode* op1 = FindGraphNode(imported, "op1");
  GvNode* c2 = FindGraphNode(imported, "sub|c");
  ASSERT_TRUE(op1 && c2);
  // odd was not imported: a takes the first port.
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  ASSERT_NE(c2->GetInPortFirstMainID(10000), nullptr);
  c2->GetInPortFirstMainID(10000)->GetIncomingSource(source, port);
  EXPECT_EQ(source, op1);
  EXPECT_EQ(c2->GetInPortFirstMainID(10001), nullptr);

  // An object without a graph is refused and left as it is.
  BaseObject* null = Add(Onull, "Plain");
  // Without a graph master there is nowhere to put the nodes, so the answer is false. The object
  // must still belong to the document afterwards, since the import did not create it and may not
  // remove it.
  EXPECT_FALSE(ImportOperatorNodes({a}, null, doc, nullptr, 1.0));
  EXPECT_EQ(null->GetDocument(), doc);
}

}  // namespace

}  // namespace operator_graph_round_trip_test
