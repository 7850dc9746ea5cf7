// The Thinking Particles object (group choice, instances on live particles) and the
// operator object (picker, graph requests).
#include "SceneObjectsFixture.h"

#include "c4d_graphview.h"
#include "c4d_hyperfile.h"
#include "c4d_particles.h"
#include "hostapp/document_json.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/objects/OstrelTP.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/operator/editor/OstrelOperatorNetworkEditor.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/ShaderNetworkDoubles.h"

namespace ostrel_tp_and_operator_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Every test starts with the document's particle system and one TP object whose instance switch is
// on. Groups, particles and child shapes are left to the test, so each one sets up just what its
// case needs.
class OstrelTPTest : public SceneObjectsTest {
protected:
  void SetUp() override {
    SceneObjectsTest::SetUp();
    // The base SetUp has to run first because doc comes from it. A fatal failure here also keeps
    // the test body from running, so the tests use system without checking it again.
    system = GetParticleSystem(doc);
    ASSERT_NE(system, nullptr);
    tp = Add(kOstrelTPObjectId, "TP");
    tp->GetDataInstance()->SetBool(TP_INSTANCES, true);
  }
  // Calls the generator directly and stores what it returns as the object's cache, even when that
  // is nullptr. The stored cache is what allows a second call without changes to hand back the
  // same pointer, which InstancesFollowLiveParticles checks.
  BaseObject* Build() {
    BaseObject* result = tp->GetNodeData<OstrelTP>()->GetVirtualObjects(tp, nullptr);
    tp->SetCache(result);
    return result;
  }
  // Lists direct children only, in sibling order, so a shape's own children do not show up here. A
  // null parent gives an empty list instead of a crash.
  std::vector<std::string> InstanceNames(BaseObject* null) {
    std::vector<std::string> names;
    for (BaseObject* child = null ? null->GetDown() : nullptr; child; child = child->GetNext()) names.push_back(Name(child));
    return names;
  }

  TP_MasterSystem* system = nullptr;
  BaseObject* tp = nullptr;
};

TEST_F(OstrelTPTest, InstancesFollowLiveParticles) {
  TP_PGroup* group = system->AllocParticleGroup(String("Group"));
  // Only the first two ids are kept: p0 is moved later to force a rebuild and p1 is killed. The x
  // positions 10 to 40 tell the particles apart.
  const Int32 p0 = system->AllocParticle(group, MatrixMove(Vector(10, 0, 0)));
  const Int32 p1 = system->AllocParticle(group, MatrixMove(Vector(20, 0, 0)));
  system->AllocParticle(group, MatrixMove(Vector(30, 0, 0)));
  system->AllocParticle(group, MatrixMove(Vector(40, 0, 0)));
  // Killing the second of four leaves a gap in the middle. The expected names keep that gap
  // (Cube_2, not Cube_1), so both the suffix and the choice of shape go by the particle's index.
  // With two shapes, 2 % 2 = 0 gives Cube and 3 % 2 = 1 gives Sphere; counting only live particles
  // would give Cube, Sphere, Cube.
  system->SetAlive(p1, false);
  BaseObject* cube = Add(Onull, "Cube", tp);
  // Axes of length 2 make the shape's own scale visible in the result: 2 * 0.01 = 0.02 is checked
  // on the first instance below.
  cube->SetMg(Matrix(Vector(), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2)));
  BaseObject* sphere = Add(Onull, "Sphere", tp);
  Add(Onull, "Part", sphere);
  tp->GetDataInstance()->SetInt32(TP_GROUP_INDEX, 0);

  BaseObject* null = Build();
  ASSERT_NE(null, nullptr);
  EXPECT_EQ(Name(null), "TP_group");
  // Cyclic picks by running index: 0 -> Cube, (1 dead), 2 -> Cube, 3 -> Sphere.
  EXPECT_EQ(InstanceNames(null), (std::vector<std::string>{"Cube_0", "Cube_2", "Sphere_3"}));
  // A shape's children come with its instance.
  BaseObject* sphereInstance = null->GetDown()->GetNext()->GetNext();
  ASSERT_NE(sphereInstance->GetDown(), nullptr);
  EXPECT_EQ(Name(sphereInstance->GetDown()), "Part");
  // The position must come from the particle and the axes from the shape, so both parts of the
  // matrix are checked.
  const Matrix first = null->GetDown()->GetMg();
  EXPECT_EQ(first.off, Vector(10, 0, 0));
  EXPECT_NEAR(first.v1.x, 0.02, 1e-12);  // the shape's axes times 0.01

  // Nothing changed: the cache is kept; a change of the particles rebuilds.
  EXPECT_EQ(Build(), null);
  // Only one matrix changes, while the particle count, the group and the shapes stay as they were.
  // Movement alone must therefore be enough to drop the kept cache.
  system->SetMatrix(p0, MatrixMove(Vector(11, 0, 0)));
  BaseObject* rebuilt = Build();
  EXPECT_NE(rebuilt, null);
  EXPECT_EQ(rebuilt->GetDown()->GetMg().off, Vector(11, 0, 0));
}

