// Node-material graph access and connections: reading a material's network, transactions,
// node creation, value swaps and the observer's reactions, the legacy displacement shader,
// material refresh, port lookup, connecting and rewiring of graph and graph-view nodes.
#include <gtest/gtest.h>

#include "NodeMaterialFixture.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/NodeGraphValues.h"
#include "support/ShaderNetworkDoubles.h"

namespace graph_access_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;
using Param = OstrelShaderParam;
using Lines = std::vector<std::string>;

namespace {

// Adds two readers to the node material fixture. Both turn a missing answer into an empty value,
// so that a test compares once instead of checking for failure first.
class GraphAccess : public NodeMaterial {
protected:
  // Reads the value in effect, which is the port's default when it has none of its own. A failed
  // read gives empty data, which equals none of the colours compared here.
  maxon::Data ValueOf(const maxon::GraphNode& node, const char* port) {
    const maxon::Result<maxon::Data> value = GetPortEffectiveValue(node, maxon::Id(port));
    return value ? value.GetValue() : maxon::Data();
  }
  // Names the port that feeds an input as "path.port", for example "a.output", and gives an empty
  // text for a free input. With skipFlagged left on, a flagged wire counts as no connection.
  std::string SourceOf(const maxon::GraphNode& node, const char* port, bool skipFlagged = true) {
    OstrelGraphShaderNode wrapper(node);
    // The lookup is made with a graph wrapper, and the cast below relies on the answer being one
    // too.
    const OstrelShaderPort source = OstrelShaderNetwork::GetInputConnection(&wrapper, Param(port), skipFlagged);
    if (!source.node) return "";
    return Text(static_cast<OstrelGraphShaderNode*>(source.node)->GetGraphNode().GetPath()) + "." +
           source.param.name.ToString().GetUtf8();
  }
};

TEST_F(GraphAccess, ReadMaterialGraphByMaterialKind) {
  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(network);
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(plain);

  // The result has two halves: a graph-view network fills the node master, a node material fills
  // the graph. The reads below check that the other half stays empty.
  const OstrelMaterialGraph legacy = OstrelShaderNetwork::ReadMaterialGraph(network);
  EXPECT_NE(legacy.nodeMaster, nullptr);
  EXPECT_FALSE(legacy.graph.IsValid());
  const OstrelMaterialGraph node = OstrelShaderNetwork::ReadMaterialGraph(material);
  EXPECT_EQ(node.nodeMaster, nullptr);
  EXPECT_TRUE(node.graph == graph);
  // The cast gives both list entries one type; a bare nullptr next to a BaseMaterial* would not
  // compile in this list.
  for (BaseMaterial* empty : {plain, static_cast<BaseMaterial*>(nullptr)}) {
    const OstrelMaterialGraph none = OstrelShaderNetwork::ReadMaterialGraph(empty);
    EXPECT_TRUE(!none.nodeMaster && !none.graph.IsValid());
  }
  // A material without a network is an ordinary answer, so nothing has been reported up to here.
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  // From here on the host refuses to hand out graphs. The two reads below must report one line
  // each and still return empty results.
  host_testing::RefuseGraphRequests();
  const OstrelMaterialGraph failed = OstrelShaderNetwork::ReadMaterialGraph(material);
  EXPECT_TRUE(!failed.nodeMaster && !failed.graph.IsValid());
  EXPECT_FALSE(OstrelShaderNetwork::GetMaterialGraph(material).IsValid());
  const Lines lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 2u);
  // rfind from position 0 tests only the start of the line, which leaves the host's own error text
  // behind it open.
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | Failed to read Ostrel graph of material: Node: ", 0), 0u) << lines[0];
}

