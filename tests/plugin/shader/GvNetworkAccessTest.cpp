// The graph-view layer of the shader network access: node masters, node types and walks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/ShaderNetworkDoubles.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "c4d_basetag.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_hosttypes.h"
#include "host_testing.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace gv_network_access_test {  // this file's helpers and tests, apart from its neighbours'

using namespace shader_doubles;

namespace {

// Type ids and input port ids of renderer entries, as the generic node stores them.
Int32 Type(const char* entry) { return static_cast<Int32>(HashName(entry)); }
// The port id comes from entry name and parameter name together, so pass the entry the target node
// was created with: "input1" here belongs to "mix_rgba", "multiply" to "image".
Int32 In(const char* entry, const char* param) { return entry_param::Key(entry, param).id; }

// Each test starts with a new document that holds one shader-network material, "Net", and the node
// master of that material. Nodes are made through the helpers below, and a helper that takes no
// master, or a null one, works in the master of "Net".
class GvNetworkAccess : public ::testing::Test {
protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    material = AllocNetworkMaterial("Net");
    ASSERT_NE(material, nullptr);
    // Inserting hands the material to the document, so TearDown has nothing but the document to
    // free.
    doc->InsertMaterial(material);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    ASSERT_NE(master, nullptr);
  }
  // Materials, node masters and nodes go with the document. Pointers to them, the fixture's own
  // included, are stale until SetUp has run again.
  void TearDown() override { BaseDocument::Free(doc); }

  // Makes a bare node straight from an operator id, without CreateGvShaderNode, so the test itself
  // stores the type id it wants. A null parent puts the node at the top level, beside the other
  // nodes made that way.
  GvNode* Add(Int32 op, GvNode* parent = nullptr) {
    GvNode* node = master->CreateNode(parent, op);
    EXPECT_NE(node, nullptr) << op;
    return node;
  }

  // A node of a host shader (a host-shader node holding a new host shader of that id).
  GvNode* AddHostShader(Int32 hostShaderId, GvNodeMaster* in = nullptr) {
    // The operator is named here instead of left to be chosen from the type, so the id is taken as
    // a host shader id and the node holds a shader of that kind.
    return OstrelShaderNetwork::CreateGvShaderNode(in ? in : master, ID_C4D_SHADER_GV_OPERATOR, hostShaderId, 0, 0, nullptr);
  }
  // Naming the generic operator keeps typeId as it is: it ends up in OSTREL_SHADER_NODE_TYPE,
  // where GetGvShaderTypeId reads it.
  GvNode* AddShader(Int32 typeId, GvNodeMaster* in = nullptr) {
    return OstrelShaderNetwork::CreateGvShaderNode(in ? in : master, kOstrelShaderNodeId, typeId, 0, 0, nullptr);
  }
  // A second shader-network material of the document.
  BaseMaterial* AddNetworkMaterial(const char* name) {
    // Bypasses CreateShaderNetworkMaterial, so the naming test can put taken names such as
    // "Mat_01" in place by hand.
    BaseMaterial* other = AllocNetworkMaterial(name);
    doc->InsertMaterial(other);
    return other;
  }
  // A reference node in `in` pointing at `target`.
  GvNode* AddReference(GvNodeMaster* in, BaseMaterial* target) {
    // Operator -1 leaves the choice to CreateGvShaderNode, which picks kReferenceGvOperatorId for
    // this type, as ShaderNodeKindIsChosenFromTheType checks.
    GvNode* ref = OstrelShaderNetwork::CreateGvShaderNode(in, -1, EntryIds::kReference, 0, 0, nullptr);
    // This is the forward link only. Tests that need the list of referencing nodes on the target
    // material fill it by hand. A null target gives a reference that points nowhere.
    ref->GetOpContainerInstance()->SetLink(REFERENCE_NODE_MATERIAL, target);
    return ref;
  }
  // Returns the node that feeds an input. Both out arguments start as null, so an input that is
  // missing or unconnected gives null, and the tests use that to check that a connection is gone.
  static GvNode* Source(GvNode* node, Int32 portId) {
    GvNode* source = nullptr;
    GvPort* port = nullptr;
    OstrelShaderNetwork::GetGvInputSource(node, portId, source, port);
    return source;
  }

  // The only object the fixture frees itself; the two pointers below lead into it.
  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};

// The node master leads back to its material and document, and whatever is not a shader-network
// material gives null instead of a master.
TEST_F(GvNetworkAccess, NodeMasterComesOnlyFromElementsThatAnswer) {
  EXPECT_EQ(master->GetOwner(), material);
  EXPECT_EQ(master->GetDocument(), doc);
  EXPECT_EQ(master->GetRoot()->GetNodeMaster(), master);
  // The root is a group node like any other, so functions that list nodes have to leave it out
  // themselves.
  EXPECT_EQ(master->GetRoot()->GetOperatorID(), ID_GV_OPERATOR_GROUP);

  // The standard material goes into the same document, so the null below can only come from its
  // kind and not from a missing document.
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(standard);
  EXPECT_EQ(OstrelShaderNetwork::GetNodeMaster(standard), nullptr) << "nobody answers request 1014";
  EXPECT_EQ(OstrelShaderNetwork::GetNodeMaster(nullptr), nullptr);
}

