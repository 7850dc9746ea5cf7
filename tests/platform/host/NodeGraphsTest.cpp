// The host stand-in's node graphs: paths, templates, ports, transactions and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_hosttypes.h"
#include "host_testing.h"
#include "maxon/graph.h"
#include "maxon/nodeslib.h"
#include "maxon/nodespaces.h"

namespace node_graphs_test {  // this file's helpers and tests, apart from its neighbours'

using host_testing::NodeTemplate;
using host_testing::NodeTemplatePort;
namespace attr = maxon::graph_attributes;

namespace {

// Exercises node graphs that belong to a material: building nodes from templates, editing inside
// transactions, connecting ports, grouping nodes and linking to other elements. The fixture makes
// a document with one material and an empty graph in kSpace, and the tests add nodes of kAsset to
// it. Edits have to happen between BeginTransaction and Commit or Rollback. Templates and the
// refusal switches belong to the host, so they are set back after use. The last test needs no
// graph and checks the order in which module initialisations run.
const maxon::Id kSpace("test.space");
const maxon::Id kAsset("test.node");

class NodeGraphs : public ::testing::Test {
protected:
  // The template gives a node the inputs "amount" (default 0.5) and "list", and the output
  // "output". It is registered before a test adds a node, since AddChild looks the asset up.
  void SetUp() override {
    // Describes one entry of the "list" port. A new node's list has no entries; each one added
    // later gets a child port "x" from here.
    auto entry = std::make_shared<NodeTemplatePort>();
    entry->children = {NodeTemplatePort{maxon::Id("x"), maxon::GetDataType<Float64>(), maxon::Data(1.0), {}, nullptr}};
    NodeTemplate node;
    node.inputs = {NodeTemplatePort{maxon::Id("amount"), maxon::GetDataType<Float64>(), maxon::Data(0.5), {}, nullptr},
                   NodeTemplatePort{maxon::Id("list"), maxon::DataType(), maxon::Data(), {}, entry}};
    node.outputs = {NodeTemplatePort{maxon::Id("output"), maxon::GetDataType<Float64>(), maxon::Data(), {}, nullptr}};
    host_testing::RegisterNodeTemplate(kAsset, node);
    doc = BaseDocument::Alloc();
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    ASSERT_TRUE(material->AddNodeSpace(kSpace));
    graph = material->GetGraph(kSpace).GetValue();
  }
  void TearDown() override {
    host_testing::ClearNodeTemplates();
    // A test may leave commits refused, and the switch would carry over into the next test.
    host_testing::RefuseGraphCommits(false);
    BaseDocument::Free(doc);
  }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
};

TEST_F(NodeGraphs, MaterialsHoldOneGraphPerSpace) {
  EXPECT_TRUE(material->IsNodeBased());
  EXPECT_TRUE(material->HasNodeSpace(kSpace));
  // A space that was not added to the material gives an error and not an empty graph.
  EXPECT_FALSE(material->GetGraph(maxon::Id("other")));
  EXPECT_EQ(maxon::GetGraphOwner(graph), material);
  EXPECT_EQ(maxon::GetGraphNodeSpace(graph), kSpace);
  EXPECT_EQ(material->GetGraph(kSpace).GetValue(), graph) << "the same counted graph";
}

TEST_F(NodeGraphs, EditsNeedATransactionAndRollBack) {
  EXPECT_FALSE(graph.AddChild(maxon::Id("n"), kAsset)) << "outside a transaction";
  maxon::GraphTransaction outer = graph.BeginTransaction().GetValue();
  const maxon::GraphNode first = graph.AddChild(maxon::Id("n"), kAsset).GetValue();
  const maxon::GraphNode second = graph.AddChild(maxon::Id("n"), kAsset).GetValue();
  // The id "n" is already taken, so the second node gets a suffix and the call does not fail.
  EXPECT_EQ(second.GetId(), maxon::Id("n@1"));
  EXPECT_FALSE(graph.AddChild(maxon::Id("m"), maxon::Id("unknown.asset")));
  {
    // The inner transaction commits within the outer one, so its change stays subject to what the
    // outer one does.
    maxon::GraphTransaction inner = graph.BeginTransaction().GetValue();
    ASSERT_TRUE(second.Remove());
    EXPECT_TRUE(inner.Commit());
  }
  EXPECT_FALSE(second.IsValid());
  outer.Rollback();
  // The rollback also takes back the adding of "n" itself, so the handle to it stops being valid.
  EXPECT_FALSE(first.IsValid()) << "the outer rollback undoes the committed inner change too";
  EXPECT_FALSE(graph.GetNode(maxon::NodePath::FromCString("n")).IsValid());

  maxon::GraphTransaction kept = graph.BeginTransaction().GetValue();
  graph.AddChild(maxon::Id("n"), kAsset);
  // The refusal is switched on after the node was added, so the edit itself succeeds and just the
  // commit fails. TearDown switches it off again.
  host_testing::RefuseGraphCommits(true);
  EXPECT_FALSE(kept.Commit());
  EXPECT_FALSE(graph.GetNode(maxon::NodePath::FromCString("n")).IsValid()) << "refused changes are dropped";
}

TEST_F(NodeGraphs, ModificationsSinceAStampNameTheElementsAndKinds) {
  maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
  const maxon::GraphNode node = graph.AddChild(maxon::Id("n"), kAsset).GetValue();
  // Taken after "n" was added, so that addition is not among the reported changes.
  const Int stamp = graph.GetModificationStamp();
  const maxon::GraphNode amount = graph.GetNode(maxon::NodePath::FromCString("n/</amount"));
  ASSERT_TRUE(amount.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(2.0)));
  const maxon::GraphNode other = graph.AddChild(maxon::Id("m"), kAsset).GetValue();
  // Added and removed again after the stamp: both steps are still reported, in that order,
  // although the node no longer exists.
  ASSERT_TRUE(other.Remove());
  std::vector<std::pair<std::string, maxon::GRAPH_MODIFICATION>> seen;
  const maxon::Result<bool> reported =
      graph.GetModificationsSince(stamp, [&](const maxon::GraphNode& element, maxon::GRAPH_MODIFICATION kind) {
        // The handle of a removed node is not valid, so its path is not asked for and a marker
        // takes its place.
        seen.emplace_back(element.IsValid() ? element.GetPath().ToString().GetUtf8() : "<gone>", kind);
        return true;
      });
  ASSERT_TRUE(reported);
  EXPECT_TRUE(reported.GetValue());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("n/</amount"), maxon::GRAPH_MODIFICATION::CHANGED));
  EXPECT_EQ(seen[1], std::make_pair(std::string("<gone>"), maxon::GRAPH_MODIFICATION::ADDED));
  EXPECT_EQ(seen[2], std::make_pair(std::string("<gone>"), maxon::GRAPH_MODIFICATION::REMOVED));
  // No change lies after the current stamp, so the result is false and the null callback is not
  // needed.
  const maxon::Result<bool> none = graph.GetModificationsSince(graph.GetModificationStamp(), nullptr);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none.GetValue());
  (void)node;
}