TEST_F(GraphAccess, TransactionsOpenOnlyOnNodeGraphs) {
  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(network);
  GvNode* gvNode = OstrelShaderNetwork::GetNodeMaster(network)->CreateNode(nullptr, kOstrelShaderNodeId);
  const OstrelGvShaderNode gv(gvNode);
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  const OstrelBaseShaderNode object(shader);
  const OstrelGraphShaderNode invalid;
  // The explicit vector type lets wrappers of different classes and a null stand in one list. None
  // of them has a node graph behind it, so there is nothing to open.
  for (const OstrelShaderNode* closed : std::vector<const OstrelShaderNode*>{&gv, &object, &invalid, nullptr})
    EXPECT_FALSE(OstrelGraphTransaction(closed).IsOpen());
  EXPECT_FALSE(OstrelGraphTransaction(OstrelShaderNetwork::ReadMaterialGraph(network)).IsOpen());
  // The transaction is a temporary and ends with this statement, before the next one is tried.
  EXPECT_TRUE(OstrelGraphTransaction(OstrelShaderNetwork::ReadMaterialGraph(material)).IsOpen());
  // The shader was never inserted anywhere, so it is freed by hand.
  BaseShader::Free(shader);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  // A begin the host refuses is said once; the edits then fail on their own.
  host_testing::RefuseGraphTransactions();
  EXPECT_FALSE(OstrelGraphTransaction(graph).IsOpen());
  // Beginning must work again, because the last part of the test needs a transaction that opens
  // and fails only at its end.
  host_testing::RefuseGraphTransactions(false);
  EXPECT_EQ(hosttest::ConsoleLines(), Lines{"[tamrik] ERROR | Failed to begin transaction to modify material Node: "
                                            "The graph cannot begin a transaction now. "});

  // A graph nobody owns any more.
  hosttest::ClearConsole();
  // This reference keeps the graph usable after its material is gone.
  const maxon::GraphModelRef orphan = graph;
  // Taken out of the document before it is freed, or the document would keep a pointer to a dead
  // material.
  material->Remove();
  BaseMaterial::Free(material);
  host_testing::RefuseGraphCommits();
  { OstrelGraphTransaction edit(orphan); }
  EXPECT_EQ(hosttest::ConsoleLines(), Lines{"[tamrik] ERROR | Failed to end transaction to modify material ???: "
                                            "The graph refused the changes. "});
}

TEST_F(GraphAccess, ShaderNodesAreCreatedByEntryName) {
  // An invalid graph gives an empty node and no message, unlike the unknown entry at the end of
  // this test.
  EXPECT_TRUE(OstrelShaderNetwork::AddGraphShaderNode(maxon::GraphModelRef(), "image").IsEmpty());
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  // Stays open to the end of the test, as creating nodes changes the graph.
  OstrelGraphTransaction edit(graph);
  const maxon::GraphNode node = OstrelShaderNetwork::CreateGraphShaderNodeInMaterial(material, "image");
  ASSERT_TRUE(node.IsValid());
  // The entry name "image" must have become the full asset id with the plugin's prefix in front.
  const maxon::Data asset = node.GetValue(maxon::graph_attributes::ASSET_ID).GetValue();
  EXPECT_EQ(asset.GetTypedPtr<maxon::AssetIdWithVersion>()->id, maxon::Id("com.quandrel.ostrel.shader.image"));
  // The node's path leads back to the same node, while an empty path finds nothing instead of the
  // graph's root.
  EXPECT_TRUE(OstrelShaderNetwork::FindMaterialGraphNode(material, node.GetPath()) == node);
  EXPECT_TRUE(OstrelShaderNetwork::FindMaterialGraphNode(material, maxon::NodePath()).IsEmpty());

  // An entry without an asset gives an empty node and one line that names the full id it was
  // looked up by.
  EXPECT_TRUE(OstrelShaderNetwork::AddGraphShaderNode(graph, "no_such_entry").IsEmpty());
  EXPECT_EQ(hosttest::ConsoleLines(), Lines{"[tamrik] ERROR | Failed to create shader node: "
                                            "com.quandrel.ostrel.shader.no_such_entry: Unknown node asset: "
                                            "com.quandrel.ostrel.shader.no_such_entry"});
}

