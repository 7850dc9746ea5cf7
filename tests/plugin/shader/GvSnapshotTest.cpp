// Snapshots of graph-view networks: reading, comparing, laying out and pasting.
#include <gtest/gtest.h>

#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "support/ShaderNetworkDoubles.h"

namespace gv_snapshot_test {  // this file's helpers and tests, apart from its neighbours'

using namespace shader_doubles;
namespace Net = OstrelShaderNetwork;

namespace {

// Builds small networks in a material's node master, reads them into an OstrelGvShaderNetwork and
// checks what the snapshot lists, how two snapshots differ, and where layout and paste put the
// nodes. A snapshot keeps what it read, so a changed graph has to be read again before it shows
// the change. Expected positions are worked out from node bounds, whose right and bottom edges are
// inclusive: a width is right - left + 1. Sizes are set explicitly, which keeps these numbers
// independent of a node's default size.
struct Box {
  Int32 left, top, right, bottom;
  friend bool operator==(const Box&, const Box&) = default;
};

Box BoundsOf(const GvNode* node) {
  Box b{};
  GetGraphNodeBounds(node, b.left, b.top, b.right, b.bottom);
  return b;
}

// The position is the left and top of the bounds: a node given bounds from (10, 10) to (99, 49) is
// at (10, 10).
std::pair<Int32, Int32> PositionOf(const GvNode* node) {
  Int32 x = 0, y = 0;
  GetGraphNodePosition(node, x, y);
  return {x, y};
}

// The nodes are mixes: their inputs 1 to 3 are "input1", "input2" and "mix".
const Int32 kMix = static_cast<Int32>(HashName("mix_rgba"));
// n must be 1, 2 or 3, as it indexes the table unchecked. In(3) gives the id of "mix".
Int32 In(int n) {
  static const char* const names[] = {"input1", "input2", "mix"};
  return entry_param::Key("mix_rgba", names[n - 1]).id;
}

// Gives each test an empty graph to fill. material and master are borrowed from doc and must not
// be used after it is freed.
class GvSnapshot : public ::testing::Test {
protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    material = AllocNetworkMaterial("Net");
    doc->InsertMaterial(material);
    master = Net::GetNodeMaster(material);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use master
    // without checking it.
    ASSERT_NE(master, nullptr);
  }
  // The document owns the materials inserted into it, so those that tests add on top of the
  // fixture's own go with it.
  void TearDown() override { BaseDocument::Free(doc); }