TEST_F(NodeGraphs, PortsValuesAndPaths) {
  maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
  const maxon::GraphNode node = graph.AddChild(maxon::Id("n"), kAsset).GetValue();
  // In a path, "<" is the node's list of inputs and ">" its list of outputs, so this names the
  // input "amount" of node "n".
  const maxon::GraphNode amount = graph.GetNode(maxon::NodePath::FromCString("n/</amount"));
  ASSERT_TRUE(amount.IsValid());
  EXPECT_EQ(amount.GetKind(), maxon::NODE_KIND::INPORT);
  EXPECT_EQ(amount.GetPath().ToString().GetUtf8(), "n/</amount");
  // VALUE holds only what was set on the port and is empty for now, while EFFECTIVE_VALUE already
  // falls back to the template's 0.5.
  EXPECT_TRUE(amount.GetValue(attr::VALUE).GetValue().IsEmpty());
  EXPECT_EQ(*amount.GetValue(attr::EFFECTIVE_VALUE).GetValue().GetTypedPtr<Float64>(), 0.5);
  // The port is a Float64. An Int64 is refused instead of being converted, so callers must pass
  // the exact type.
  EXPECT_FALSE(amount.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(Int64(1)))) << "no conversion between types";
  ASSERT_TRUE(amount.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(2.0)));
  EXPECT_EQ(*amount.GetValue(attr::VALUE).GetValue().GetTypedPtr<Float64>(), 2.0);
  // Reading is just as strict: asking for another type gives a null pointer.
  EXPECT_FALSE(amount.GetValue(attr::VALUE).GetValue().GetTypedPtr<Int64>());

  const maxon::GraphNode list = graph.GetNode(maxon::NodePath::FromCString("n/</list"));
  // An empty id lets the list choose the name, counting up from "_0".
  const maxon::GraphNode entry0 = list.AddPort(maxon::Id()).GetValue();
  const maxon::GraphNode entry1 = list.AddPort(maxon::Id()).GetValue();
  EXPECT_EQ(entry0.GetId(), maxon::Id("_0"));
  EXPECT_EQ(entry1.GetId(), maxon::Id("_1"));
  EXPECT_TRUE(entry1.FindChild(maxon::Id("x"), maxon::NODE_KIND::ALL_MASK).GetValue().IsValid()) << "entries come from the template";
  EXPECT_EQ(*node.GetValue(attr::EFFECTIVE_NAME).GetValue().GetTypedPtr<maxon::String>(), maxon::String("n"));

  maxon::GraphNode empty;
  // A default-made node belongs to no graph; reading from it gives an error with a fixed message.
  EXPECT_EQ(empty.GetValue(attr::VALUE).GetError().GetMessage().GetUtf8(), maxon::kGraphNodeWithoutGraph);
  const maxon::NodePath a = maxon::NodePath::FromCString("a/b"), b = maxon::NodePath::FromCString("a/c");
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  // Paths are compared step by step, and when one ends first, as "a" does before "a/b", the
  // shorter one is smaller.
  EXPECT_TRUE(maxon::NodePath::FromCString("a") < a) << "a prefix first";
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetLastId(), maxon::Id("b"));
  EXPECT_EQ(a.GetHashCode(), maxon::NodePath::FromCString("a/b").GetHashCode());
  EXPECT_NE(a.GetHashCode(), b.GetHashCode());
}