TEST_F(GraphAccess, ObserverKeepsComponentsAndLinkedValuesInStep) {
  // Stands in for a shader node and keeps its values in plain members, so the observer functions
  // run without a host object. GetBool ignores the parameter: the one flag serves as the uniform
  // switch in the first half and as the link switch in the second.
  struct Node : OstrelBaseShaderNode {
    Node() : OstrelBaseShaderNode(nullptr) {}
    bool GetBool(const Param&) const override { return uniform; }
    Vector GetVector(const Param&) const override { return v; }
    void SetVector(const Param&, const Vector& value) override { v = value; }
    // Id 1 is a, and every other id falls to b, so the second half has to give a the id 1.
    Float GetFloat(const Param& p) const override { return p.id == 1 ? a : b; }
    void SetFloat(const Param& p, Float value) override { (p.id == 1 ? a : b) = value; }
    bool uniform = true;
    Vector v;
    Float a = 1, b = 2;
  };
  const Param vec(1), uni(2), other(3);
  struct Case {
    Vector before;
    bool uniform;
    Param changed;
    Vector after;
  };
  // The component that differs from the other two is taken as the edited one and spreads: (1, 1,
  // 5) becomes 5 throughout and (2, 3, 2) becomes 3. When all three differ, as in (4, 1, 2), x
  // wins. Switching uniform on has the same effect, whereas a change with uniform off or to an
  // unrelated parameter leaves the vector alone.
  const Case cases[] = {
      {Vector(1, 1, 5), true, vec, Vector(5, 5, 5)},   {Vector(2, 3, 2), true, vec, Vector(3, 3, 3)},
      {Vector(4, 1, 2), true, vec, Vector(4, 4, 4)},   {Vector(4, 1, 2), false, vec, Vector(4, 1, 2)},
      {Vector(4, 1, 2), true, uni, Vector(4, 4, 4)},   {Vector(4, 1, 2), true, other, Vector(4, 1, 2)},
  };
  for (const Case& c : cases) {
    Node node;
    // A new node for each case, so no result carries over into the next.
    node.v = c.before;
    node.uniform = c.uniform;
    SyncVector2Components(&node, c.changed, vec, uni, false);
    EXPECT_EQ(node.v, c.after) << c.before.x << c.before.y << c.before.z;
  }

  const Param a(1), b(2), link(4);
  // One node for all the steps below, each starting from the values the last one left. It begins
  // with a = 1, b = 2 and the link on.
  Node linked;
  SyncLinkedParameters(&linked, b, a, b, link);
  EXPECT_EQ(linked.a, 2.0) << "b copied into a";
  // a and b now differ although the link is on, so the next step shows which side leads. It is a:
  // its 2 replaces the 7.
  linked.b = 7;
  SyncLinkedParameters(&linked, link, a, b, link);
  EXPECT_EQ(linked.b, 2.0) << "switching the link on copies a into b";
  linked.uniform = false;
  // b has to stay at 2 here; a 9 would mean that the values are copied without looking at the
  // link.
  linked.a = 9;
  SyncLinkedParameters(&linked, a, a, b, link);
  EXPECT_EQ(linked.b, 2.0) << "link off";
}