// All four nodes hold a value under the same container id. The operator alone decides whether that
// value counts, and whether it is a shader type or a host shader id.
TEST_F(GvNetworkAccess, NodeTypeIdsByOperator) {
  GvNode* generic = Add(kOstrelShaderNodeId);
  generic->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, EntryIds::kImage);
  GvNode* hostShader = Add(ID_C4D_SHADER_GV_OPERATOR);
  hostShader->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, 1011116);
  GvNode* reference = Add(kReferenceGvOperatorId);
  // 77 here and 78 below are there to be ignored: with an empty slot, a getter that forgot to
  // check the operator would also return 0 and go unnoticed.
  reference->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, 77);
  GvNode* foreign = Add(kForeignOperator);
  foreign->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, 78);

  struct Case {
    const GvNode* node;
    Int32 shaderType, hostShader, nodeType;
  };
  // The last column equals whichever of the two before it is not zero, since a node has a shader
  // type or a host shader id but not both.
  const Case cases[] = {
      {generic, EntryIds::kImage, 0, EntryIds::kImage},
      {hostShader, 0, 1011116, 1011116},
      {reference, 0, 0, 0},
      {foreign, 0, 0, 0},
      {nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The operator only labels a failure; -1 stands for the null node, which must not be
    // dereferenced here.
    const Int32 op = c.node ? c.node->GetOperatorID() : -1;
    EXPECT_EQ(OstrelShaderNetwork::GetGvShaderTypeId(c.node), c.shaderType) << op;
    EXPECT_EQ(OstrelShaderNetwork::GetGvC4DShaderId(c.node), c.hostShader) << op;
    EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(c.node), c.nodeType) << op;
  }
}

// The nodes are created in the order a, b, a1, a2, a11, which differs from the depth-first order
// a, a1, a11, a2, b, so a list in creation order would fail.
TEST_F(GvNetworkAccess, NodesAreListedDepthFirstWithoutTheRoot) {
  GvNode* a = Add(kOstrelShaderNodeId);
  GvNode* b = Add(kOstrelShaderNodeId);
  GvNode* a1 = Add(kOstrelShaderNodeId, a);
  GvNode* a2 = Add(kOstrelShaderNodeId, a);
  GvNode* a11 = Add(kOstrelShaderNodeId, a1);

  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  EXPECT_EQ(nodes, (std::vector<GvNode*>{a, a1, a11, a2, b}));

  std::vector<GvNode*> fromA1;
  // The walk is not limited to the subtree of the node passed in. From a1 it also takes the
  // sibling a2, but not b, which is a sibling of the parent.
  OstrelShaderNetwork::CollectGvNodesRecursive(a1, fromA1);
  EXPECT_EQ(fromA1, (std::vector<GvNode*>{a1, a11, a2})) << "the node, below it, then its following siblings";

  // The vector starts with one entry so that a call which cleared its output on null input would
  // show.
  std::vector<GvNode*> none = {a};
  OstrelShaderNetwork::GetGvNodes(nullptr, none);
  OstrelShaderNetwork::CollectGvNodes(nullptr, none);
  EXPECT_EQ(none, (std::vector<GvNode*>{a})) << "only appended to";
}


// The chain runs from a reference node in "Net" to B, from the reference at B's shader root to C,
// and ends at the image at C's shader root.
TEST_F(GvNetworkAccess, ReferencesResolveToTheEndOfTheirChain) {
  BaseMaterial* b = AddNetworkMaterial("B");
  BaseMaterial* c = AddNetworkMaterial("C");
  GvNodeMaster* masterB = OstrelShaderNetwork::GetNodeMaster(b);
  GvNodeMaster* masterC = OstrelShaderNetwork::GetNodeMaster(c);
  GvNode* image = AddShader(EntryIds::kImage, masterC);
  OstrelShaderNetwork::ConnectToGvRoot(image, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelShaderNetwork::ConnectToGvRoot(AddReference(masterB, c), 0, OSTREL_ROOT_PORT_SHADER);
  GvNode* refToB = AddReference(master, b);
  EXPECT_EQ(OstrelShaderNetwork::ResolveGvReference(refToB), image);
  // Goes one step only: it gives material B, while ResolveGvReference above follows the chain
  // through to the image in C.
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeObject(refToB), b);

  GvNode* empty = AddReference(master, nullptr);
  EXPECT_EQ(OstrelShaderNetwork::ResolveGvReference(empty), empty) << "references nothing: the node itself";
  GvNode* foreign = Add(kForeignOperator);
  EXPECT_EQ(OstrelShaderNetwork::ResolveGvReference(foreign), foreign);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeObject(foreign), nullptr);
  GvNode* noise = AddHostShader(Xnoise);
  // The result is a BaseList2D and not a GvNode because a host-shader node resolves to the shader
  // it holds. Callers must check the type before they treat the result as a node.
  BaseList2D* held = OstrelShaderNetwork::ResolveGvReference(noise);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetType(), Xnoise) << "a host-shader node stands for its host shader";
  EXPECT_EQ(OstrelShaderNetwork::ResolveGvReference(nullptr), nullptr);
}