// A plug-in's registered node is what nodes of its id are made from, whatever template a
// test registered under the same id; the test's template serves only ids nobody registered.
TEST_F(NodeGraphs, RegisteredNodesWinOverTestTemplates) {
  // Making the lazy template registers nothing yet; nodes of kAsset still come from the test's
  // template until RegisterBuiltinNode is called.
  maxon::Result<maxon::LazyNodeTemplate> lazy = maxon::CreateLazyTemplate(kAsset, [] {
    NodeTemplate node;
    node.inputs = {NodeTemplatePort{maxon::Id("registered"), maxon::GetDataType<Float64>(), maxon::Data(3.0), {}, nullptr}};
    return maxon::Result<NodeTemplate>(node);
  });
  ASSERT_TRUE(lazy);
  maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
  // The input ports of a new node of the asset.
  const auto made = [&](const char* id) {
    EXPECT_TRUE(graph.AddChild(maxon::Id(id), kAsset));
    std::set<std::string> ports;
    for (const char* port : {"amount", "registered"})
      if (graph.GetNode(maxon::NodePath::FromCString((std::string(id) + "/</" + port).c_str())).IsValid()) ports.insert(port);
    return ports;
  };
  EXPECT_EQ(made("before"), std::set<std::string>{"amount"});
  {
    // The handle lives to the end of this block, and its release there is what brings the test's
    // template back for "after".
    maxon::Result<maxon::RegistrationHandle> registered = maxon::RegisterBuiltinNode(kAsset, lazy.GetValue());
    ASSERT_TRUE(registered);
    EXPECT_EQ(made("registered"), std::set<std::string>{"registered"});
  }
  // Released, the registration leaves the test's template again.
  EXPECT_EQ(made("after"), std::set<std::string>{"amount"});
}