TEST_F(GraphAccess, SwapsValuesAndInputs) {
  // The mix's inputs start black and white.
  const maxon::ColorA black{0.0, 0.0, 0.0, 1.0}, white{1.0, 1.0, 1.0, 1.0}, grey{0.5, 0.5, 0.5, 1.0};
  Begin();
  const maxon::GraphNode source = Add("image", "source");
  const maxon::GraphNode mix = Add("mix_rgba", "mix");
  // input1 gets a wire and no value of its own, input2 a value and no wire. Values and wires can
  // thus be followed separately through the two swaps.
  Wire(source, "output", mix, "input1");
  ASSERT_TRUE(SetGraphPortValue(mix, maxon::Id("input2"), maxon::Data(grey)));
  Commit();
  OstrelGraphShaderNode node(mix);
  {
    // The block ends the transaction before the values are read back. The next swap gets a
    // transaction of its own in the same way.
    OstrelGraphTransaction edit(&node);
    OstrelShaderNetwork::SwapParameterValues(&node, Param("input1"), Param("input2"));
  }
  EXPECT_EQ(ValueOf(mix, "input1"), maxon::Data(grey));
  EXPECT_EQ(ValueOf(mix, "input2"), maxon::Data(white)) << "own values swap; one without falls back to its default";
  {
    OstrelGraphTransaction edit(&node);
    // This swaps values and wires together. input1 goes from grey to its black default, input2
    // takes the grey, and the wire moves from input1 to input2. It was still on input1, so the
    // value swap before had left it there.
    OstrelShaderNetwork::SwapInputs(&node, Param("input1"), Param("input2"));
  }
  EXPECT_EQ(ValueOf(mix, "input1"), maxon::Data(black));
  EXPECT_EQ(ValueOf(mix, "input2"), maxon::Data(grey));
  EXPECT_EQ(SourceOf(mix, "input1"), "");
  EXPECT_EQ(SourceOf(mix, "input2"), "source.output");
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  // Outside a transaction the first write fails and the second is not tried.
  SwapGraphPortValues(mix, maxon::Id("input1"), maxon::Id("input2"));
  // The console was empty just before, so this one line belongs to the swap above. A second line
  // would mean that the other port was written to after the first write had failed.
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | Failed to set value of <mix>.input1: ", 0), 0u)
      << hosttest::ConsoleLines()[0];
  EXPECT_EQ(ValueOf(mix, "input1"), maxon::Data(black));
}

TEST_F(GraphAccess, LegacyDisplacementAndRefresh) {
  Material* standard = Material::Alloc();
  doc->InsertMaterial(standard);
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  standard->InsertShader(shader);
  // The link alone is not enough: the first lookup finds nothing until the displacement channel is
  // switched on.
  standard->GetDataInstance()->SetLink(MATERIAL_DISPLACEMENT_SHADER, shader);
  EXPECT_EQ(OstrelShaderNetwork::GetLegacyDisplacementShader(standard, doc), nullptr) << "channel off";
  standard->SetChannelState(CHANNEL_DISPLACEMENT, true);
  EXPECT_EQ(OstrelShaderNetwork::GetLegacyDisplacementShader(standard, doc), shader);
  EXPECT_EQ(OstrelShaderNetwork::GetLegacyDisplacementShader(material, doc), nullptr) << "node-based";
  EXPECT_EQ(OstrelShaderNetwork::GetLegacyDisplacementShader(nullptr, doc), nullptr);

  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(network);
  // Reads the counters anew on each call, in the order node material, graph-view network, standard
  // material.
  const auto updates = [&] {
    return std::vector<Int32>{material->GetUpdateCount(), network->GetUpdateCount(), standard->GetUpdateCount()};
  };
  // The first flag covers graph-view networks, the second node materials. With both off nothing is
  // updated, and the standard material stays at 0 throughout.
  OstrelShaderNetwork::UpdateAllMaterials(doc, false, false);
  EXPECT_EQ(updates(), (std::vector<Int32>{0, 0, 0}));
  // Taken before the refresh, so that the comparison below shows the material was also marked as
  // changed.
  const UInt32 dirty = material->GetDirty(32);
  OstrelShaderNetwork::UpdateAllMaterials(doc, false, true);
  EXPECT_EQ(updates(), (std::vector<Int32>{1, 0, 0}));
  EXPECT_GT(material->GetDirty(32), dirty);
  OstrelShaderNetwork::UpdateAllMaterials(doc, true, true);
  // The counters add up over the calls: the node material has now been updated twice, the network
  // once.
  EXPECT_EQ(updates(), (std::vector<Int32>{2, 1, 0}));

  std::vector<OstrelShaderNode*> selected;
  // Nothing is selected, so the answer is false and the list stays empty.
  EXPECT_FALSE(OstrelShaderNetwork::CollectSelectedGraphShaders(material, selected));
  EXPECT_TRUE(selected.empty());
}