// "Net" and B refer to each other through their shader roots, the shortest circle that spans two
// materials.
TEST_F(GvNetworkAccess, ReferenceCyclesStopWithOneErrorLine) {
  BaseMaterial* b = AddNetworkMaterial("B");
  GvNodeMaster* masterB = OstrelShaderNetwork::GetNodeMaster(b);
  GvNode* refToB = AddReference(master, b);
  GvNode* refToA = AddReference(masterB, material);
  OstrelShaderNetwork::ConnectToGvRoot(refToB, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelShaderNetwork::ConnectToGvRoot(refToA, 0, OSTREL_ROOT_PORT_SHADER);

  // The console is compared as a whole, so it has to be empty first; a second error line from the
  // same call would then fail the test.
  hosttest::ClearConsole();
  // The path is refToB, material B, refToA, material "Net" and then refToB again. The walk ends
  // there and returns the node it began with, so the caller still gets a usable node.
  EXPECT_EQ(OstrelShaderNetwork::ResolveGvReference(refToB), refToB) << "stops where the chain comes back";
  EXPECT_EQ(hosttest::ConsoleLines(),
            std::vector<std::string>{"[tamrik] ERROR | Material references itself through other materials: Net"});

  hosttest::ClearConsole();
  // The flag lookup meets the same circle and answers 0. It reports the circle again after the
  // console was cleared, so the message is given per call and not once per material.
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_SHADER, 0), 0);
  EXPECT_EQ(hosttest::ConsoleLines(),
            std::vector<std::string>{"[tamrik] ERROR | Material references itself through other materials: Net"});

  std::set<BaseList2D*> referencing;
  // The lists name the nodes that point at each material: refToA sits in B and points at "Net",
  // refToB sits in "Net" and points at B. They are the back links that CollectReferencingGvNodes
  // follows.
  material->GetDataInstance()->SetInt32(REFERENCE_LIST_COUNT, 1);
  material->GetDataInstance()->SetLink(REFERENCE_LIST_FIRST, refToA);
  b->GetDataInstance()->SetInt32(REFERENCE_LIST_COUNT, 1);
  b->GetDataInstance()->SetLink(REFERENCE_LIST_FIRST, refToB);
  OstrelShaderNetwork::CollectReferencingGvNodes(material, referencing);
  // The set holds the materials and not the reference nodes. It includes the starting material,
  // which is reached again through B.
  EXPECT_EQ(referencing, (std::set<BaseList2D*>{material, b}));
}

TEST_F(GvNetworkAccess, ConnectionsIntoNodesAndTheRoot) {
  GvNode* a = AddShader(EntryIds::kImage);
  GvNode* b = AddShader(Type("standard_surface"));
  const Int32 baseColor = In("standard_surface", "base_color");
  const Int32 specularColor = In("standard_surface", "specular_color");
  const Int32 emissionColor = In("standard_surface", "emission_color");
  const Int32 coatColor = In("standard_surface", "coat_color");
  GvNode* root = master->GetRoot();

  const OstrelGvConnection ab = OstrelShaderNetwork::ConnectGvNodes(a, 0, b, baseColor);
  EXPECT_EQ(ab, (OstrelGvConnection{a, 0, b, baseColor, a, b}));
  EXPECT_EQ(Source(b, baseColor), a);

  // The root port does not exist until something is connected to it; ConnectToGvRoot adds it.
  EXPECT_EQ(root->GetOutPortFirstMainID(OSTREL_ROOT_PORT_SHADER), nullptr);
  const OstrelGvConnection toRoot = OstrelShaderNetwork::ConnectToGvRoot(b, 0, OSTREL_ROOT_PORT_SHADER);
  EXPECT_EQ(toRoot, (OstrelGvConnection{b, 0, root, OSTREL_ROOT_PORT_SHADER, b, root}));
  ASSERT_NE(root->GetOutPortFirstMainID(OSTREL_ROOT_PORT_SHADER), nullptr) << "root ports are on the output side";
  // A lookup for root connections on the input side therefore finds nothing, even while the root
  // is connected.
  EXPECT_EQ(root->GetInPortFirstMainID(OSTREL_ROOT_PORT_SHADER), nullptr);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), b);

  OstrelShaderNetwork::ConnectToGvRoot(a, 0, OSTREL_ROOT_PORT_SHADER);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), a) << "the old source is replaced";
  // The count stays 0 although a is connected to this port, as the line above shows. It cannot be
  // used to tell whether a root port has a source.
  EXPECT_EQ(root->GetOutPortFirstMainID(OSTREL_ROOT_PORT_SHADER)->GetNrOfConnections(), 0);
  EXPECT_EQ(OstrelShaderNetwork::GetGvDisplacementRootNode(master), nullptr);

  // Only the connection into the port goes, whatever the name says; the port itself can be
  // connected again.
  OstrelShaderNetwork::RemoveGvInputPortById(b, baseColor);
  EXPECT_EQ(Source(b, baseColor), nullptr);
  EXPECT_NE(b->GetInPortFirstMainID(baseColor), nullptr) << "the port stays";
  OstrelShaderNetwork::RemoveGvRootConnection(master, OSTREL_ROOT_PORT_SHADER);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), nullptr);

  EXPECT_TRUE(OstrelShaderNetwork::ConnectGvNodes(a, 0, b, kRefusedPortId).IsEmpty()) << "port may not be added";
  // The refusal is set for a port id and not for a node. It has to be lifted before the
  // null-source check below, which uses the same port and would otherwise come back empty for the
  // wrong reason.
  host_testing::RefuseGvConnectionsInto(specularColor);
  // The missing source port 3 is added before the connection is tried, and a refused connection
  // does not take it away again. The caller gets an empty connection but a changed node.
  EXPECT_EQ(OstrelShaderNetwork::ConnectGvNodes(a, 3, b, specularColor), OstrelGvConnection{});
  host_testing::RefuseGvConnectionsInto(specularColor, false);
  EXPECT_NE(a->GetOutPortFirstMainID(3), nullptr) << "a source port added on the way stays";
  EXPECT_TRUE(OstrelShaderNetwork::ConnectGvNodes(nullptr, 0, b, specularColor).IsEmpty());

  OstrelShaderNetwork::ConnectGvNodes(a, 0, b, emissionColor);
  // The source stays the same and only the input changes: a fed emission_color and feeds
  // coat_color afterwards.
  OstrelShaderNetwork::MoveGvInputConnection(b, emissionColor, coatColor);
  EXPECT_EQ(Source(b, emissionColor), nullptr);
  EXPECT_EQ(Source(b, coatColor), a);
  // The answer is a port id. Port 3 also exists on a but has no connection, so port 0, which feeds
  // coat_color, is the one found.
  EXPECT_EQ(OstrelShaderNetwork::GetFirstGvOutPortConnection(a), 0);
}