TEST_F(NodeGraphs, LinksResolveInTheOwnersDocument) {
  BaseMaterial* target = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(target);
  const maxon::Data link = maxon::MakeLinkValue(material, kSpace, target).GetValue();
  EXPECT_EQ(maxon::ResolveLinkValue(material, kSpace, link).GetValue(), target);
  EXPECT_FALSE(maxon::MakeLinkValue(nullptr, kSpace, target));
  // A value that is not a link is an error, unlike a link whose target is out of reach, which
  // resolves to a null pointer without an error.
  EXPECT_FALSE(maxon::ResolveLinkValue(material, kSpace, maxon::Data(1.0)));
  // The target still exists here but is in no document, so the link no longer finds it. It must
  // also be taken out before it is freed.
  target->Remove();
  EXPECT_EQ(maxon::ResolveLinkValue(material, kSpace, link).GetValue(), nullptr) << "outside the owner's document";
  BaseMaterial::Free(target);
  EXPECT_EQ(maxon::ResolveLinkValue(material, kSpace, link).GetValue(), nullptr);
}

// Copying a whole document must turn links between its elements into links between the copies,
// while copying one material must leave its link alone.
TEST_F(NodeGraphs, ACopiedDocumentsGraphsLinkToTheCopiedElements) {
  BaseMaterial* target = BaseMaterial::Alloc(Mmaterial);
  target->SetName(String("Target"));
  doc->InsertMaterial(target);
  const maxon::Id linkAttribute("test.link");
  {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    const maxon::GraphNode a = graph.AddChild(maxon::Id("a"), kAsset).GetValue();
    ASSERT_TRUE(a.SetValue(linkAttribute, maxon::MakeLinkValue(material, kSpace, target).GetValue()));
    // The link is committed before the document is cloned.
    ASSERT_TRUE(t.Commit());
  }
  // The linked value of node "a" in a material's graph.
  const auto linked = [&](BaseMaterial* of) {
    const maxon::GraphModelRef copied = of->GetGraph(kSpace).GetValue();
    const maxon::GraphNode a = copied.GetRoot().FindChild(maxon::Id("a"), maxon::NODE_KIND::NODE).GetValue();
    return maxon::ResolveLinkValue(of, kSpace, a.GetValue(linkAttribute).GetValue()).GetValue();
  };
  // The caller owns the clone and frees it below, together with the copied materials.
  auto* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  BaseMaterial* copiedMaterial = nullptr;
  BaseMaterial* copiedTarget = nullptr;
  // The copy holds just two materials, so whichever is not named "Target" is the copy of the
  // fixture's material. The conditional picks the pointer that is assigned.
  for (BaseMaterial* m = copy->GetFirstMaterial(); m; m = m->GetNext())
    (m->GetName() == String("Target") ? copiedTarget : copiedMaterial) = m;
  ASSERT_NE(copiedTarget, nullptr);
  ASSERT_NE(copiedMaterial, nullptr);
  EXPECT_EQ(linked(copiedMaterial), copiedTarget);
  EXPECT_EQ(linked(material), target) << "the original keeps its link";
  BaseDocument::Free(copy);

  // A material copied alone keeps linking to the element it linked to.
  auto* alone = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  // The document takes over the copied material, so it is not freed on its own. It also has to be
  // in the document for its link to be resolved there.
  doc->InsertMaterial(alone);
  EXPECT_EQ(linked(alone), target);
}

}  // namespace