TEST_F(GraphAccess, SelectionsOfTheNodeEditorAreReadInSelectionOrder) {
  Begin();
  const maxon::GraphNode first = Add("image", "first");
  const maxon::GraphNode second = Add("image", "second");
  Commit();
  // second is selected before first, the reverse of their creation, with a port in between. A
  // result in creation order or with the port left in would fail.
  host_testing::SelectNodes(graph, {second, PortOf(first, "filename"), first});
  std::vector<maxon::GraphNode> nodes;
  // False is the good answer here: the call returns true when the selection could not be read, as
  // the refused request below shows.
  EXPECT_FALSE(OstrelShaderNetwork::GetSelectedGraphNodes(material, nodes));
  EXPECT_EQ(nodes, (std::vector<maxon::GraphNode>{second, first})) << "ports are not nodes";
  std::vector<OstrelShaderNode*> wrapped;
  OstrelShaderNetwork::GetSelectedNodes(material, wrapped);
  ASSERT_EQ(wrapped.size(), 2u);
  EXPECT_EQ(wrapped[0]->GetName().GetUtf8(), "second");
  // The wrappers were allocated for the caller, who has to delete them. Clearing the list
  // afterwards drops the dead pointers and lets the emptiness check below mean something.
  for (OstrelShaderNode* node : wrapped) delete node;
  wrapped.clear();

  host_testing::RefuseGraphRequests(true);
  nodes.clear();
  // Both calls fail, yet the console must hold a single line for the two of them.
  EXPECT_TRUE(OstrelShaderNetwork::GetSelectedGraphNodes(material, nodes));
  OstrelShaderNetwork::GetSelectedNodes(material, wrapped);
  // Requests are allowed again before the checks, so a failing check does not leave the refusal
  // switched on.
  host_testing::RefuseGraphRequests(false);
  EXPECT_TRUE(nodes.empty());
  EXPECT_TRUE(wrapped.empty());
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | Failed to read the selected nodes of material: Node", 0), 0u)
      << hosttest::ConsoleLines()[0];
}

TEST_F(GraphAccess, FindsPortsByNameAndPath) {
  Begin();
  const maxon::GraphNode mix = Add("mix_rgba", "mix");
  // Builds a nested port: below the input "mix" of the node, also named mix, comes "knot", and
  // below that "x".
  maxon::Result<maxon::GraphNode> knots = PortOf(mix, "mix").AddPort(maxon::Id("knot"));
  ASSERT_TRUE(knots);
  ASSERT_TRUE(knots.GetValue().AddPort(maxon::Id("x")));
  Commit();
  struct Case {
    const char* name;
    bool error;
    std::string found;  // empty: an invalid port
  };
  // In a path, "<" leads to the inputs and ">" to the outputs. The name is looked up on both
  // sides, so "output" is found without saying which. In "mix/</mix/knot/x" the first mix is the
  // node and the second the port.
  const Case cases[] = {
      {"input1", false, "mix/</input1"},
      {"output", false, "mix/>/output"},
      {"mix/knot/x", false, "mix/</mix/knot/x"},
      {"mix/knot/y", false, ""},        // only the last part missing
      {"mix/nothing/x", true, ""},      // a missing middle part
      {"nothing", false, ""},
  };
  for (const Case& c : cases) {
    const maxon::Result<maxon::GraphNode> port = OstrelShaderNetwork::FindGraphPort(mix, c.name);
    // An error and an invalid port are different answers: a missing last part gives an invalid
    // port, a missing part on the way there an error. Callers have to check for both.
    EXPECT_EQ(!port, c.error) << c.name;
    if (port) { EXPECT_EQ(port.GetValue().IsValid() ? Text(port.GetValue().GetPath()) : "", c.found) << c.name; }
  }
  // A null name is treated like an unknown one: no error, and an invalid port.
  const maxon::Result<maxon::GraphNode> none = OstrelShaderNetwork::FindGraphPort(mix, nullptr);
  EXPECT_TRUE(none && !none.GetValue().IsValid());
}