TEST_F(GvNetworkAccess, WalksUpAndDownTheNetwork) {
  // d feeds b and c, which feed a; a feeds the surface, c also the displacement.
  const Int32 mix = Type("mix_rgba"), image = Type("image"), flat = Type("flat");
  const Int32 input1 = In("mix_rgba", "input1"), input2 = In("mix_rgba", "input2");
  const Int32 multiply = In("image", "multiply");
  GvNode* a = AddShader(mix);
  GvNode* b = AddShader(image);
  GvNode* c = AddShader(image);
  GvNode* d = AddShader(flat);
  // Connected to nothing, so it shows which functions list the whole network and which only what
  // is reachable.
  GvNode* loose = AddShader(flat);
  OstrelShaderNetwork::ConnectGvNodes(b, 0, a, input1);
  OstrelShaderNetwork::ConnectGvNodes(c, 0, a, input2);
  OstrelShaderNetwork::ConnectGvNodes(d, 0, b, multiply);
  OstrelShaderNetwork::ConnectGvNodes(d, 0, c, multiply);
  OstrelShaderNetwork::ConnectToGvRoot(a, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelShaderNetwork::ConnectToGvRoot(c, 0, OSTREL_ROOT_PORT_DISPLACEMENT);

  std::vector<GvNode*> list;
  // Nothing is filtered out here: d is met through a, b and again through a, c. A caller that
  // counts or edits the nodes must expect repeats.
  OstrelShaderNetwork::CollectGvUpstreamNodesOfTypeFromRoot(master, kOstrelShaderNodeId, flat, OSTREL_ROOT_PORT_SHADER, list);
  EXPECT_EQ(list, (std::vector<GvNode*>{d, d})) << "reached along two paths";
  list.clear();
  // The last argument limits the step out of a to input2, so b, which is also an image but feeds
  // input1, is not found.
  OstrelShaderNetwork::CollectGvUpstreamNodesOfType(a, kOstrelShaderNodeId, image, list, input2);
  EXPECT_EQ(list, (std::vector<GvNode*>{c})) << "only the given input";
  // Both b and c match; b wins because input1 is followed before input2.
  EXPECT_EQ(OstrelShaderNetwork::FindGvUpstreamNodeOfType(master, kOstrelShaderNodeId, image, OSTREL_ROOT_PORT_SHADER), b);

  list.clear();
  // Depth first without the start node: b, then d behind it, then c. Unlike the typed search
  // above, d is listed once although c leads to it too.
  OstrelShaderNetwork::CollectGvInputNodes(a, list);
  EXPECT_EQ(list, (std::vector<GvNode*>{b, d, c}));
  list.clear();
  // The nodes behind the root come first in walking order, and those connected to nothing, here
  // loose, follow at the end.
  OstrelShaderNetwork::GetGvNodesRootFirst(material, list);
  EXPECT_EQ(list, (std::vector<GvNode*>{a, b, d, c, loose}));

  std::set<GvNode*> down;
  OstrelShaderNetwork::CollectGvDownstreamNodes(d, down);
  EXPECT_EQ(down, (std::set<GvNode*>{a, b, c})) << "the root is not listed";
  std::set<GvNode*> up;
  // The walk starts at the given root port, and the node connected there counts as upstream: c
  // feeds the displacement and d feeds c, while a and b are not reached.
  OstrelShaderNetwork::CollectGvUpstreamNodes(material, up, OSTREL_ROOT_PORT_DISPLACEMENT);
  EXPECT_EQ(up, (std::set<GvNode*>{c, d}));

  EXPECT_TRUE(OstrelShaderNetwork::IsUpstreamOfGvRootPort(master, d, OSTREL_ROOT_PORT_SHADER));
  EXPECT_FALSE(OstrelShaderNetwork::IsUpstreamOfGvRootPort(master, loose, OSTREL_ROOT_PORT_SHADER));
  // Nothing is connected to the alpha port, so no node is upstream of it, not even a, which feeds
  // the surface.
  EXPECT_FALSE(OstrelShaderNetwork::IsUpstreamOfGvRootPort(master, a, OSTREL_ROOT_PORT_ALPHA));

  // d and c are both selected to tell the search orders apart. Depth first would go a, b, d and
  // return d; breadth first looks at b and c before d and returns c.
  d->Select();
  c->Select();
  EXPECT_EQ(OstrelShaderNetwork::FindSelectedGvUpstreamNodeFromRoot(master, OSTREL_ROOT_PORT_SHADER), c) << "breadth first";
  // This goes by the order in the node tree, where c was created before d, and not by connections.
  EXPECT_EQ(OstrelShaderNetwork::GetFirstSelectedGvNode(master), c);
  std::vector<OstrelShaderNode*> selected;
  // The wrappers are allocated for the caller, who has to delete them, as the loop below does.
  OstrelShaderNetwork::GetSelectedNodes(material, selected);
  ASSERT_EQ(selected.size(), 2u);
  // Each wrapper is an object of its own, so two for the same node are compared with IsEqual and
  // not by pointer.
  EXPECT_TRUE(selected[0]->IsEqual(OstrelGvShaderNode(c)));
  for (OstrelShaderNode* n : selected) delete n;

  // Indices start at 0 in tree order: a 0, b 1, c 2, d 3, loose 4. Index 5 is past the end and
  // gives null.
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeByIndex(master, 4), loose);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeByIndex(master, 5), nullptr);
  // The active node is stored on the material as that same index, which is why c is saved as 2.
  OstrelShaderNetwork::SetActiveGvNodeIndex(c);
  EXPECT_EQ(material->GetDataInstance()->GetInt32(SHADER_NETWORK_ACTIVE_NODE), 2);
}