namespace {

// Finds a port through its list, "<" for inputs or ">" for outputs. Both steps take the value of
// the result directly, so the list and the port have to exist.
maxon::GraphNode PortOf(const maxon::GraphNode& node, const char* list, const char* port) {
  return node.FindChild(maxon::Id(list), maxon::NODE_KIND::ALL_MASK).GetValue().FindChild(maxon::Id(port), maxon::NODE_KIND::ALL_MASK).GetValue();
}

// Returns the paths of the ports at the other end of the connections on one side of a port. INPUT
// lists what feeds the port and OUTPUT what it feeds; for a group's ports both can be filled.
std::vector<std::string> Others(const maxon::GraphNode& port, maxon::PORT_DIR side) {
  std::vector<maxon::GraphConnection> found;
  EXPECT_TRUE(port.GetConnections(side, found));
  std::vector<std::string> texts;
  for (const maxon::GraphConnection& c : found) texts.push_back(c.port.GetPath().ToString().GetUtf8());
  return texts;
}

TEST_F(NodeGraphs, ConnectionsShowFromBothPortsAndRollBack) {
  maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
  const maxon::GraphNode a = graph.AddChild(maxon::Id("a"), kAsset).GetValue();
  const maxon::GraphNode b = graph.AddChild(maxon::Id("b"), kAsset).GetValue();
  const maxon::GraphNode out = PortOf(a, ">", "output"), in = PortOf(b, "<", "amount");
  // The commit leaves no transaction open, so the next Connect has to fail even though the two
  // ports would fit.
  ASSERT_TRUE(t.Commit());
  EXPECT_FALSE(out.Connect(in)) << "outside a transaction";

  t = graph.BeginTransaction().GetValue();
  ASSERT_TRUE(out.Connect(in));
  EXPECT_FALSE(in.Connect(out)) << "an input feeds nothing at its node's level";
  EXPECT_FALSE(PortOf(a, "<", "amount").Connect(in)) << "input to input";
  // One connection is seen from either end: "in" lists the output that feeds it, "out" lists the
  // input it feeds.
  EXPECT_EQ(Others(in, maxon::PORT_DIR::INPUT), std::vector<std::string>{"a/>/output"});
  EXPECT_EQ(Others(out, maxon::PORT_DIR::OUTPUT), std::vector<std::string>{"b/</amount"});
  EXPECT_TRUE(in.GetAncestor(maxon::NODE_KIND::NODE).GetValue() == b);
  EXPECT_TRUE(b.GetPortList(maxon::PORT_DIR::INPUT) == in.GetParent());
  ASSERT_TRUE(t.Commit());

  // Flag byte, masks and removal.
  ASSERT_TRUE(host_testing::SetWireFlagged(out, in, true));
  std::vector<maxon::GraphConnection> found;
  ASSERT_TRUE(in.GetConnections(maxon::PORT_DIR::INPUT, found));
  // The flag appears as bit 40, beside the normal wires and without changing them.
  EXPECT_EQ(found.at(0).wires, (maxon::Wires(1) << 40) | maxon::WIRES_NORMAL);
  t = graph.BeginTransaction().GetValue();
  // The mask names just the normal wires, yet the whole connection goes, including the one that
  // carries the flag.
  ASSERT_TRUE(in.RemoveConnections(maxon::PORT_DIR::INPUT, maxon::WIRES_NORMAL));
  EXPECT_TRUE(Others(out, maxon::PORT_DIR::OUTPUT).empty());
  t.Rollback();
  EXPECT_EQ(Others(out, maxon::PORT_DIR::OUTPUT), std::vector<std::string>{"b/</amount"}) << "rolled back";

  // Removing a node drops its connections.
  t = graph.BeginTransaction().GetValue();
  ASSERT_TRUE(a.Remove());
  // Port "in" belongs to the node that stays, so it must not keep a connection to the removed one.
  EXPECT_TRUE(Others(in, maxon::PORT_DIR::INPUT).empty());
  ASSERT_TRUE(t.Commit());
}

// A group port has two faces: an input is fed from outside and feeds nodes inside, and an output
// is fed from inside and feeds nodes outside. A connection between a node inside and one outside
// has to pass through such a port.
TEST_F(NodeGraphs, GroupPortsConnectOnBothSides) {
  maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
  const maxon::GraphNode group =
      host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("g"), {maxon::Id("i")}, {maxon::Id("o")}).GetValue();
  const maxon::GraphNode inner = host_testing::AddChildNode(group, maxon::Id("n"), kAsset).GetValue();
  const maxon::GraphNode outer = graph.AddChild(maxon::Id("m"), kAsset).GetValue();
  const maxon::GraphNode groupIn = PortOf(group, "<", "i"), groupOut = PortOf(group, ">", "o");
  EXPECT_TRUE(groupIn.Connect(PortOf(inner, "<", "amount")));
  EXPECT_TRUE(PortOf(inner, ">", "output").Connect(groupOut));
  EXPECT_TRUE(groupOut.Connect(PortOf(outer, "<", "amount")));
  EXPECT_FALSE(PortOf(inner, ">", "output").Connect(PortOf(outer, "<", "amount"))) << "across group levels";
  // The same port lists the inner node as its source and the outer node as its target.
  EXPECT_EQ(Others(groupOut, maxon::PORT_DIR::INPUT), std::vector<std::string>{"g/n/>/output"});
  EXPECT_EQ(Others(groupOut, maxon::PORT_DIR::OUTPUT), std::vector<std::string>{"m/</amount"});
  // A node inside a group is reached by putting the group's id in front: "g/n".
  EXPECT_EQ(graph.GetNode(maxon::NodePath::FromCString("g/n")), inner);
  EXPECT_EQ(maxon::NodePath::FromCString("g/n").GetKind(), maxon::NODE_KIND::NODE);
  EXPECT_EQ(groupIn.GetPath().GetKind(), maxon::NODE_KIND::INPORT);
  EXPECT_EQ(maxon::NodeToString(maxon::GraphNode()), maxon::String("null"));
  ASSERT_TRUE(t.Commit());
}