// Takes away one requirement at a time. The group holds a live particle throughout, so an empty
// group is never the reason for the nullptr.
TEST_F(OstrelTPTest, NothingWithoutInstancesGroupOrChildren) {
  TP_PGroup* group = system->AllocParticleGroup(String("Group"));
  system->AllocParticle(group, Matrix());
  EXPECT_EQ(Build(), nullptr);  // no children
  Add(Onull, "Shape", tp);
  // One group exists, so 0 is the only valid index; -1 and 1 lie just outside on either side.
  for (Int32 index : {-1, 1}) {
    tp->GetDataInstance()->SetInt32(TP_GROUP_INDEX, index);
    EXPECT_EQ(Build(), nullptr) << index;
  }
  // The index goes back to a valid value first, so that the switch alone explains the last
  // nullptr.
  tp->GetDataInstance()->SetInt32(TP_GROUP_INDEX, 0);
  tp->GetDataInstance()->SetBool(TP_INSTANCES, false);
  EXPECT_EQ(Build(), nullptr);
}

TEST_F(OstrelTPTest, DefaultsAndGroupChoices) {
  const BaseContainer* bc = tp->GetDataInstance();
  EXPECT_EQ(bc->GetInt32(POINT_SHAPE), 1);
  EXPECT_EQ(bc->GetInt32(TP_GROUP_INDEX), 0);
  TP_PGroup* parent = system->AllocParticleGroup(String("Parent"));
  // Child is nested under Parent, yet the choices are expected as one flat list numbered 0, 1, 2.
  // TP_GROUP_INDEX stores one of these numbers.
  system->AllocParticleGroup(String("Child"), parent);
  system->AllocParticleGroup(String("Other"));
  Description* description = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  ASSERT_TRUE(tp->GetNodeData()->GetDDescription(tp, description, flags));
  const BaseContainer* item = description->GetParameterI(DescID(TP_GROUP_INDEX));
  ASSERT_NE(item, nullptr);
  const BaseContainer* cycle = item->GetContainerInstance(DESC_CYCLE);
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ(StringToStdString(cycle->GetString(0)), "Parent");
  EXPECT_EQ(StringToStdString(cycle->GetString(1)), "Child");
  EXPECT_EQ(StringToStdString(cycle->GetString(2)), "Other");
  Description::Free(description);

  // Older files had the legacy visibility switches.
  tp->GetDataInstance()->SetBool(ParamIdHash("visibility_reflections"), true);
  // Read gets no file, only a level, so this exercises just the conversion of values already in
  // the container. The old reflections switch has to arrive as the specular reflect one.
  tp->GetNodeData()->Read(tp, nullptr, 1000099);
  EXPECT_TRUE(tp->GetDataInstance()->GetBool(ParamIdHash("visibility_specularreflect")));

  TPChannelBuffer buffer;
  // An empty buffer points its elements at itself, not at null. Clear must restore exactly this
  // state, with a capacity of 0, as the last two checks demand.
  EXPECT_EQ(buffer.elements, reinterpret_cast<TP_PGroup**>(&buffer));
  // Three groups exist but two are expected: with the last argument false, the nested Child is not
  // counted.
  EXPECT_EQ(system->GetParticleGroups(nullptr, &buffer, TP_MasterSystem::kAllGroups, false), 2);
  EXPECT_EQ(buffer.count, 2);
  buffer.Clear();
  EXPECT_EQ(buffer.capacity, 0);
  EXPECT_EQ(buffer.elements, reinterpret_cast<TP_PGroup**>(&buffer));
}