TEST_F(GvNetworkAccess, WalksEndWhereTheConnectionsRunInACircle) {
  // A document may hold a network whose connections close a circle (the graph view takes it):
  // every walk over the connections ends and lists each node of the circle once.
  const Int32 mix = Type("mix_rgba"), input1 = In("mix_rgba", "input1"), input2 = In("mix_rgba", "input2");
  struct Case {
    const char* name;
    bool selfCycle;
  };
  for (const Case& c : {Case{"two nodes", false}, Case{"one node feeding itself", true}}) {
    SCOPED_TRACE(c.name);
    // Runs the fixture's own teardown and setup again, so each case gets an empty network. The
    // pointers doc, material and master are new after this.
    TearDown();
    SetUp();
    GvNode* a = AddShader(mix);
    GvNode* b = c.selfCycle ? a : AddShader(mix);
    if (c.selfCycle) {
      // The self-connection is made directly through the graph view, which needs both ports to
      // exist: the input is added here, and the output came with the node. AddPort takes a port
      // id, GetOutPort an index.
      GvPort* in = a->AddPort(GV_PORT_INPUT, input1);
      GvPort* out = a->GetOutPort(0);
      ASSERT_TRUE(in && out && a->CreateConnection(a, out, a, in));
    } else {
      OstrelShaderNetwork::ConnectGvNodes(b, 0, a, input1);
      OstrelShaderNetwork::ConnectGvNodes(a, 0, b, input2);
    }
    ASSERT_EQ(Source(a, input1), b);
    OstrelShaderNetwork::ConnectToGvRoot(a, 0, OSTREL_ROOT_PORT_SHADER);
    // a comes first because it is the node connected to the root; b is found through a's input1.
    const std::vector<GvNode*> circle = c.selfCycle ? std::vector<GvNode*>{a} : std::vector<GvNode*>{a, b};
    const std::set<GvNode*> circleSet(circle.begin(), circle.end());

    // The network holds no image, so the search never gets an early hit and can only end by
    // noticing nodes it has already visited.
    EXPECT_EQ(OstrelShaderNetwork::FindGvUpstreamNodeOfType(master, kOstrelShaderNodeId, Type("image"), OSTREL_ROOT_PORT_SHADER),
              nullptr);
    // The start node itself is tested too, so a is returned without taking a step.
    EXPECT_EQ(OstrelShaderNetwork::FindGvUpstreamNodeOfTypeFrom(a, kOstrelShaderNodeId, mix), a);
    std::vector<GvNode*> list;
    OstrelShaderNetwork::CollectGvUpstreamNodesOfTypeFromRoot(master, kOstrelShaderNodeId, mix, OSTREL_ROOT_PORT_SHADER, list);
    // In WalksUpAndDownTheNetwork the same function lists d twice, because two paths lead to it.
    // Coming back to a node around a circle does not list it again.
    EXPECT_EQ(list, circle);
    list.clear();
    OstrelShaderNetwork::GetGvNodesRootFirst(material, list);
    EXPECT_EQ(list, circle);
    std::set<GvNode*> set;
    OstrelShaderNetwork::CollectGvDownstreamNodes(a, set);
    // a appears among its own downstream nodes here, since the circle leads back to it; in a
    // network without a circle the start node is not in the set.
    EXPECT_EQ(set, circleSet);
    set.clear();
    OstrelShaderNetwork::CollectGvUpstreamNodes(material, set, OSTREL_ROOT_PORT_SHADER);
    EXPECT_EQ(set, circleSet);
    EXPECT_TRUE(OstrelShaderNetwork::IsUpstreamOfGvRootPort(master, b, OSTREL_ROOT_PORT_SHADER));
    // Nothing is selected yet, so the whole circle is walked before the answer is null. Selecting
    // b then gives the same walk something to find.
    EXPECT_EQ(OstrelShaderNetwork::FindSelectedGvUpstreamNodeFromRoot(master, OSTREL_ROOT_PORT_SHADER), nullptr);
    b->Select();
    EXPECT_EQ(OstrelShaderNetwork::FindSelectedGvUpstreamNodeFromRoot(master, OSTREL_ROOT_PORT_SHADER), b);
    EXPECT_EQ(OstrelShaderNetwork::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_SHADER, 0), 0)
        << "generic shaders all round: no classification";
  }
}