TEST_F(GraphAccess, ConnectsReadsAndRemovesConnections) {
  Begin();
  const maxon::GraphNode end = EndNode();
  const maxon::GraphNode a = Add("image", "a");
  const maxon::GraphNode b = Add("image", "b");
  const maxon::GraphNode mix = Add("mix_rgba", "mix");
  // The source and its output come first, then the target and its input.
  OstrelShaderNetwork::ConnectGraphPorts(a, "output", mix, "input1");
  OstrelShaderNetwork::ConnectGraphPorts(a, "outptu", mix, "input2");  // misspelled: nothing happens
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  EXPECT_EQ(SourceOf(mix, "input1"), "a.output");
  EXPECT_EQ(SourceOf(mix, "input2"), "");

  // A second connection into one input makes it count as free.
  OstrelShaderNetwork::ConnectGraphPorts(b, "output", mix, "input1");
  EXPECT_EQ(SourceOf(mix, "input1"), "");
  // Clears both wires from the input. Had one been left, the new connection would be the second
  // again, and the input would count as free in the reads below.
  OstrelShaderNetwork::RemoveGraphInputConnection(mix, "input1");
  OstrelShaderNetwork::ConnectGraphPorts(a, "output", mix, "input1");

  // Flagged wires count as absent when asked.
  ASSERT_TRUE(host_testing::SetWireFlagged(PortOf(a, "output"), PortOf(mix, "input1"), true));
  EXPECT_EQ(SourceOf(mix, "input1", true), "");
  EXPECT_EQ(SourceOf(mix, "input1", false), "a.output");
  // The flag is taken off again, so the wire counts as an ordinary one in the checks that follow.
  ASSERT_TRUE(host_testing::SetWireFlagged(PortOf(a, "output"), PortOf(mix, "input1"), false));

  // What a feeds: mix and the displacement root.
  OstrelShaderNetwork::ConnectGraphRoot(a, "output", OSTREL_ROOT_PORT_DISPLACEMENT);
  OstrelGraphShaderNode nodeA(a);
  OstrelOutputConnectionMap fed;
  OstrelShaderNetwork::GetOutputConnections(fed, &nodeA, false);
  ASSERT_EQ(fed.size(), 5u) << "every output of the image: its colour and the colour's four components";
  for (const auto& [port, connections] : fed) {
    if (port.name == maxon::Id("output")) continue;
    EXPECT_TRUE(connections.ports.empty() && connections.rootPortIds.empty()) << port.name.ToString().GetUtf8();
  }
  // Outputs are keyed with the id -1 and their name. at() throws when the key is missing, where []
  // would quietly add an empty entry.
  const OstrelOutputConnections& output = fed.at(OstrelShaderParam(-1, maxon::Id("output")));
  ASSERT_EQ(output.ports.size(), 1u);
  EXPECT_EQ(Text(static_cast<OstrelGraphShaderNode*>(output.ports[0].node)->GetGraphNode().GetPath()), "mix");
  EXPECT_EQ(output.ports[0].param.name, maxon::Id("input1"));
  EXPECT_EQ(output.rootPortIds, std::vector<Int32>{OSTREL_ROOT_PORT_DISPLACEMENT});

  // Removes the connection to the root port but not the end node, which must still be found
  // afterwards.
  OstrelShaderNetwork::RemoveGraphRootConnection(graph, OSTREL_ROOT_PORT_DISPLACEMENT);
  OstrelOutputConnections after;
  OstrelShaderNetwork::GetGraphOutputConnections(&nodeA, Param("output"), false, after);
  EXPECT_TRUE(after.rootPortIds.empty());
  EXPECT_TRUE(OstrelShaderNetwork::FindMaterialEndNode(material) == end);
  Commit();
  // Nothing has been reported so far, the misspelled port included, so the comparison at the end
  // sees only the line about the missing end node.
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  // Without end node a root connection is refused with one line.
  Begin();
  // Root connections go through the end node. Without it, the call has nowhere to attach the wire
  // and must say so.
  end.Remove();
  OstrelShaderNetwork::ConnectGraphRoot(a, "output", OSTREL_ROOT_PORT_SHADER);
  Commit();
  EXPECT_EQ(hosttest::ConsoleLines(),
            Lines{"[tamrik] ERROR | Failed to add root shader connection: a.output - missing end node"});
}