// No connection may feed a port what flows out of it: through a node from any of its inputs
// (child ports too) to its outputs, and through a group only along its inner connections.
TEST_F(NodeGraphs, AConnectionThatClosesALoopIsRefused) {
  maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
  const maxon::GraphNode a = graph.AddChild(maxon::Id("a"), kAsset).GetValue();
  const maxon::GraphNode b = graph.AddChild(maxon::Id("b"), kAsset).GetValue();
  const maxon::GraphNode m = graph.AddChild(maxon::Id("m"), kAsset).GetValue();
  const maxon::GraphNode group =
      host_testing::AddGroupNode(graph.GetRoot(), maxon::Id("g"), {maxon::Id("i"), maxon::Id("j")}, {maxon::Id("o")}).GetValue();
  const maxon::GraphNode inner = host_testing::AddChildNode(group, maxon::Id("n"), kAsset).GetValue();
  // Adds an entry to the list of "a", so that a loop can also be tried through the nested port "x"
  // and not just through a direct input.
  const maxon::GraphNode entry = PortOf(a, "<", "list").AddPort(maxon::Id()).GetValue();
  const maxon::GraphNode listX = entry.FindChild(maxon::Id("x"), maxon::NODE_KIND::ALL_MASK).GetValue();
  // The starting connections form two separate chains: a to b, and m through the group's input "i"
  // and inner node "n" to its output "o". The group's input "j" leads nowhere.
  ASSERT_TRUE(PortOf(a, ">", "output").Connect(PortOf(b, "<", "amount")));
  ASSERT_TRUE(PortOf(m, ">", "output").Connect(PortOf(group, "<", "i")));
  ASSERT_TRUE(PortOf(group, "<", "i").Connect(PortOf(inner, "<", "amount")));
  ASSERT_TRUE(PortOf(inner, ">", "output").Connect(PortOf(group, ">", "o")));
  // The cases run in order on one graph, and an accepted connection stays for the ones after it.
  // From "o" to "m" closes a loop by way of "i" and "n", while from "o" to "j" does not, because
  // nothing inside continues from "j". From "o" to "a" only reaches on to "b", which does not lead
  // back to the group.
  const struct {
    const char* what;
    maxon::GraphNode from, to;
    bool refused;
  } cases[] = {
      {"a node into itself", PortOf(b, ">", "output"), PortOf(b, "<", "amount"), true},
      {"back to the node that feeds it", PortOf(b, ">", "output"), PortOf(a, "<", "amount"), true},
      {"back into a child port", PortOf(b, ">", "output"), listX, true},
      {"round through the group's inside", PortOf(group, ">", "o"), PortOf(m, "<", "amount"), true},
      {"into a group input its inside does not lead out of", PortOf(group, ">", "o"), PortOf(group, "<", "j"), false},
      {"beside the loop", PortOf(group, ">", "o"), PortOf(a, "<", "amount"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const maxon::Result<void> connected = c.from.Connect(c.to);
    // Connected tells success, so its negation must equal the expected refusal.
    EXPECT_EQ(!connected, c.refused);
    if (c.refused) {
      EXPECT_EQ(connected.GetError().GetMessage().GetUtf8(), "Illegal state: the connection would close a loop of connections. ");
    }
    const std::vector<std::string> feeding = Others(c.to, maxon::PORT_DIR::INPUT);
    // A refused connection must leave no trace at the target, and an accepted one must be there
    // exactly once.
    EXPECT_EQ(std::count(feeding.begin(), feeding.end(), c.from.GetPath().ToString().GetUtf8()), c.refused ? 0 : 1);
  }
  ASSERT_TRUE(t.Commit());
}

// Puts b and c of the chain a, b, c, d into a group. Connections that cross the border are split
// at a new group port, and the one between b and c stays direct.
TEST_F(NodeGraphs, MovingNodesIntoAGroupRoutesCrossingConnectionsThroughGroupPorts) {
  maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
  const maxon::GraphNode a = graph.AddChild(maxon::Id("a"), kAsset).GetValue();
  const maxon::GraphNode b = graph.AddChild(maxon::Id("b"), kAsset).GetValue();
  const maxon::GraphNode c = graph.AddChild(maxon::Id("c"), kAsset).GetValue();
  const maxon::GraphNode d = graph.AddChild(maxon::Id("d"), kAsset).GetValue();
  ASSERT_TRUE(PortOf(a, ">", "output").Connect(PortOf(b, "<", "amount")));  // into the group
  ASSERT_TRUE(PortOf(b, ">", "output").Connect(PortOf(c, "<", "amount")));  // stays inside
  ASSERT_TRUE(PortOf(c, ">", "output").Connect(PortOf(d, "<", "amount")));  // out of the group
  ASSERT_TRUE(PortOf(b, ">", "output").Connect(PortOf(d, "<", "amount")));  // out, from another port

  // With no nodes to move there is nothing to group, so the call is refused.
  EXPECT_FALSE(graph.MoveToGroup(maxon::GraphNode(), maxon::Id("group"), {}));
  // An empty node as the place for the group stands for the level the nodes are on. The handles to
  // b and c stay valid and show their new paths.
  const maxon::GraphNode group = graph.MoveToGroup(maxon::GraphNode(), maxon::Id("group"), {b, c}).GetValue();
  EXPECT_EQ(b.GetPath().ToString().GetUtf8(), "group/b");
  EXPECT_EQ(c.GetPath().ToString().GetUtf8(), "group/c");
  // What was one connection from a to b is now two: from a to the group's input "amount", and from
  // there to b.
  EXPECT_EQ(Others(PortOf(b, "<", "amount"), maxon::PORT_DIR::INPUT), std::vector<std::string>{"group/</amount"});
  EXPECT_EQ(Others(PortOf(group, "<", "amount"), maxon::PORT_DIR::INPUT), std::vector<std::string>{"a/>/output"});
  EXPECT_EQ(Others(PortOf(c, "<", "amount"), maxon::PORT_DIR::INPUT), std::vector<std::string>{"group/b/>/output"});
  // Two different ports inside feed d, so the group gets two outputs. Both would be called
  // "output", so one of them has the suffix "@1".
  EXPECT_EQ(Others(PortOf(d, "<", "amount"), maxon::PORT_DIR::INPUT),
            (std::vector<std::string>{"group/>/output", "group/>/output@1"}));

  // A second group takes the first one along; a group of nodes of two levels is refused.
  const maxon::GraphNode outer = graph.MoveToGroup(maxon::GraphNode(), maxon::Id("group"), {a, group}).GetValue();
  // The requested id "group" may be changed to avoid a clash, so the expected path is built from
  // the id the new group really has.
  EXPECT_EQ(c.GetPath().ToString().GetUtf8(), outer.GetId().ToString().GetUtf8() + "/group/c");
  // Node d lies at the root and c two groups down, so they share no level on which a group could
  // be made.
  EXPECT_FALSE(graph.MoveToGroup(maxon::GraphNode(), maxon::Id("g"), {d, c}));
  EXPECT_FALSE(graph.MoveToGroup(outer, maxon::Id("g"), {d})) << "a group elsewhere than beside its nodes";
  // Naming the root directly works, because that is where d lies.
  EXPECT_TRUE(graph.MoveToGroup(graph.GetRoot(), maxon::Id("g"), {d}));
  ASSERT_TRUE(t.Commit());
  EXPECT_FALSE(graph.MoveToGroup(maxon::GraphNode(), maxon::Id("g"), {d})) << "outside a transaction";
}

TEST_F(NodeGraphs, SoloPathLivesInTheRootContext) {
  // A graph without a solo node gives an empty path, which is not an error.
  EXPECT_TRUE(material->GetSoloNodePath(kSpace).GetValue().IsEmpty());
  maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
  maxon::DataDictionary context;
  context.Set(attr::SOLO_NODE_PATH, maxon::Data(maxon::NodePath::FromCString("a/b")));
  // The solo path is not an attribute of its own but an entry in the dictionary that the root
  // holds as its context.
  ASSERT_TRUE(graph.GetRoot().SetValue(attr::NODESPACE_CONTEXT, maxon::Data(context)));
  ASSERT_TRUE(t.Commit());
  EXPECT_EQ(material->GetSoloNodePath(kSpace).GetValue(), maxon::NodePath::FromCString("a/b"));
  host_testing::RefuseGraphRequests();
  // When graph requests are refused, the solo path gives an error, so callers can tell this from
  // the empty path that means no solo node.
  EXPECT_FALSE(material->GetSoloNodePath(kSpace));
  EXPECT_FALSE(material->GetGraph(kSpace));
  host_testing::RefuseGraphRequests(false);
}

// Static objects of several units are made in no defined order: the host runs each module
// initialisation after those it depends on, frees it before them, and runs none whose
// dependency is missing. The records stay with the host until the process ends.
TEST(ModuleInitializations, RunAfterTheirDependenciesAndAreFreedBeforeThem) {
  // Static because the callbacks stay registered with the host after this test has returned, and a
  // local log would then be gone.
  static std::vector<std::string> log;
  log.clear();
  // Made before the initialisation it depends on, so running them in the order they were made
  // would fail the test.
  static const maxon::ModuleInitialization late(
      "test.late", {"test.early"}, [] { log.push_back("init late"); return maxon::Result<void>(maxon::OK); },
      [] { log.push_back("free late"); });
  static const maxon::ModuleInitialization early(
      "test.early", {}, [] { log.push_back("init early"); return maxon::Result<void>(maxon::OK); },
      [] { log.push_back("free early"); });
  static const maxon::ModuleInitialization orphan(
      "test.orphan", {"test.missing"}, [] { log.push_back("init orphan"); return maxon::Result<void>(maxon::OK); },
      [] { log.push_back("free orphan"); });
  hosttest::ClearConsole();
  // False, because "test.orphan" could not run; the other two run nevertheless.
  EXPECT_FALSE(host_testing::RunModuleInitializations());
  host_testing::FreeModuleInitializations();
  // Freeing goes in the reverse order of running, and the orphan appears neither as run nor as
  // freed, since it was not started.
  EXPECT_EQ(log, (std::vector<std::string>{"init early", "init late", "free late", "free early"}));
  std::string notRun;
  // Collects just the console lines that report something not run, so that other output cannot
  // affect the checks below.
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("not run") != std::string::npos) notRun += line;
  EXPECT_NE(notRun.find("test.orphan not run"), std::string::npos) << notRun;
  EXPECT_EQ(notRun.find("test.late"), std::string::npos) << notRun;
}

}  // namespace

}  // namespace node_graphs_test