TEST_F(GvNetworkAccess, RootShaderFlagsLookThroughGenericShaders) {
  // A vertex-map host shader is generic: it is looked through, and a host-shader node of it
  // has no inputs, so nothing stands behind it.
  GvNode* vertexMap = AddHostShader(Xvertexmap);
  OstrelShaderNetwork::ConnectToGvRoot(vertexMap, 0, OSTREL_ROOT_PORT_SHADER);
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_SHADER, 0), 0);
  // Replaces the vertex map at the surface port. The 64 expected next is the flags value of the
  // bitmap's row in the host shader table; the vertex map's own 256 did not show up above.
  OstrelShaderNetwork::ConnectToGvRoot(AddHostShader(Xbitmap), 0, OSTREL_ROOT_PORT_SHADER);
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_SHADER, 0), 64);
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_SHADER, 64), 0) << "masked: answers at once";
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_DISPLACEMENT, 0), 0);

  BaseMaterial* other = AddNetworkMaterial("Other");
  // The other material has nothing but a reference at its root. The lookup follows it into "Net"
  // and gives the flags of the bitmap connected there, 64 again.
  OstrelShaderNetwork::ConnectToGvRoot(AddReference(OstrelShaderNetwork::GetNodeMaster(other), material), 0, OSTREL_ROOT_PORT_SHADER);
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootShaderFlags(OstrelShaderNetwork::GetNodeMaster(other), OSTREL_ROOT_PORT_SHADER, 0), 64);
}

TEST_F(GvNetworkAccess, ShaderNodeKindIsChosenFromTheType) {
  struct Case {
    Int32 typeId;
    Int32 op;
    Int32 storedType;
  };
  // The first row passes the renderer-side id of "c4d_bitmap", which is turned into the host id
  // Xbitmap before it is stored; the second passes a host id directly. A reference stores no type,
  // and an id that is in no table falls back to the generic node and is kept as it is.
  const Case cases[] = {
      {904247772, ID_C4D_SHADER_GV_OPERATOR, Xbitmap},  // "c4d_bitmap"
      {Xnoise, ID_C4D_SHADER_GV_OPERATOR, Xnoise},
      {EntryIds::kReference, kReferenceGvOperatorId, 0},
      {12345, kOstrelShaderNodeId, 12345},
  };
  for (const Case& c : cases) {
    // With -1 the operator is worked out from the type id, unlike in AddShader and AddHostShader,
    // which name it.
    GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, -1, c.typeId, 10, 20, nullptr);
    ASSERT_NE(node, nullptr) << c.typeId;
    EXPECT_EQ(node->GetOperatorID(), c.op) << c.typeId;
    EXPECT_EQ(node->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE), c.storedType) << c.typeId;
    EXPECT_NE(node->GetOutPortFirstMainID(0), nullptr) << "the first offered output is added";
  }
  EXPECT_EQ(OstrelShaderNetwork::CreateGvShaderNode(nullptr, -1, 1, 0, 0, nullptr), nullptr);

  GvNode* host = AddHostShader(Xnoise);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeRendererName(host), String("c4d_noise"));
  OstrelShaderNetwork::SetGvC4DShader(host, Xbitmap, true);
  EXPECT_EQ(host->GetFirstShader()->GetType(), Xbitmap);
  EXPECT_EQ(host->GetFirstShader()->GetNext(), nullptr) << "the old shader is freed";
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeRendererName(host), String("c4d_bitmap"));
  // The default passed is true, so false can only come from a value that was really stored.
  EXPECT_FALSE(host->GetOpContainerInstance()->GetBool(C4D_SHADER_NODE_FLAG, true));

  // A new type rebuilds a generic node's ports; host-shader nodes keep theirs.
  GvNode* generic = AddShader(EntryIds::kImage);
  // Reads the ids of the output ports the node has at this moment, so the same node can be
  // compared before and after its type changes.
  const auto outputs = [](GvNode* node) {
    std::vector<Int32> ids;
    node->GetPortList(GV_PORT_OUTPUT, ids);
    return ids;
  };
  ASSERT_EQ(outputs(generic).size(), 5u) << "RGBA and its components";
  OstrelShaderNetwork::SetGvShaderType(generic, Type("standard_surface"), false);
  // The node holds a host shader, so this call must leave it alone; the check on Xbitmap below
  // would fail if the type had been written.
  OstrelShaderNetwork::SetGvShaderType(host, Type("standard_surface"), false);
  EXPECT_EQ(outputs(generic), std::vector<Int32>{0}) << "a closure has no components";
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderTypeId(generic), Type("standard_surface"));
  EXPECT_EQ(OstrelShaderNetwork::GetGvC4DShaderId(host), Xbitmap) << "only generic nodes take a shader type";
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeRendererName(AddReference(master, nullptr)), String("reference"));

  // Two separate nodes of the same type count as the same shader: the kind is compared, not the
  // node.
  EXPECT_TRUE(OstrelShaderNetwork::IsSameGvShader(generic, AddShader(Type("standard_surface"))));
  EXPECT_FALSE(OstrelShaderNetwork::IsSameGvShader(generic, host));
}