class OstrelOperatorTest : public SceneObjectsTest {
protected:
  // Works on a copy, so a caller can reuse its arguments for several requests. The object writes
  // its answers into the same container it was asked with, which is why the copy is returned after
  // the message.
  BaseContainer Request(BaseObject* op, Int32 code, const BaseContainer& arguments = BaseContainer()) {
    BaseContainer request = arguments;
    request.SetInt32(OSTREL_REQUEST_CODE, code);
    op->Message(MSG_OSTREL_REQUEST, &request);
    return request;
  }
};

// One object goes through the picker, the requests, copying, storing and the editor. The steps
// build on each other: the later ones need the two connected nodes made in the middle.
TEST_F(OstrelOperatorTest, PickerAndRequests) {
  BaseObject* op = Add(kOstrelOperatorObjectId, "Operators");
  Description* description = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  ASSERT_TRUE(op->GetNodeData()->GetDDescription(op, description, flags));
  const BaseContainer* picker = description->GetParameterI(DescID(OPERATOR_PICKER));
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(StringToStdString(picker->GetContainerInstance(DESC_CYCLE)->GetString(kOperatorPickerNone)),
            "<select operator to edit>");
  EXPECT_EQ(op->GetDataInstance()->GetLink(OPERATOR_PICKED, doc), nullptr);

  // The answers are the node count in 2011 and the connection count in 2012, as the second
  // snapshot shows with 2 and 1. Without nodes the link in 2013 stays empty, though the master
  // itself already exists.
  const BaseContainer empty = Request(op, OPERATOR_REQUEST_SNAPSHOT);
  EXPECT_EQ(empty.GetInt32(2011), 0);
  EXPECT_EQ(empty.GetInt32(2012), 0);
  EXPECT_EQ(empty.GetLink(2013, doc), nullptr);
  EXPECT_NE(Request(op, OPERATOR_REQUEST_MASTER).GetLink(2011, doc), nullptr);

  BaseContainer missing;
  missing.SetInt32(2002, 0);
  missing.SetInt32(2004, 0);
  // The default of true matters: the check passes only if the handler really wrote false, not if
  // it left the answer out.
  EXPECT_FALSE(Request(op, OPERATOR_REQUEST_CONNECT, missing).GetBool(2011, true));

  // Two connected operator nodes made by request, each of the requested kind with the kind
  // fixed: the picker offers them, and a copy of the object copies its graph.
  BaseContainer create;
  create.SetInt32(OSTREL_REQUEST_ARG2, EntryIds::kSetParameter);
  auto* a = static_cast<GvNode*>(Request(op, OPERATOR_REQUEST_CREATE_NODE, create).GetLink(OSTREL_REQUEST_ANSWER1, doc));
  create.SetInt32(OSTREL_REQUEST_ARG2, EntryIds::kMerge);
  auto* b = static_cast<GvNode*>(Request(op, OPERATOR_REQUEST_CREATE_NODE, create).GetLink(OSTREL_REQUEST_ANSWER1, doc));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetOperatorID(), kOstrelOperatorNodeId);
  EXPECT_EQ(a->GetOpContainerInstance()->GetInt32(OPERATOR_NODE_KIND), EntryIds::kSetParameter);
  EXPECT_FALSE(a->GetOpContainerInstance()->GetBool(OPERATOR_NODE_KIND_SHOWN));
  a->SetName(String("First"));
  b->SetName(String("Second"));
  // A non-empty result means the connection was made. First feeds Second, and the checks on the
  // copy and the loaded graph look for this link at Second's first input.
  ASSERT_FALSE(OstrelShaderNetwork::ConnectGvNodes(a, kOperatorOutput, b, kOperatorFirstInput).IsEmpty());
  op->GetDataInstance()->SetInt32(OPERATOR_PICKER, 1);
  // The earlier call received flags by reference and may have changed them, so they are reset
  // before the description is asked for again.
  flags = DESCFLAGS_DESC_NONE;
  ASSERT_TRUE(op->GetNodeData()->GetDDescription(op, description, flags));
  EXPECT_EQ(StringToStdString(description->GetParameterI(DescID(OPERATOR_PICKER))->GetContainerInstance(DESC_CYCLE)->GetString(1)),
            "Second");
  // The picker was written straight into the container, which sends no message. Building the
  // description is therefore what brings the link in line with the chosen entry.
  EXPECT_EQ(op->GetDataInstance()->GetLink(OPERATOR_PICKED, doc), b);
  const BaseContainer snapshot = Request(op, OPERATOR_REQUEST_SNAPSHOT);
  EXPECT_EQ(snapshot.GetInt32(2011), 2);
  EXPECT_EQ(snapshot.GetInt32(2012), 1);
  auto* copy = static_cast<BaseObject*>(op->GetClone(COPYFLAGS_NONE));
  ASSERT_NE(copy, nullptr);
  GvNodeMaster* copied = copy->GetNodeData<OstrelOperator>()->GetMaster();
  ASSERT_NE(copied, nullptr);
  GvNode* copiedSecond = copied->GetRoot()->GetDown() ? copied->GetRoot()->GetDown()->GetNext() : nullptr;
  ASSERT_NE(copiedSecond, nullptr);
  EXPECT_EQ(Name(copiedSecond), "Second");
  EXPECT_TRUE(copiedSecond->GetInPort(0)->IsIncomingConnected());
  // The clone was never inserted into a document, so the test owns it and has to free it.
  BaseObject::Free(copy);

  // Stored and read back with the object; damaged data leaves an empty graph and a message.
  HyperFile file;
  ASSERT_TRUE(op->GetNodeData()->Write(op, &file));
  BaseObject* loaded = Add(kOstrelOperatorObjectId, "Loaded");
  HyperFile reading(file.GetBytes());
  loaded->GetNodeData()->Read(loaded, &reading, 1000167);
  GvNode* loadedFirst = loaded->GetNodeData<OstrelOperator>()->GetMaster()->GetRoot()->GetDown();
  ASSERT_NE(loadedFirst, nullptr);
  EXPECT_EQ(Name(loadedFirst), "First");
  ASSERT_NE(loadedFirst->GetNext(), nullptr);
  EXPECT_TRUE(loadedFirst->GetNext()->GetInPort(0)->IsIncomingConnected());
  // Half of the bytes gives a file that starts correctly and then breaks off.
  std::vector<unsigned char> damaged(file.GetBytes().begin(), file.GetBytes().begin() + file.GetBytes().size() / 2);
  HyperFile broken(damaged);
  hosttest::ClearConsole();
  // The same object already holds First and Second from the good read. An empty root afterwards
  // shows that a failed read does not leave the previous graph behind.
  loaded->GetNodeData()->Read(loaded, &broken, 1000167);
  EXPECT_EQ(loaded->GetNodeData<OstrelOperator>()->GetMaster()->GetRoot()->GetDown(), nullptr);
  EXPECT_EQ(hosttest::ConsoleLines().size(), 1u);

  // Only two nodes exist, so entry 5 matches nothing. The link to b set earlier must be cleared,
  // not kept.
  op->GetDataInstance()->SetInt32(OPERATOR_PICKER, 5);
  op->GetNodeData()->GetDDescription(op, description, flags);
  EXPECT_EQ(op->GetDataInstance()->GetLink(OPERATOR_PICKED, doc), nullptr);

  // The edit button opens the operator network editor on the object's network.
  hosttest::ClearConsole();
  Press(op, OPERATOR_EDIT);
  OstrelOperatorNetworkEditor* editor = GetOperatorNetworkEditor();
  EXPECT_TRUE(editor->IsOpen());
  EXPECT_EQ(editor->GetNodeMaster(), op->GetNodeData<OstrelOperator>()->GetMaster());
  EXPECT_EQ(editor->GetOwner(), op);
  EXPECT_EQ(hosttest::ConsoleLines(), std::vector<std::string>{});
  // The editor still refers to op and its master, so it is freed here, before the fixture takes
  // them down.
  FreeOperatorNetworkEditor();
  FreeNodeEditorRegistry();
  Description::Free(description);
}