TEST_F(GraphAccess, MovesOutputConnectionsBehindANode) {
  Begin();
  const maxon::GraphNode image = Add("image", "image");
  const maxon::GraphNode target = Add("mix_rgba", "target");
  const maxon::GraphNode correct = Add("mix_rgba", "correct");
  // The image feeds both the material's root and another node, so the move has to deal with both
  // kinds of connection.
  OstrelShaderNetwork::ConnectGraphRoot(image, "output", OSTREL_ROOT_PORT_SHADER);
  Wire(image, "output", target, "input2");
  OstrelGraphShaderNode x(correct), y(image);
  // The first node is the one to slip in, the second the one that gives up its connections. What
  // image fed is now fed by correct, and image itself feeds input1 of correct.
  OstrelShaderNetwork::MoveOutputConnections(&x, &y, Param("input1"));
  Commit();
  EXPECT_EQ(SourceOf(target, "input2"), "correct.output");
  EXPECT_EQ(SourceOf(correct, "input1"), "image.output");
  OstrelGraphShaderNetwork s;
  // The root has no input of the mix to ask, so it is checked by reading the whole network again.
  // False means the read succeeded.
  ASSERT_FALSE(s.Read(material, -1, true, true, false));
  EXPECT_EQ(Text(s.GetShaderRootNode()), "correct");
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(GraphAccess, FeedsGraphNodeFollowsOutputsOnce) {
  Begin();
  const maxon::GraphNode a = Add("mix_rgba", "a");
  const maxon::GraphNode b = Add("mix_rgba", "b");
  const maxon::GraphNode c = Add("mix_rgba", "c");
  const maxon::GraphNode d = Add("mix_rgba", "d");
  // These four wires form a diamond: d is reached from a both through b and through c, so a search
  // meets it twice.
  Wire(a, "output", b, "input1");
  Wire(a, "output", c, "input1");
  Wire(b, "output", d, "input1");
  Wire(c, "output", d, "input2");
  // Inside a group x feeds n, a dead end, and the group's output, which feeds another n at the
  // top level that leads to t: the first n must not be taken for the second.
  const maxon::Id mixAsset("com.quandrel.ostrel.shader.mix_rgba");
  // The group has no inputs and one output, gout.
  const maxon::GraphNode g = host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("g"), {}, {maxon::Id("gout")}).GetValue();
  const maxon::GraphNode x = host_testing::AddChildNode(g, maxon::Id("x"), mixAsset).GetValue();
  const maxon::GraphNode innerN = host_testing::AddChildNode(g, maxon::Id("n"), mixAsset).GetValue();
  const maxon::GraphNode n = Add("mix_rgba", "n");
  const maxon::GraphNode t = Add("mix_rgba", "t");
  Wire(x, "output", innerN, "input1");
  // gout is a target for x inside the group and a source for n outside it, so the search has to
  // pass through the group's border to get from x to t.
  Wire(x, "output", g, "gout");
  Wire(g, "gout", n, "input1");
  Wire(n, "output", t, "input1");
  Commit();
  struct Case {
    maxon::GraphNode from, to;
    bool feeds;
  };
  // A node counts as feeding itself, and direction matters: a reaches d, but d does not reach a. b
  // and c share a source and a target, yet neither feeds the other.
  const Case cases[] = {{a, a, true}, {a, d, true}, {d, a, false}, {b, c, false}, {x, t, true}, {t, x, false}};
  for (const Case& c : cases) {
    // In this loop c is the current case and hides the node c, which the table has already copied.
    const maxon::Result<bool> feeds = OstrelShaderNetwork::FeedsGraphNode(c.from, c.to, true);
    ASSERT_TRUE(feeds);
    EXPECT_EQ(feeds.GetValue(), c.feeds) << Text(c.from.GetPath()) << " -> " << Text(c.to.GetPath());
  }
  // An invalid start is answered with false, not with an error, so the value can be read directly.
  EXPECT_FALSE(OstrelShaderNetwork::FeedsGraphNode(maxon::GraphNode(), a, true).GetValue());
}