TEST_F(GvNetworkAccess, HostShaderTableRows) {
  struct Row {
    Int32 host, type;
    const char* name;
    Int32 flags, group;
  };
  // Columns are host shader id, renderer type id, renderer name, flags and description group.
  // These numbers must agree with the table, and a fifth shader needs a new row here as well as a
  // new count below.
  const Row rows[] = {{Xbitmap, 904247772, "c4d_bitmap", 64, 10100},
                      {Xvertexmap, 1896336102, "c4d_vertex_map", 256, 0},
                      {1032171, 799632067, "c4d_substance_shader", 64, 10000},
                      {Xnoise, 218464707, "c4d_noise", 64, 0}};
  ASSERT_EQ(OstrelShaderNetwork::GetC4DShaderTable().size(), 4u);
  for (const Row& r : rows) {
    const C4DShaderEntry* entry = OstrelShaderNetwork::FindC4DShaderEntry(r.host);
    ASSERT_NE(entry, nullptr) << r.name;
    EXPECT_EQ(entry->typeId, r.type) << r.name;
    EXPECT_EQ(entry->flags, r.flags) << r.name;
    EXPECT_EQ(entry->descriptionGroup, r.group) << r.name;
    EXPECT_EQ(entry->editorValue, 1);
    // The lookups by type id and by name must return the very same entry as the lookup by host id,
    // so pointers are compared and not contents.
    EXPECT_EQ(OstrelShaderNetwork::FindC4DShaderEntryByTypeId(r.type), entry);
    EXPECT_EQ(OstrelShaderNetwork::FindC4DShaderEntryByName(String(r.name)), entry);
  }
  const auto& noise = OstrelShaderNetwork::FindC4DShaderEntry(Xnoise)->params;
  EXPECT_EQ(noise.size(), 14u);
  EXPECT_EQ(noise.at(1009).name, "color1");
  EXPECT_EQ(OstrelShaderNetwork::FindC4DShaderEntry(Xbitmap)->params.size(), 0u);
  EXPECT_FALSE(OstrelShaderNetwork::IsC4DShaderId(12));
}

TEST_F(GvNetworkAccess, NewMaterialsTakeTheFirstFreeName) {
  BaseMaterial* first = OstrelShaderNetwork::CreateShaderNetworkMaterial(doc, String("Fresh"), EntryIds::kImage, String("Image"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), String("Fresh"));
  // With "Mat" and "Mat_01" taken, the next free name is "Mat_02". "Fresh" above was free and got
  // no counter at all.
  for (const char* name : {"Mat", "Mat_01"}) AddNetworkMaterial(name);
  BaseMaterial* made = OstrelShaderNetwork::CreateShaderNetworkMaterial(doc, String("Mat"), EntryIds::kImage, String());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetName(), String("Mat_02"));
  EXPECT_EQ(doc->GetFirstMaterial(), made) << "inserted first";
  EXPECT_EQ(doc->GetActiveMaterial(), made);
  GvNode* surface = OstrelShaderNetwork::GetGvShaderRootNode(OstrelShaderNetwork::GetNodeMaster(made));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderTypeId(surface), EntryIds::kImage);
  // A new material already has its root shader connected, linked as first node and marked active
  // as index 0. The default of -1 in the next check would show if the index had not been stored.
  EXPECT_EQ(made->GetDataInstance()->GetLink(SHADER_NETWORK_FIRST_NODE, doc), surface);
  EXPECT_EQ(made->GetDataInstance()->GetInt32(SHADER_NETWORK_ACTIVE_NODE, -1), 0);
  Int32 x = 0, y = 0;
  GetGraphNodePosition(surface, x, y);
  EXPECT_EQ(x, 250);
  EXPECT_EQ(y, 200);
  // The last argument of CreateShaderNetworkMaterial names the shader node and not the material.
  GvNode* named = OstrelShaderNetwork::GetGvShaderRootNode(OstrelShaderNetwork::GetNodeMaster(first));
  EXPECT_EQ(named->GetName(), String("Image"));
  EXPECT_EQ(OstrelShaderNetwork::CreateShaderNetworkMaterial(nullptr, String("x"), 1, String()), nullptr);

  // Counters past 99, and long names cut on a character boundary before the counter.
  AddNetworkMaterial("N");
  // Takes N_01 to N_09 and N_10 to N_99. With "N" taken as well, the counter has to grow to three
  // digits, giving "N_100".
  for (Int32 i = 1; i <= 99; ++i) AddNetworkMaterial(("N_" + std::string(i < 10 ? "0" : "") + std::to_string(i)).c_str());
  EXPECT_EQ(OstrelShaderNetwork::CreateShaderNetworkMaterial(doc, String("N"), 1, String())->GetName(), String("N_100"));
  // The last character is two bytes in UTF-8, so 62 + 2 = 64. To make room for "_01" it is dropped
  // whole, which leaves 62 + 3 = 65 bytes; a cut between its two bytes would leave invalid text.
  const std::string longName = std::string(62, 'a') + "\xc3\xa9";  // 64 bytes, the last character two
  AddNetworkMaterial(longName.c_str());
  BaseMaterial* cut = OstrelShaderNetwork::CreateShaderNetworkMaterial(doc, String(longName.c_str()), 1, String());
  EXPECT_EQ(cut->GetName(), String((std::string(62, 'a') + "_01").c_str()));
}

TEST_F(GvNetworkAccess, ReferenceListsKeepOnlyNodesThatPointBack) {
  BaseMaterial* target = AddNetworkMaterial("Target");
  GvNode* r1 = AddReference(master, target);
  // Listed on the target like the others but pointing at nothing, so it is the one entry the
  // update has to drop.
  GvNode* r2 = AddReference(master, nullptr);
  GvNode* r3 = AddReference(master, target);
  BaseContainer* data = target->GetDataInstance();
  data->SetInt32(REFERENCE_LIST_COUNT, 3);
  for (Int32 i = 0; i < 3; ++i) data->SetLink(REFERENCE_LIST_FIRST + i, std::vector<GvNode*>{r1, r2, r3}[static_cast<size_t>(i)]);
  // The list is closed up in its old order: r1 keeps the first place, r3 moves from third to
  // second, and the count falls from 3 to 2.
  OstrelShaderNetwork::UpdateGvReferenceList(target);
  EXPECT_EQ(data->GetInt32(REFERENCE_LIST_COUNT), 2);
  EXPECT_EQ(data->GetLink(301, doc), r1);
  EXPECT_EQ(data->GetLink(302, doc), r3);
  EXPECT_EQ(data->GetLink(303, doc), nullptr);
  // The slot left over is emptied but not removed from the container, so the count marks the end
  // of the list, not the presence of a slot.
  EXPECT_NE(data->FindIndex(303), -1);
}