  // The -1 turns a size into inclusive edges: 90 by 40 becomes the bounds 0, 0, 89, 39. New nodes
  // all start at the origin, on top of each other, until a test or the layout moves them.
  GvNode* Add(Int32 width = 90, Int32 height = 40) {
    GvNode* node = Net::CreateGvShaderNode(master, kOstrelShaderNodeId, kMix, 0, 0, nullptr);
    SetGraphNodeBounds(node, 0, 0, width - 1, height - 1);
    return node;
  }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};

TEST_F(GvSnapshot, ReadsNodesConnectionsAndRootConnections) {
  GvNode* a = Add();
  GvNode* b = Add();
  GvNode* c = Add();
  // Connected on purpose in another order than the snapshot lists: a comes before b among the
  // nodes, so c to a leads although it is made last. On b, In(2) stays ahead of In(1), as it was
  // connected first.
  Net::ConnectGvNodes(c, 0, b, In(2));
  Net::ConnectGvNodes(a, 0, b, In(1));
  Net::ConnectGvNodes(c, 0, a, In(1));
  Net::ConnectToGvRoot(b, 0, OSTREL_ROOT_PORT_SHADER);
  GvNode* root = master->GetRoot();

  OstrelGvShaderNetwork net;
  net.Read(master);
  EXPECT_EQ(net.master, master);
  EXPECT_EQ(net.nodes, (std::vector<GvNode*>{a, b, c}));
  const std::vector<OstrelGvConnection> expected = {
      {c, 0, a, In(1), c, a}, {c, 0, b, In(2), c, b}, {a, 0, b, In(1), a, b}};  // by destination, then port order
  EXPECT_EQ(net.connections, expected);
  EXPECT_EQ(net.rootConnections, (std::vector<OstrelGvConnection>{{b, 0, root, OSTREL_ROOT_PORT_SHADER, b, nullptr}}));
  EXPECT_EQ(net.GetRootInput(OSTREL_ROOT_PORT_SHADER), b);
  EXPECT_EQ(net.GetResolvedRootInput(OSTREL_ROOT_PORT_SHADER), b);
  EXPECT_EQ(net.GetRootInput(OSTREL_ROOT_PORT_DISPLACEMENT), nullptr);

  // The lookups take a port's main id, not the port id that connections store, hence the
  // conversion.
  EXPECT_EQ(net.FindConnectionTo(b, b->GetInPortFirstMainID(In(1))), expected[2]);
  // c feeds both a and b from the same port; the first connection in the snapshot's list is the
  // one returned.
  EXPECT_EQ(net.FindConnectionFrom(c, c->GetOutPortFirstMainID(0)), expected[0]);
  // An input port is the source of nothing, and the answer is an empty connection.
  EXPECT_TRUE(net.FindConnectionFrom(b, b->GetInPortFirstMainID(In(1))).IsEmpty());
  std::vector<OstrelGvConnection> outputs;
  net.GetOutputConnections(b, outputs);
  EXPECT_EQ(outputs, net.rootConnections);
  std::vector<GvNode*> ends;
  // b feeds nothing but the root, which does not count as a further node, so b is an end; a and c
  // both feed other nodes.
  net.GetEndNodes(ends);
  EXPECT_EQ(ends, (std::vector<GvNode*>{b}));

  // Reading null must also clear what the earlier read left in the snapshot.
  net.Read(nullptr);
  EXPECT_TRUE(net.nodes.empty());
  EXPECT_TRUE(net.connections.empty());
}

TEST_F(GvSnapshot, DiffFindsExactlyTheChangedConnections) {
  GvNode* a = Add();
  GvNode* b = Add();
  Net::ConnectGvNodes(a, 0, b, In(1));
  OstrelGvShaderNetwork before;
  before.Read(master);
  std::vector<OstrelGvConnection> onlyHere, onlyOther;
  before.DiffConnections(before, onlyHere, onlyOther);
  EXPECT_TRUE(onlyHere.empty());
  EXPECT_TRUE(onlyOther.empty());

  Net::ConnectGvNodes(a, 0, b, In(2));
  Net::ConnectToGvRoot(b, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelGvShaderNetwork after;
  after.Read(master);
  // The second link from a to b differs from the first in its destination port alone, and that is
  // enough to count as another connection.
  before.DiffConnections(after, onlyHere, onlyOther);
  EXPECT_TRUE(onlyHere.empty());
  EXPECT_EQ(onlyOther, (std::vector<OstrelGvConnection>{{a, 0, b, In(2), a, b}})) << "root connections take no part";
}

TEST_F(GvSnapshot, OverlapsIncludeSharedEdges) {
  GvNode* a = Add();
  GvNode* touching = Add();
  GvNode* apart = Add();
  SetGraphNodeBounds(a, 0, 0, 99, 39);
  // Shares the single point (99, 39) with a, while apart begins at x = 100, one past a's right
  // edge. The node asked about is not part of its own result.
  SetGraphNodeBounds(touching, 99, 39, 150, 80);
  SetGraphNodeBounds(apart, 100, 0, 150, 30);
  OstrelGvShaderNetwork net;
  net.Read(master);
  std::vector<GvNode*> found;
  net.GetOverlappingNodes(a, found);
  EXPECT_EQ(found, (std::vector<GvNode*>{touching}));
}

TEST_F(GvSnapshot, LayoutPutsFeedersLeftOfWhatTheyFeed) {
  GvNode* a = Add(100, 40);
  GvNode* b = Add(80, 40);
  Net::ConnectGvNodes(a, 0, b, In(1));
  Net::ConnectToGvRoot(b, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelGvShaderNetwork net;
  net.Read(master);
  Net::LayoutGvNodes(net, net.nodes, b, 1000, 500);
  const Box bb = BoundsOf(b);
  EXPECT_EQ(bb.left + (bb.right - bb.left) / 2, 1000) << "the start node is centred";
  EXPECT_EQ(bb.top + (bb.bottom - bb.top) / 2, 500);
  // 190 is half of b's width, the gap between columns and a's width: 40 + 50 + 100. So a starts at
  // 810.
  EXPECT_EQ(BoundsOf(a).left, 1000 - 190);
  EXPECT_EQ(BoundsOf(a).right - BoundsOf(a).left + 1, 100) << "sizes are kept";

  // Moves the arrangement to a new centre with its distances kept: a now starts at 400 - 190 =
  // 210.
  net.AlignNodes(400, 300);
  EXPECT_EQ(BoundsOf(a).left, 400 - 190);
}

TEST_F(GvSnapshot, LayoutStacksTheInputsOfANode) {
  GvNode* target = Add(80, 40);
  GvNode* first = Add(60, 30);
  GvNode* second = Add(70, 50);
  Net::ConnectGvNodes(first, 0, target, In(1));
  Net::ConnectGvNodes(second, 0, target, In(2));
  OstrelGvShaderNetwork net;
  net.Read(master);
  // Without a start node the layout picks target, which feeds nothing, and centres it on (0, 0).
  Net::LayoutGvNodes(net, net.nodes, nullptr, 0, 0);
  // target's stack: 30 + 20 + 50 = 100, so its feeders start 50 above its centre.
  const Box f = BoundsOf(first), s = BoundsOf(second);
  // The stack begins at -50, so first's centre is at -50 + 15 = -35. Its bottom - top is 29, and
  // 29 / 2 is 14 in integers, which puts its top at -49.
  EXPECT_EQ(f.top, -50 + 15 - 29 / 2);
  // 30 is first's height and 20 the gap. The two brackets correct the rounding of each half
  // height; both are 1 here, so second's top is -49 + 50 = 1.
  EXPECT_EQ(s.top, f.top + 30 + 20 + (50 / 2 - 49 / 2) - (30 / 2 - 29 / 2));
  EXPECT_EQ(f.left, s.left) << "left-aligned in their column";
  // The column is as wide as its widest node, 70, not first's 60: -40 - 70 - 50 = -160.
  EXPECT_EQ(f.left, -40 - 70 - 50);
}

TEST_F(GvSnapshot, ANodeFeedingTwoColumnsHangsOnTheFirstDeepest) {
  GvNode* end = Add(80, 40);
  GvNode* middle = Add(80, 40);
  GvNode* shared = Add(80, 40);
  GvNode* other = Add(80, 40);
  Net::ConnectGvNodes(middle, 0, end, In(1));
  Net::ConnectGvNodes(shared, 0, end, In(2));
  Net::ConnectGvNodes(shared, 0, middle, In(1));
  Net::ConnectGvNodes(shared, 0, other, In(1));
  Net::ConnectGvNodes(other, 0, end, In(3));
  OstrelGvShaderNetwork net;
  net.Read(master);
  Net::LayoutGvNodes(net, net.nodes, end, 0, 0);
  // shared feeds end (column 0), middle and other (column 1): column 2, under middle.
  const Box m = BoundsOf(middle);
  // For a width of 80, right - left is 79 and half of it 39, so this is m.left + 39 - 40, one less
  // than m.left. The next column is measured from the node's centre, and the rounding shows up
  // here.
  const Int32 middleColumnLeft = m.left + (m.right - m.left) / 2 - 80 / 2;
  EXPECT_EQ(BoundsOf(shared).left, middleColumnLeft - 80 - 50);
  // shared is the only feeder placed under middle and has the same height, so both get the same
  // top.
  EXPECT_EQ(BoundsOf(shared).top, BoundsOf(middle).top);
}

TEST_F(GvSnapshot, PasteKeepsDistancesAndLeavesTheSourcesAlone) {
  GvNode* refNode = Add();
  GvNode* other = Add();
  SetGraphNodeBounds(refNode, 10, 10, 99, 49);
  SetGraphNodeBounds(other, 60, 30, 149, 69);
  Net::ConnectGvNodes(other, 0, refNode, In(1));
  Net::ConnectToGvRoot(refNode, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelGvShaderNetwork copyBuffer;
  copyBuffer.Read(master);

  BaseMaterial* target = AllocNetworkMaterial("Target");
  doc->InsertMaterial(target);
  GvNodeMaster* targetMaster = Net::GetNodeMaster(target);
  GvNode* oldSurface = Net::CreateGvShaderNode(targetMaster, kOstrelShaderNodeId, kMix, 0, 0, nullptr);
  Net::ConnectToGvRoot(oldSurface, 0, OSTREL_ROOT_PORT_SHADER);

  std::vector<GvNode*> pasted;
  Net::PasteGvNodes(targetMaster, copyBuffer, true, 200, 100, pasted);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(PositionOf(pasted[0]), std::make_pair(200, 100));
  // other lies 60 - 10 = 50 to the right of refNode and 30 - 10 = 20 below it, which gives (250,
  // 120).
  EXPECT_EQ(PositionOf(pasted[1]), std::make_pair(250, 120));
  EXPECT_EQ(PositionOf(refNode), std::make_pair(10, 10)) << "the copied nodes stay where they were";
  EXPECT_EQ(PositionOf(other), std::make_pair(60, 30));
  EXPECT_EQ(Net::GetGvShaderRootNode(targetMaster), pasted[0]) << "replaces the old surface source";

  std::vector<GvNode*> inPlace;
  // With false the point (500, 500) has no effect.
  Net::PasteGvNodes(targetMaster, copyBuffer, false, 500, 500, inPlace);
  ASSERT_EQ(inPlace.size(), 2u);
  EXPECT_EQ(PositionOf(inPlace[1]), std::make_pair(60, 30)) << "without offsets a copy lands where its source is";

  std::vector<GvNode*> none;
  // Neither a null target nor an empty snapshot pastes anything, and the output list stays empty.
  Net::PasteGvNodes(nullptr, copyBuffer, true, 0, 0, none);
  Net::PasteGvNodes(targetMaster, OstrelGvShaderNetwork(), true, 0, 0, none);
  EXPECT_TRUE(none.empty());
}

// A material built through the creation calls, copied into a second material through its
// snapshot: both have the same connections between corresponding nodes.
TEST_F(GvSnapshot, PastedNetworkHasTheSameConnections) {
  BaseMaterial* built = Net::CreateShaderNetworkMaterial(doc, String("Built"), static_cast<Int32>(HashName("standard_surface")),
                                                         String("Surface"));
  ASSERT_NE(built, nullptr);
  GvNodeMaster* builtMaster = Net::GetNodeMaster(built);
  GvNode* surface = Net::GetGvShaderRootNode(builtMaster);
  ASSERT_NE(Net::CreateGvImageShader(surface, entry_param::Key("standard_surface", "base_color").id, Filename("/maps/base.png")), nullptr);
  GvNode* rough = Net::CreateGvImageShader(surface, entry_param::Key("standard_surface", "specular_roughness").id,
                                           Filename("/maps/rough.png"));
  ASSERT_NE(rough, nullptr);
  Net::ConnectToGvRoot(rough, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  OstrelGvShaderNetwork original;
  original.Read(builtMaster);

  BaseMaterial* copy = AllocNetworkMaterial("Copy");
  doc->InsertMaterial(copy);
  std::vector<GvNode*> pasted;
  Net::PasteGvNodes(Net::GetNodeMaster(copy), original, true, 0, 0, pasted);
  OstrelGvShaderNetwork copied;
  copied.Read(Net::GetNodeMaster(copy));
  ASSERT_EQ(copied.nodes.size(), original.nodes.size());

  // Nodes of the two materials are different objects, so links are compared by index. This relies
  // on pasted nodes being listed in the order of their sources; a node not in the list gives
  // nodes.size().
  auto indexIn = [](const OstrelGvShaderNetwork& net, const GvNode* node) {
    return static_cast<int>(std::find(net.nodes.begin(), net.nodes.end(), node) - net.nodes.begin());
  };
  // Turns a snapshot into sorted links, with -1 standing for the root, so the order in which
  // connections were made does not matter.
  auto shape = [&](const OstrelGvShaderNetwork& net) {
    std::vector<std::tuple<int, Int32, int, Int32>> links;
    for (const OstrelGvConnection& c : net.connections)
      links.emplace_back(indexIn(net, c.source), c.sourcePortId, indexIn(net, c.destination), c.destinationPortId);
    for (const OstrelGvConnection& c : net.rootConnections) links.emplace_back(indexIn(net, c.source), c.sourcePortId, -1, c.destinationPortId);
    std::sort(links.begin(), links.end());
    return links;
  };
  EXPECT_EQ(shape(copied), shape(original));
  // Two images into the surface, the surface into the root, and rough into the root's displacement
  // port. The count also rules out that two empty networks pass as equal.
  EXPECT_EQ(shape(original).size(), 4u);
  for (size_t i = 0; i < original.nodes.size(); ++i) {
    EXPECT_EQ(copied.nodes[i]->GetName(), original.nodes[i]->GetName());
    EXPECT_EQ(Net::GetGvShaderTypeId(copied.nodes[i]), Net::GetGvShaderTypeId(original.nodes[i]));
  }
}

}  // namespace

}  // namespace gv_snapshot_test