TEST(ContainerStrings, CollectsTextsOfSubContainers) {
  BaseContainer menu, first, second;
  // A text directly in the outer container is not collected; only those inside its sub-containers
  // are.
  menu.SetString(1, String("skipped"));
  first.SetString(10, String("early"));
  first.SetInt32(11, 5);
  second.SetString(10, String("late"));
  second.SetString(12, String(std::string(200, 'x')));
  menu.SetContainer(100, first);
  menu.SetContainer(101, second);
  // Keyed by id alone across the sub-containers, so the id 10 in both of them meets in one entry
  // and the later text stays.
  std::map<Int32, std::string> strings;
  OstrelShaderNetwork::CollectContainerStrings(menu, strings);
  // Only 10 and 12 remain: id 11 holds a number, and the outer text is skipped. The size is
  // checked first because [] would add a missing key.
  EXPECT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[10], "late");
  // The text of 200 characters is cut to 127.
  EXPECT_EQ(strings[12].size(), 127u);
}

TEST(GvConnections, FreeInputAnswersAnInvalidNode) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(network);
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(network);
  // Both nodes carry the image shader, so the same parameter key fits either of them.
  GvNode* source = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, EntryIds::kImage, 0, 0, nullptr);
  GvNode* target = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, EntryIds::kImage, 0, 0, nullptr);
  OstrelGvShaderNode from(source), to(target);
  const OstrelShaderParam multiply = entry_param::Key("image", "multiply");
  const OstrelShaderPort free = OstrelShaderNetwork::GetInputConnection(&to, multiply, true);
  // On the graph-view side a free input gives a node that exists but is invalid, while for graph
  // nodes the pointer itself is null. A caller serving both has to test the pointer and then
  // IsValid().
  ASSERT_NE(free.node, nullptr);
  EXPECT_FALSE(free.node->IsValid());
  EXPECT_FALSE(OstrelShaderNetwork::IsInputConnected(&to, multiply, true));
  OstrelShaderNetwork::Connect(&from, Param(0), &to, multiply);
  EXPECT_TRUE(OstrelShaderNetwork::IsInputConnected(&to, multiply, true));
  // Output 0 already feeds the other node's input. The second target must be added next to the
  // first, not replace it, as the two counts below show.
  OstrelShaderNetwork::ConnectToRoot(&from, Param(0), OSTREL_ROOT_PORT_DISPLACEMENT);
  OstrelOutputConnections fed;
  OstrelShaderNetwork::GetGraphOutputConnections(&from, Param(0), false, fed);
  EXPECT_EQ(fed.ports.size(), 1u);
  EXPECT_EQ(fed.rootPortIds, std::vector<Int32>{OSTREL_ROOT_PORT_DISPLACEMENT});
  // There is no fixture here, so the document is freed by hand, and its material goes with it.
  BaseDocument::Free(doc);
}

}  // namespace

}  // namespace graph_access_test
