// Snapshots of node-material graphs: reading by parts, flagged wires, reroute nodes and
// groups taken out, the solo node, root queries, ordering and the diff of two snapshots.
#include <gtest/gtest.h>

#include "NodeMaterialFixture.h"
#include "plugin/shader/MaterialRootPorts.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace graph_snapshot_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;
using node_material_test::Text;
using Snapshot = OstrelGraphShaderNetwork;

namespace {

// Sorting makes the comparisons independent of the order in which a snapshot lists its nodes.
// Duplicates stay in, so a node listed twice does not match an expected list that names it once.
std::vector<std::string> Texts(const std::vector<maxon::NodePath>& paths) {
  std::vector<std::string> texts;
  for (const maxon::NodePath& path : paths) texts.push_back(Text(path));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The suffix makes a flagged wire differ from the plain text of the same wire, so a test that
// expects "mix.output -> material.shader" also checks that the flag is off.
std::string ConnectionText(const OstrelGConnection& c) {
  return Text(c.sourceNode) + "." + c.sourcePort.ToString().GetUtf8() + " -> " + Text(c.targetNode) + "." +
         c.targetPort.ToString().GetUtf8() + (c.flagged ? " (flagged)" : "");
}

// Sorts the finished texts and not the connections, because the connections' own order ignores the
// flag. Expected lists therefore have to be written in text order.
std::vector<std::string> Texts(const std::vector<OstrelGConnection>& connections) {
  std::vector<std::string> texts;
  for (const OstrelGConnection& c : connections) texts.push_back(ConnectionText(c));
  std::sort(texts.begin(), texts.end());
  return texts;
}

using Strings = std::vector<std::string>;

// Tests build a graph between Begin and Commit and then take snapshots through Read. The snapshot
// is returned by value, so several of them, from before and after an edit, can be held and
// compared.
class Snapshots : public NodeMaterial {
protected:
  // image -> mix.input1, mix -> material.shader, image2 -> material.displacement (the
  // material's own end node)
  void BuildChain() {
    // Opens and commits its own transaction, so the chain is in the graph when this returns and a
    // Read can follow directly.
    Begin();
    end = EndNode();
    // The second argument is the text by which the node's path shows up in the expected lists,
    // here "image".
    image = Add("image", "image");
    image2 = Add("image", "image2");
    mix = Add("mix_rgba", "mix");
    Wire(image, "output", mix, "input1");
    Wire(mix, "output", end, "shader");
    Wire(image2, "output", end, "displacement");
    Commit();
  }

  // The defaults flatten groups, skip flagged wires and ignore a solo node, so a test has to ask
  // for solo handling explicitly.
  Snapshot Read(Int32 parts, bool flatten = true, bool skipFlagged = true, bool solo = false) {
    Snapshot snapshot;
    const maxon::Error error = snapshot.Read(material, parts, flatten, skipFlagged, solo);
    // An error counts as true, so this fails with the host's message. The check does not stop the
    // test: the snapshot is returned even then, and later checks run on whatever it holds.
    EXPECT_FALSE(error) << error.GetMessage().GetUtf8();
    return snapshot;
  }

  maxon::GraphNode end, image, image2, mix;
};

// The parts are bits: 1 reads the node paths, 2 the connections, 4 the end node with its root
// ports and the wires into it. 5 combines the first and the last, and -1 has every bit set. Once
// bit 4 names the end node, it no longer appears among the nodes.
TEST_F(Snapshots, PartsDecideWhatIsRead) {
  BuildChain();
  struct Case {
    Int32 parts;
    Strings nodes;
    Strings connections;
    std::string endNode;
    std::string shaderRoot;
  };
  // Written in the order Texts produces: "image.output" comes before "image2.output" because '.'
  // sorts before '2'.
  const Strings all = {"image.output -> mix.input1", "image2.output -> material.displacement", "mix.output -> material.shader"};
  const Case cases[] = {
      {1, {"image", "image2", "material", "mix"}, {}, "", ""},
      // Without bit 4 the end node is a node like any other: listed, its inputs read.
      {2, {}, all, "", ""},
      {4, {}, {"image2.output -> material.displacement", "mix.output -> material.shader"}, "material", "mix"},
      {5, {"image", "image2", "mix"}, {"image2.output -> material.displacement", "mix.output -> material.shader"}, "material", "mix"},
      {-1, {"image", "image2", "mix"}, all, "material", "mix"},
  };
  for (const Case& c : cases) {
    const Snapshot s = Read(c.parts);
    SCOPED_TRACE(c.parts);
    EXPECT_EQ(Texts(s.nodePaths), c.nodes);
    EXPECT_EQ(Texts(s.connections), c.connections);
    EXPECT_EQ(Text(s.endNodePath), c.endNode);
    EXPECT_EQ(Text(s.GetShaderRootNode()), c.shaderRoot);
    // With parts 2 the wire mix.output -> material.shader is in the connections, yet the root
    // query stays empty: it depends on the end node having been read, which takes bit 4.
    EXPECT_EQ(s.GetShaderRootConnection().IsEmpty(), c.endNode.empty());
  }
  const Snapshot s = Read(-1);
  EXPECT_EQ(Text(s.GetDisplacementRootNode()), "image2");
  // A root port entry holds the source side of the wire, so the port is mix's "output" and not the
  // end node's "shader".
  EXPECT_EQ(s.rootPorts.at(OSTREL_ROOT_PORT_SHADER).port, maxon::Id("output"));
  // Both nodes feed something, but of the two only mix has an input that is fed. That is what
  // separates the two answers.
  EXPECT_TRUE(s.HasGraph(maxon::NodePath::FromCString("mix")));
  EXPECT_FALSE(s.HasGraph(maxon::NodePath::FromCString("image")));
  EXPECT_EQ(ConnectionText(s.GetConnectionInto(maxon::NodePath::FromCString("mix"), maxon::Id("input1"))), "image.output -> mix.input1");
  // 0 is no root port id, and asking for it gives an empty connection.
  EXPECT_TRUE(s.GetRootConnection(0).IsEmpty());
  EXPECT_TRUE(s.FindNode(maxon::NodePath::FromCString("mix")).IsValid());
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(Snapshots, MaterialsWithoutTheGraphReadEmpty) {
  Snapshot s;
  // A missing material, or one without a node graph, is no error: Read succeeds and the snapshot
  // stays empty.
  EXPECT_FALSE(s.Read(nullptr, -1, true, true, true));
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  EXPECT_FALSE(s.Read(plain, -1, true, true, true));
  EXPECT_TRUE(s.nodePaths.empty() && s.connections.empty() && !s.graph.IsValid());
  BaseMaterial::Free(plain);

  // A graph without end node: root queries answer empty.
  Begin();
  // The material starts with an end node, so it has to be taken out to get a graph that has nodes
  // and a wire but no root.
  ASSERT_TRUE(EndNode().Remove());
  Wire(Add("image", "a"), "output", Add("mix_rgba", "b"), "input1");
  Commit();
  s = Read(-1);
  EXPECT_TRUE(s.endNodePath.IsEmpty());
  EXPECT_TRUE(s.rootPorts.empty());
  EXPECT_TRUE(s.GetShaderRootConnection().IsEmpty());
  EXPECT_TRUE(s.GetRootNode(OSTREL_ROOT_PORT_SHADER).IsEmpty());

  // A refused request is told apart from a material without a graph: here Read answers an error,
  // where the cases above answered none.
  host_testing::RefuseGraphRequests();
  EXPECT_TRUE(s.Read(material, -1, true, true, true)) << "the host's error is answered";
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << "Read reports nothing itself";
}

// One end node's root ports alone: what feeds it, nothing else of the graph, and the
// snapshot's own end node left as it was.
TEST_F(Snapshots, AnEndNodeIsReadForItsRootPortsOnly) {
  BuildChain();
  Snapshot s;
  EXPECT_FALSE(s.ReadEndNode(material, end.GetPath(), true));
  EXPECT_EQ(Text(s.rootPorts.at(OSTREL_ROOT_PORT_SHADER).node), "mix");
  EXPECT_EQ(Text(s.rootPorts.at(OSTREL_ROOT_PORT_DISPLACEMENT).node), "image2");
  // The wire image.output -> mix.input1 is absent, since it does not end at this node.
  EXPECT_EQ(Texts(s.connections), (Strings{"image2.output -> " + Text(end.GetPath()) + ".displacement",
                                           "mix.output -> " + Text(end.GetPath()) + ".shader"}));
  // The root ports are filled although endNodePath stays empty, so after ReadEndNode an empty
  // endNodePath does not mean that nothing was found.
  EXPECT_TRUE(s.endNodePath.IsEmpty());
  EXPECT_TRUE(s.nodePaths.empty());

  Snapshot none;
  EXPECT_FALSE(none.ReadEndNode(nullptr, end.GetPath(), true));
  // A path that leads to no node is treated like a missing material: no error, and nothing is
  // added.
  EXPECT_FALSE(none.ReadEndNode(material, maxon::NodePath::FromCString("missing"), true));
  EXPECT_TRUE(none.rootPorts.empty() && none.connections.empty());
  host_testing::RefuseGraphRequests();
  EXPECT_TRUE(none.ReadEndNode(material, end.GetPath(), true)) << "the host's error is answered";
}

TEST_F(Snapshots, FlaggedRootConnectionIsSkippedOrMarked) {
  BuildChain();
  // The flag sits on the wire itself, between the two ports, so the same graph can be read with
  // and without it below.
  ASSERT_TRUE(host_testing::SetWireFlagged(PortOf(mix, "output"), PortOf(end, "shader"), true));
  Snapshot skipped = Read(-1, true, true);
  // A skipped wire leaves no entry for its root port at all, so code that looks it up with at()
  // has to be sure the entry exists.
  EXPECT_EQ(skipped.rootPorts.count(OSTREL_ROOT_PORT_SHADER), 0u);
  EXPECT_TRUE(skipped.GetShaderRootConnection().IsEmpty());
  Snapshot kept = Read(-1, true, false);
  EXPECT_EQ(Text(kept.GetShaderRootNode()), "mix");
  EXPECT_TRUE(kept.GetShaderRootConnection().flagged);
}

TEST_F(Snapshots, RerouteNodesAreBypassed) {
  Begin();
  end = EndNode();
  const maxon::GraphNode a = Add("image", "a");
  const maxon::GraphNode b = Add("mix_rgba", "b");
  const maxon::GraphNode r1 = Add("reroute", "r1");
  const maxon::GraphNode r2 = Add("reroute", "r2");
  const maxon::GraphNode r3 = Add("reroute", "r3");
  const maxon::GraphNode dangling = Add("reroute", "dangling");
  Wire(a, "output", r1, "in");
  Wire(r1, "out", r2, "in");
  Wire(r2, "out", b, "input1");  // two reroute nodes in a row
  Wire(dangling, "out", b, "input2");  // fed by nothing: the connection goes
  Wire(a, "output", r3, "in");
  Wire(r3, "out", end, "shader");
  Commit();
  // Traced back from b.input1: r2.out, r2.in, r1.out, r1.in, a.output. The whole chain becomes the
  // single connection a.output -> b.input1, and r3 gives a.output -> material.shader in the same
  // way.
  const Snapshot s = Read(-1);
  // Still set although the reroute nodes are gone from nodePaths, so it tells what the graph held
  // and not what the snapshot lists.
  EXPECT_TRUE(s.hasRerouteNodes);
  EXPECT_EQ(Texts(s.nodePaths), (Strings{"a", "b"}));
  EXPECT_EQ(Texts(s.connections), (Strings{"a.output -> b.input1", "a.output -> material.shader"}));
  EXPECT_EQ(Text(s.GetShaderRootNode()), "a");
}

TEST_F(Snapshots, RerouteNodesFeedingEachOtherInACircleLeadToNoSource) {
  Begin();
  end = EndNode();
  const maxon::GraphNode b = Add("mix_rgba", "b");
  const maxon::GraphNode r1 = Add("reroute", "r1");
  const maxon::GraphNode r2 = Add("reroute", "r2");
  Wire(r1, "out", r2, "in");
  // Closes the circle: r1 is fed by r2 and r2 by r1. A walk back from b.input1 goes r2, r1, r2 and
  // so on without reaching a source, so it has to notice the repeat in order to end.
  WireAsStored(r2, "out", r1, "in");
  Wire(r2, "out", b, "input1");
  Wire(r1, "out", end, "shader");
  Commit();
  const Snapshot s = Read(-1);
  EXPECT_EQ(Texts(s.nodePaths), (Strings{"b"}));
  // Both b.input1 and the end node's shader port lead into the circle. Neither has a real source,
  // so both connections are dropped.
  EXPECT_EQ(Texts(s.connections), Strings{});
  maxon::GraphNode node;
  maxon::Id port;
  // The result comes back through node and port. With no source to be found, node stays invalid,
  // and callers have to check that before using it.
  Snapshot::ResolveShaderSource(r1, maxon::Id("out"), node, port);
  EXPECT_FALSE(node.IsValid());
}

TEST_F(Snapshots, GroupsAreFlattenedThroughTheirPorts) {
  Begin();
  end = EndNode();
  const maxon::GraphNode outside = Add("image", "outside");
  const maxon::GraphNode b = Add("mix_rgba", "b");
  const maxon::GraphNode group =
      host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("group"), {maxon::Id("gin")}, {maxon::Id("gout")}).GetValue();
  // As a child of the group its path is "group/inner", and it keeps that path when the group is
  // flattened away.
  const maxon::GraphNode inner = host_testing::AddChildNode(group, maxon::Id("inner"), maxon::Id("com.quandrel.ostrel.shader.mix_rgba")).GetValue();
  Wire(outside, "output", group, "gin");
  Wire(group, "gin", inner, "input1");  // the group input's inner side
  Wire(inner, "output", group, "gout");  // the group output's inner side
  Wire(group, "gout", b, "input1");
  Wire(b, "output", end, "shader");
  Commit();

  const Snapshot kept = Read(-1, false);
  EXPECT_TRUE(kept.hasGroupNodes);
  EXPECT_EQ(Texts(kept.nodePaths), (Strings{"b", "group", "group/inner", "outside"}));
  EXPECT_EQ(Texts(kept.connections), (Strings{"b.output -> material.shader", "group.gin -> group/inner.input1",
                                              "group.gout -> b.input1", "group/inner.output -> group.gout",
                                              "outside.output -> group.gin"}));
  // Five wires become three. outside.output -> group.gin and group.gin -> inner.input1 join into
  // one, as do the two wires through gout, while b.output -> material.shader passes no group port.
  const Snapshot flat = Read(-1, true);
  EXPECT_EQ(Texts(flat.nodePaths), (Strings{"b", "group/inner", "outside"}));
  EXPECT_EQ(Texts(flat.connections), (Strings{"b.output -> material.shader", "group/inner.output -> b.input1",
                                              "outside.output -> group/inner.input1"}));

  // The source of a group's output is the node inside.
  maxon::GraphNode node;
  maxon::Id port;
  // Works on the nodes of the graph itself, so it needs no snapshot and does not depend on how one
  // was read.
  Snapshot::ResolveShaderSource(group, maxon::Id("gout"), node, port);
  EXPECT_EQ(Text(node.GetPath()), "group/inner");
  EXPECT_EQ(port, maxon::Id("output"));
}

// The way back from b passes the group twice, through its output and then its input: that is
// no circle, and b is fed from outside.
TEST_F(Snapshots, AGroupsInputPassedStraightToItsOutputFeedsWhatTheOutputFeeds) {
  Begin();
  end = EndNode();
  const maxon::GraphNode outside = Add("image", "outside");
  const maxon::GraphNode b = Add("mix_rgba", "b");
  const maxon::GraphNode group =
      host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("group"), {maxon::Id("gin")}, {maxon::Id("gout")}).GetValue();
  // Left unwired on purpose of the node list below: flattening removes the group but keeps its
  // children, connected or not.
  host_testing::AddChildNode(group, maxon::Id("inner"), maxon::Id("com.quandrel.ostrel.shader.mix_rgba")).GetValue();
  Wire(outside, "output", group, "gin");
  Wire(group, "gin", group, "gout");  // inside the group, its input feeds its output
  Wire(group, "gout", b, "input1");
  Wire(b, "output", end, "shader");
  Commit();

  // From b.input1 the walk goes to group.gout, then group.gin, then outside.output. A circle check
  // that remembered only the nodes would stop at the second visit to the group and lose the
  // source, so the port has to count as well.
  const Snapshot flat = Read(-1, true);
  EXPECT_EQ(Texts(flat.nodePaths), (Strings{"b", "group/inner", "outside"}));
  EXPECT_EQ(Texts(flat.connections), (Strings{"b.output -> material.shader", "outside.output -> b.input1"}));
  maxon::GraphNode node;
  maxon::Id port;
  Snapshot::ResolveShaderSource(group, maxon::Id("gout"), node, port);
  EXPECT_EQ(Text(node.GetPath()), "outside");
}

TEST_F(Snapshots, SoloNodeStandsOnTheRoot) {
  BuildChain();
  Begin();
  const maxon::GraphNode reference = Add("reference", "reference");
  Commit();
  // Stores the solo path in a dictionary that is itself a value of the graph's root, in a
  // transaction of its own. Each call sets that context anew. A failed ASSERT_TRUE leaves only
  // this lambda, not the test.
  auto solo = [&](const char* path) {
    Begin();
    maxon::DataDictionary context;
    context.Set(maxon::graph_attributes::SOLO_NODE_PATH, maxon::Data(maxon::NodePath::FromCString(path)));
    ASSERT_TRUE(graph.GetRoot().SetValue(maxon::graph_attributes::NODESPACE_CONTEXT, maxon::Data(context)));
    Commit();
  };

  solo("image");
  Snapshot s = Read(-1, true, true, true);
  EXPECT_EQ(Text(s.GetShaderRootNode()), "image");
  // Solo replaces the whole root: image takes the shader port, and image2's displacement wire is
  // dropped instead of being kept beside it.
  EXPECT_EQ(s.rootPorts.count(OSTREL_ROOT_PORT_DISPLACEMENT), 0u);
  // The wire mix.output -> material.shader gives way to the solo one, while image.output ->
  // mix.input1, away from the root, is still listed.
  EXPECT_EQ(Texts(s.connections), (Strings{"image.output -> material.shader", "image.output -> mix.input1"}));

  solo("reference");
  s = Read(-1, true, true, true);
  // This node is taken by its "shader" and "displacement" ports, so on solo it fills both root
  // ports, where the image node filled only one.
  EXPECT_EQ(s.rootPorts.at(OSTREL_ROOT_PORT_SHADER).port, maxon::Id("shader"));
  EXPECT_EQ(Text(s.GetDisplacementRootNode()), "reference");
  EXPECT_EQ(s.rootPorts.at(OSTREL_ROOT_PORT_DISPLACEMENT).port, maxon::Id("displacement"));

  for (const char* unchanged : {"material", ""}) {
    solo(unchanged);
    s = Read(-1, true, true, true);
    EXPECT_EQ(Text(s.GetShaderRootNode()), "mix") << unchanged;
    EXPECT_EQ(Text(s.GetDisplacementRootNode()), "image2") << unchanged;
  }

  // The shader preview's path in the material wins over the editor's solo node.
  material->GetDataInstance()->SetString(77777770, String("image2"));
  // Bit 4 alone is enough for the solo node to take effect, without reading the node list or the
  // other connections.
  s = Read(4, true, true, true);
  EXPECT_EQ(Text(s.GetShaderRootNode()), "image2");
  (void)reference;
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST(GraphConnectionOrder, ByPathsThenPortTexts) {
  const maxon::NodePath a = maxon::NodePath::FromCString("a"), b = maxon::NodePath::FromCString("b");
  EXPECT_LT(OstrelGConnection(a, maxon::Id("out"), b, maxon::Id("in"), false),
            OstrelGConnection(a, maxon::Id("out"), b, maxon::Id("in2"), false));
  // An empty port id sorts before one with text, just as "in" sorts before "in2" above.
  EXPECT_LT(OstrelGConnection(a, maxon::Id(), b, maxon::Id("in"), false),
            OstrelGConnection(a, maxon::Id("out"), b, maxon::Id("in"), false));
  const OstrelGConnection plain(a, maxon::Id("out"), b, maxon::Id("in"), false);
  const OstrelGConnection flagged(a, maxon::Id("out"), b, maxon::Id("in"), true);
  // Neither is less than the other, so a sorted container or search using this order takes a wire
  // and its flagged twin for the same connection.
  EXPECT_FALSE(plain < flagged || flagged < plain) << "the flag takes no part";
}

TEST(MaterialRootPortNames, MapBothWays) {
  const std::pair<const char*, Int32> rows[] = {
      {"shader", 537905099}, {"displacement", 537905100}, {"viewport", 537906863}, {"alpha", 1001}};
  for (const auto& [name, id] : rows) {
    EXPECT_EQ(RootIdOfPort(maxon::Id(name)), id);
    EXPECT_EQ(RootPortOfId(id), maxon::Id(name));
  }
  // "alphas" begins with the known name "alpha": the whole name has to match. An unknown or empty
  // name gives 0, and 0 maps back to an empty port below.
  EXPECT_EQ(RootIdOfPort(maxon::Id("alphas")), 0);
  EXPECT_EQ(RootIdOfPort(maxon::Id()), 0);
  EXPECT_TRUE(RootPortOfId(42).IsEmpty());
  EXPECT_TRUE(RootPortOfId(0).IsEmpty());
}

// An "image" node fed into a material's main node gets reconnected: the diff names exactly
// the new connection and the old one, and the same edit rolled back changes nothing.
TEST_F(Snapshots, DiffShowsAReconnectionAndARollbackNothing) {
  // Declared outside the block because the handles are needed after the transaction in it has
  // ended, which has to happen before the first snapshot is read.
  maxon::GraphNode main, imageNode;
  {
    OstrelGraphTransaction edit(OstrelShaderNetwork::ReadMaterialGraph(material));
    ASSERT_TRUE(edit.IsOpen());
    main = OstrelShaderNetwork::AddGraphShaderNode(graph, "standard_surface");
    imageNode = OstrelShaderNetwork::AddGraphShaderNode(graph, "image");
    OstrelShaderNetwork::ConnectGraphRoot(main, "output", OSTREL_ROOT_PORT_SHADER);
    OstrelShaderNetwork::ConnectGraphPorts(imageNode, "output", main, "base_color");
  }
  const Snapshot before = Read(-1);
  ASSERT_EQ(Texts(before.connections), (Strings{"image.output -> standard_surface.base_color",
                                                "standard_surface.output -> material.shader"}));
  OstrelGraphShaderNetworkDiff same;
  before.Diff(before, same);
  EXPECT_TRUE(same.addedNodes.empty() && same.removedNodes.empty() && same.addedConnections.empty() &&
              same.removedConnections.empty());

  auto reconnect = [&] {
    // Declared before the transaction that is given its address, so that edit is destroyed first,
    // while node still exists.
    OstrelGraphShaderNode node(main);
    OstrelGraphTransaction edit(&node);
    OstrelShaderNetwork::MoveInputConnection(&node, OstrelShaderParam("base_color"), OstrelShaderParam("normal"));
  };
  // Rolled back: an outer transaction undoes the committed inner one.
  Begin();
  reconnect();
  build.Rollback();
  OstrelGraphShaderNetworkDiff rolledBack;
  // Diff is called on the newer snapshot and takes the older one as its argument. Swapping them
  // would turn added into removed.
  Read(-1).Diff(before, rolledBack);
  EXPECT_TRUE(rolledBack.addedConnections.empty() && rolledBack.removedConnections.empty());

  // The same edit without an outer transaction, so this time it stays in the graph.
  reconnect();
  const Snapshot after = Read(-1);
  OstrelGraphShaderNetworkDiff diff;
  // A leftover entry shows that Diff clears its result before filling it, which is what allows
  // diff to be reused further down.
  diff.changedNodes.push_back(maxon::NodePath::FromCString("stale"));
  after.Diff(before, diff);
  EXPECT_EQ(Texts(diff.addedConnections), Strings{"image.output -> standard_surface.normal"});
  EXPECT_EQ(Texts(diff.removedConnections), Strings{"image.output -> standard_surface.base_color"});
  // Moving a wire from base_color to normal shows as one added and one removed connection. The
  // node whose inputs changed is not reported in changedNodes.
  EXPECT_TRUE(diff.addedNodes.empty() && diff.removedNodes.empty() && diff.changedNodes.empty());

  // A node added shows as added; the older snapshot sees it as removed.
  Begin();
  Add("image", "extra");
  Commit();
  const Snapshot more = Read(-1);
  more.Diff(after, diff);
  EXPECT_EQ(Texts(diff.addedNodes), Strings{"extra"});
  after.Diff(more, diff);
  EXPECT_EQ(Texts(diff.removedNodes), Strings{"extra"});
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

}  // namespace

}  // namespace graph_snapshot_test