TEST_F(GvNetworkAccess, ImageNodesFeedTheGivenInput) {
  GvNode* target = AddShader(Type("standard_surface"));
  const Int32 baseColor = In("standard_surface", "base_color");
  // An empty file name gives no node, so callers have to be ready for null.
  EXPECT_EQ(OstrelShaderNetwork::CreateGvImageShader(target, baseColor, Filename()), nullptr);
  GvNode* image = OstrelShaderNetwork::CreateGvImageShader(target, baseColor, Filename("/maps/wood.png"));
  ASSERT_NE(image, nullptr);
  // The node is named after the last part of the path, while the full path goes into its
  // container.
  EXPECT_EQ(image->GetName(), String("wood.png"));
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderTypeId(image), EntryIds::kImage);
  EXPECT_EQ(image->GetOpContainerInstance()->GetFilename(1737748425).GetString(), String("/maps/wood.png"));
  EXPECT_EQ(Source(target, baseColor), image);
  EXPECT_EQ(OstrelShaderNetwork::CreateGvImageShader(target, kRefusedPortId, Filename("/maps/x.png")), nullptr);
}

TEST_F(GvNetworkAccess, ClipGeoMaterialsAndNodeEditing) {
  BaseObject* cube = BaseObject::Alloc(Ocube);
  doc->InsertObject(cube, nullptr, nullptr);
  auto* tag = static_cast<TextureTag*>(cube->MakeTag(Ttexture));
  tag->SetMaterial(material);
  // The material has no shader at its root yet. The answer depends on what the tag's material has
  // connected there, so the same tag gives true once the clip node is connected.
  EXPECT_FALSE(OstrelShaderNetwork::IsClipGeoMaterial(tag));
  GvNode* clip = AddShader(EntryIds::kClipGeo);
  OstrelShaderNetwork::ConnectToGvRoot(clip, 0, OSTREL_ROOT_PORT_SHADER);
  EXPECT_TRUE(OstrelShaderNetwork::IsClipGeoMaterial(tag));
  EXPECT_FALSE(OstrelShaderNetwork::IsClipGeoMaterial(nullptr));

  clip->GetOpContainerInstance()->SetFloat(10, 1.5);
  clip->GetOpContainerInstance()->SetString(11, String("s"));
  // The two values have different types, and each type moves with its value: id 10 held 1.5 and
  // now holds the string, id 11 the other way round.
  OstrelShaderNetwork::SwapGvNodeValues(clip, 10, 11);
  EXPECT_EQ(clip->GetOpContainerInstance()->GetString(10), String("s"));
  EXPECT_EQ(clip->GetOpContainerInstance()->GetFloat(11), 1.5);

  // With false the container is only looked up, so null means that there is none yet; with true it
  // is created. Later lookups return the same pointer, so changes made through it reach the
  // material.
  EXPECT_EQ(OstrelShaderNetwork::GetPrivateDataContainer(material, false), nullptr);
  BaseContainer* priv = OstrelShaderNetwork::GetPrivateDataContainer(material, true);
  ASSERT_NE(priv, nullptr);
  EXPECT_EQ(OstrelShaderNetwork::GetPrivateDataContainer(material, false), priv);

  // Takes the connection to the root along with the node. The pointer clip must not be used after
  // this.
  OstrelShaderNetwork::RemoveGvNode(clip);
  EXPECT_FALSE(OstrelShaderNetwork::IsClipGeoMaterial(tag));
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  EXPECT_TRUE(nodes.empty());
}

TEST_F(GvNetworkAccess, TheMaterialKindAndHostShaderNodeColourFollowThePreferencePage) {
  // What the preference page edits: the plug-in's container in the world preferences.
  BaseContainer* preferences = GetOstrelPreferences();
  // A copy by value: the container belongs to the world preferences, which outlive this test, so
  // the old state is written back at the end.
  const BaseContainer saved = *preferences;
  preferences->SetInt32(POSTREL_LEGACY_MATERIALS, 0);
  EXPECT_EQ(OstrelShaderNetwork::PreferLegacyMaterials(), 0);
  // The second value must show without any refresh, so the preference is read anew on each call.
  preferences->SetInt32(POSTREL_LEGACY_MATERIALS, 1);
  EXPECT_EQ(OstrelShaderNetwork::PreferLegacyMaterials(), 1);

  BaseContainer colours;
  colours.SetVector(1406076246, Vector(1, 0, 0));  // the key of host-shader nodes
  // SetContainer stores a copy, so the colour has to be in the container before this call.
  preferences->SetContainer(POSTREL_SHADER_CATEGORY_COLORS, colours);
  GvNode* bitmap = AddHostShader(Xbitmap);
  ASSERT_NE(bitmap, nullptr);
  // Applies the preference colours to the nodes of the material. The result is then read back as
  // an ordinary node parameter, the one the graph view uses for a node's colour.
  OstrelShaderNetwork::RefreshGvNodeColors(material);
  GeData colour;
  ASSERT_TRUE(bitmap->GetParameter(DescID(GV_NODE_COLOR), colour));
  EXPECT_EQ(colour.GetVector(), Vector(1, 0, 0));
  *preferences = saved;
}

}  // namespace

}  // namespace gv_network_access_test