TEST_F(OstrelOperatorTest, GraphIsABranchOfTheObject) {
  BaseObject* op = Add(kOstrelOperatorObjectId, "Operators");
  GvNodeMaster* master = op->GetNodeData<OstrelOperator>()->GetMaster();
  ASSERT_NE(master, nullptr);
  EXPECT_TRUE(master->GetRoot()->IsInNodeTable());

  maxon::BaseArray<BranchInfo> branches;
  ASSERT_TRUE(op->GetBranchInfo(branches, GETBRANCHINFO_ONLYWITHCHILDREN));
  ASSERT_EQ(branches.GetCount(), 1);
  EXPECT_EQ(branches[0].head->GetFirst(), master->GetRoot());
  EXPECT_EQ(branches[0].id, ID_GV_NODE);

  // A message broadcast over the document reaches the graph's nodes through that branch.
  // The generic shader node rebuilds its ports for a type stored behind its back.
  GvNode* shader = master->CreateNode(nullptr, kOstrelShaderNodeId);
  ASSERT_NE(shader, nullptr);
  // Reads the port ids afresh on each call, so the same lambda serves before and after the
  // rebuild.
  const auto outputs = [shader] {
    std::vector<Int32> ids;
    shader->GetPortList(GV_PORT_OUTPUT, ids);
    return ids;
  };
  const std::vector<Int32> before = outputs();
  shader->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, EntryIds::kImage);
  // Writing to the container alone must not change the ports. Without this check, the new ports
  // below could not be credited to the broadcast.
  ASSERT_EQ(outputs(), before) << "not yet told";
  OstrelRequest rebuild(OSTREL_REQUEST_REBUILD_SHADER_NODE);
  doc->MultiMessage(MULTIMSG_ROUTE_BROADCAST, MSG_OSTREL_REQUEST, &rebuild.Data());
  EXPECT_EQ(outputs(), (std::vector<Int32>{0, 1, 2, 3, 4})) << "RGBA and its components";

  // Without a master there is no branch.
  op->GetNodeData()->Free(op);
  // The array still holds the entry from the first call, which would otherwise be counted again.
  branches.Flush();
  ASSERT_TRUE(op->GetBranchInfo(branches));
  EXPECT_EQ(branches.GetCount(), 0);
}

TEST_F(OstrelOperatorTest, ADocumentAtAnOlderLevelKeepsItsGraphWithoutAnError) {
  // A host loading an older document hands Read a file that holds no graph: a normal read.
  const std::string text = R"({ "level": 1000123, "objects": [ { "type": 1040497, "name": "Operators",
      "graph": { "nodes": [ { "type": 1040805, "name": "Assign" } ], "connections": [] } } ] })";
  hosttest::ClearConsole();
  std::string error;
  // The text is parsed into a document of its own, apart from the fixture's, so this test frees it
  // at the end.
  BaseDocument* stored = hostapp::ParseDocumentJson(text, "/tmp", &error);
  ASSERT_NE(stored, nullptr) << error;
  GvNodeMaster* master = stored->GetFirstObject()->GetNodeData<OstrelOperator>()->GetMaster();
  ASSERT_NE(master->GetRoot()->GetDown(), nullptr);
  EXPECT_EQ(Name(master->GetRoot()->GetDown()), "Assign");
  // Other console output is allowed; only a line containing ERROR fails the test.
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  BaseDocument::Free(stored);
}

}  // namespace

}  // namespace ostrel_tp_and_operator_test
