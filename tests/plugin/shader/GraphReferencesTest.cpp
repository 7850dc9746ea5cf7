// Creation of node materials and shader nodes, root nodes, shader lists, root shader
// classification and reference shaders, with the renderer shader registry behind them.
#include <gtest/gtest.h>

#include <memory>

#include "NodeMaterialFixture.h"
#include "c4d_hosttypes.h"
#include "c4d_materialpreview.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/util/ids/HashName.h"
#include "support/RegistryFixture.h"
#include "support/ShaderNetworkDoubles.h"

namespace graph_references_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;
namespace Net = OstrelShaderNetwork;
using Lines = std::vector<std::string>;

namespace {

// The type id the material and list tests below pass for an image node; the material it is used in
// then has a node whose path is plain "image".
const Int32 kImage = EntryIds::kImage;

// Fixture for materials that each carry their own graph. It feeds the shader registry with three
// classified entries before the node space starts, and the tests then build graphs, commit them
// and compare node paths, modification stamps and console lines.
class NodeMaterials : public NodeMaterialTest<RegistryTest> {
protected:
  // The hook adds the metadata first, rebuilds the registry from it second and registers the
  // doubles last. The three strings decide the later answers: image classifies as texture (flag
  // 64), standard_surface as surface (flag 2), and mix_rgba as generic, which is looked through.
  // The reference entry is left without a class on purpose of the classification test's last part.
  void BeforeNodeSpaceStarts() override {
    AddMetadata(R"(
node image
c4d_classification STRING "texture"
node standard_surface
c4d_classification STRING "surface"
node mix_rgba
c4d_classification STRING "generic"
)");
    // The registry is built once per process: build it again from this metadata.
    C4DOxShaders::GetInstance(false)->Reset();
    // Reset() has dropped the earlier build, so this call reads the metadata added above. With the
    // two calls the other way round, the tests would run on an emptied registry.
    C4DOxShaders::GetInstance(true);
    shader_doubles::RegisterShaderNetworkDoubles();
    // Tests compare the whole console, so lines logged during set-up have to go first.
    hosttest::ClearConsole();
  }
  // The base fixture is taken down before the registry is reset, so the classifications of these
  // tests do not reach the next fixture in the same process.
  void TearDown() override {
    NodeMaterialTest<RegistryTest>::TearDown();
    C4DOxShaders::GetInstance(false)->Reset();
  }

  // Takes the value out of the result unchecked, so m must already have the node space. The plain
  // Mmaterial materials in these tests are not passed here.
  maxon::GraphModelRef GraphOf(BaseMaterial* m) { return m->GetGraph(NodeSpaceIds::NODESPACE).GetValue(); }

  // Entry and id are separate arguments so that several nodes of one entry can share a graph, such
  // as image@a and image@b. The callers hold an open transaction on m's graph.
  maxon::GraphNode AddIn(BaseMaterial* m, const char* entry, const char* id) { return Add(entry, id, GraphOf(m)); }

  maxon::GraphNode EndOf(BaseMaterial* m) { return Net::GetGraphEndNode(GraphOf(m)); }

  // A reference node in m pointing at target.
  maxon::GraphNode Reference(BaseMaterial* m, const char* id, BaseMaterial* target) {
    maxon::GraphNode node = AddIn(m, "reference", id);
    // The link is written through a temporary wrapper, but the value lives in the graph node and
    // stays when the wrapper goes. It needs the caller's open transaction, like the node creation
    // before it.
    OstrelGraphShaderNode(node).SetLink(OstrelShaderParam(REFERENCE_NODE_MATERIAL, "ref"), target);
    return node;
  }

  // Gives "-" for a null node or one that is not a graph node, so a wrong result shows up as a
  // failed comparison instead of a crash. The cast is valid because the kind is tested first.
  static std::string PathOf(const OstrelShaderNode* node) {
    return node && node->GetKind() == OSTREL_NODE_KIND_GRAPH
               ? Text(static_cast<const OstrelGraphShaderNode*>(node)->GetGraphNode().GetPath())
               : std::string("-");
  }
};

// Uses the list up: each node is deleted after its path is taken and the vector is cleared, so the
// caller can pass the same vector to the next query. The order of the nodes is kept, and the
// entries must not be null.
std::vector<std::string> PathsOf(std::vector<OstrelShaderNode*>& nodes) {
  std::vector<std::string> paths;
  for (OstrelShaderNode* node : nodes) {
    paths.push_back(node->GetKind() == OSTREL_NODE_KIND_GRAPH
                        ? Text(static_cast<OstrelGraphShaderNode*>(node)->GetGraphNode().GetPath())
                        : "-");
    delete node;
  }
  nodes.clear();
  return paths;
}

// Runs a table of plug-in id and type id pairs through CreateGraphShaderNode. The plug-in id
// decides how the type id is read: the reference operator needs none and is passed 0, while the
// shader operator takes a host shader id such as Xbitmap.
TEST_F(NodeMaterials, ShaderNodesByKindAndType) {
  const C4DShaderEntry* noise = Net::FindC4DShaderEntry(Xnoise);
  ASSERT_NE(noise, nullptr);
  // This is the type id stored in the table entry, used with plug-in id -1; the shader operator
  // row passes Xbitmap itself. Both must end at the image asset.
  const Int32 bitmapType = Net::FindC4DShaderEntry(Xbitmap)->typeId;
  struct Case {
    Int32 gvPluginId;
    Int32 typeId;
    std::string asset;  // empty: nothing made
  };
  const Case cases[] = {
      {-1, bitmapType, "com.quandrel.ostrel.shader.image"},
      {-1, Xnoise, "com.quandrel.ostrel.shader." + noise->name.GetUtf8()},
      {-1, EntryIds::kReference, "com.quandrel.ostrel.shader.reference"},
      {kReferenceGvOperatorId, 0, "com.quandrel.ostrel.shader.reference"},
      {ID_C4D_SHADER_GV_OPERATOR, Xbitmap, "com.quandrel.ostrel.shader.image"},
      {kOstrelShaderNodeId, kImage, "com.quandrel.ostrel.shader.image"},
      {kOstrelShaderNodeId, 4242, ""},
      {ID_C4D_SHADER_GV_OPERATOR, 4242, ""},
  };
  // One transaction covers all rows, so the nodes pile up in the fixture's graph.
  Begin();
  for (const Case& c : cases) {
    const maxon::GraphNode node = Net::CreateGraphShaderNode(graph, c.gvPluginId, c.typeId);
    // The asset id is compared and not the node id, because three rows make an image node in the
    // same graph and a taken id gets a suffix. For the two 4242 rows there is no asset id to read,
    // which the next check turns into an empty string.
    const maxon::Result<maxon::Data> asset = node.GetValue(maxon::graph_attributes::ASSET_ID);
    EXPECT_EQ(asset ? asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>()->id.ToString().GetUtf8() : "", c.asset)
        << c.gvPluginId << " " << c.typeId;
  }
  Commit();
  // The unknown type ids were refused without a message.
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << ::testing::PrintToString(hosttest::ConsoleLines());
}

TEST_F(NodeMaterials, CreateNodeMaterialFeedsTheSurface) {
  BaseMaterial* made = Net::CreateNodeMaterial(doc, String("Made"), kImage, String());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(doc->GetFirstMaterial(), made);
  EXPECT_EQ(doc->GetActiveMaterial(), made);
  // GetRootNode hands out a new node that the caller must delete, hence the unique_ptr. It returns
  // null when nothing feeds the port, as the displacement check shows.
  const std::unique_ptr<OstrelShaderNode> root(Net::GetRootNode(made, OSTREL_ROOT_PORT_SHADER));
  EXPECT_EQ(PathOf(root.get()), "image");
  EXPECT_EQ(root->GetName(), String("image")) << "the node keeps its default name";
  EXPECT_EQ(Text(Net::GetGraphRootNode(made, OSTREL_ROOT_PORT_SHADER, true)), "image");
  EXPECT_EQ(Net::GetRootNode(made, OSTREL_ROOT_PORT_DISPLACEMENT), nullptr);
  EXPECT_FALSE(Net::HasDisplacement(made, doc));

  BaseMaterial* named = Net::CreateNodeMaterial(doc, String("Named"), kImage, String("Albedo"));
  const std::unique_ptr<OstrelShaderNode> namedRoot(Net::GetRootNode(named, OSTREL_ROOT_PORT_SHADER));
  EXPECT_EQ(namedRoot->GetName(), String("Albedo"));
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << ::testing::PrintToString(hosttest::ConsoleLines());

  // Failures leave nothing behind.
  const Int count = [&] { Int n = 0; for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext()) ++n; return n; }();
  EXPECT_EQ(Net::CreateNodeMaterial(doc, String("Unknown"), 4242, String()), nullptr);
  // The refusal stays in force until it is switched off, so it is lifted right after the one call
  // it is meant for.
  host_testing::RefuseGraphRequests();
  EXPECT_EQ(Net::CreateNodeMaterial(doc, String("Refused"), kImage, String()), nullptr);
  host_testing::RefuseGraphRequests(false);
  EXPECT_EQ(Net::CreateNodeMaterial(nullptr, String("None"), kImage, String()), nullptr);
  Int after = 0;
  for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext()) ++after;
  EXPECT_EQ(after, count);
  // Three creations failed but one line is expected: an unknown type and a null document are
  // silent, and the refused graph is reported.
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  // rfind with start position 0 can match at the beginning alone, so this is a prefix test. The
  // rest of the message is left open.
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | Failed to create Ostrel Node Material: Refused: ", 0), 0u);

  BaseMaterial* legacy = Net::CreateMaterial(doc, String("Legacy"), kImage, String());
  ASSERT_NE(legacy, nullptr);
  EXPECT_TRUE(Net::IsShaderNetworkMaterial(legacy)) << "without preferences";
}

TEST_F(NodeMaterials, RootNodesSoloAndRemoval) {
  BaseMaterial* made = Net::CreateNodeMaterial(doc, String("Made"), kImage, String());
  const maxon::GraphModelRef g = GraphOf(made);
  maxon::GraphTransaction t = g.BeginTransaction().GetValue();
  const maxon::GraphNode surface = AddIn(made, "standard_surface", "surface");
  // The call returns an error that is empty on success, so EXPECT_FALSE means it worked. Commit()
  // is the other way round and is true on success.
  EXPECT_FALSE(Net::SetSoloNodePath(made, surface.GetPath()));
  ASSERT_TRUE(t.Commit());
  EXPECT_EQ(Net::GetMaterialSoloNodePath(made).GetValue(), surface.GetPath());
  // The surface node is wired to nothing and the image still feeds the root port, so this answer
  // can come from the solo path alone.
  EXPECT_EQ(Text(Net::GetGraphRootNode(made, OSTREL_ROOT_PORT_SHADER, true)), "surface") << "the solo node";

  // Taken after the commit, so that a higher stamp below is due to the forced update and not to
  // the edits above.
  const Int stamp = g.GetModificationStamp();
  EXPECT_FALSE(Net::ForceNodeMaterialUpdate(made, 0));
  EXPECT_GT(g.GetModificationStamp(), stamp);

  // No transaction is open here: the removal fails with a logged line and the node stays, which
  // lets the block below remove the same node.
  Net::RemoveGraphNode(surface);
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u) << "outside a transaction";
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | Faild to remove shader node: surface: ", 0), 0u);
  {
    OstrelGraphShaderNode node(surface);
    // The scope opens a transaction on the node's graph and commits it when the block ends, so
    // validity is checked after the closing brace.
    OstrelGraphTransaction edit(&node);
    Net::RemoveShaderNode(&node);
  }
  EXPECT_FALSE(surface.IsValid());
}

TEST_F(NodeMaterials, ShaderListsAndSelectionOutputs) {
  // CreateNodeMaterial takes a type id, and ParamIdOfPortId derives it from the entry name. The
  // node it makes is then found under the path "mix_rgba".
  BaseMaterial* made = Net::CreateNodeMaterial(doc, String("Made"), ParamIdOfPortId(maxon::String("mix_rgba")), String());
  ASSERT_NE(made, nullptr);
  const maxon::GraphModelRef g = GraphOf(made);
  maxon::GraphTransaction t = g.BeginTransaction().GetValue();
  const maxon::GraphNode mix = g.GetNode(maxon::NodePath::FromCString("mix_rgba"));
  // The images are added as b, a, c, and b sits nearest to the root: mix takes b and inner, and
  // inner takes a and c. Neither the order of creation nor the distance gives a, b, c, so the list
  // check below proves an order by path.
  const maxon::GraphNode b = AddIn(made, "image", "image@b");
  const maxon::GraphNode a = AddIn(made, "image", "image@a");
  const maxon::GraphNode far = AddIn(made, "image", "image@c");
  const maxon::GraphNode inner = AddIn(made, "mix_rgba", "mix_rgba@inner");
  Wire(b, "output", mix, "input1");
  Wire(inner, "output", mix, "input2");
  Wire(a, "output", inner, "input1");
  Wire(far, "output", inner, "input2");
  ASSERT_TRUE(t.Commit());

  std::vector<OstrelShaderNode*> list;
  Net::GetAllShadersByType(made, kOstrelShaderNodeId, kImage, OSTREL_ROOT_PORT_SHADER, list);
  EXPECT_EQ(PathsOf(list), (std::vector<std::string>{"image@a", "image@b", "image@c"})) << "by path, not by distance";
  Net::GetShaders(made, list);
  // The six are mix_rgba, mix_rgba@inner, the three images and the end node.
  EXPECT_EQ(PathsOf(list).size(), 6u) << "read for node paths alone, the end node is listed too";
  // Only the node on the root port (and referenced materials) is looked at.
  EXPECT_EQ(Net::GetFirstShaderByType(made, kOstrelShaderNodeId, kImage, OSTREL_ROOT_PORT_SHADER), nullptr);
  const std::unique_ptr<OstrelShaderNode> first(Net::GetFirstShaderByType(
      made, kOstrelShaderNodeId, ParamIdOfPortId(maxon::String("mix_rgba")), OSTREL_ROOT_PORT_SHADER));
  EXPECT_EQ(PathOf(first.get()), "mix_rgba");

  std::vector<maxon::GraphNode> out;
  // Output nodes are the selected ones that feed no other selected node: a feeds inner and inner
  // feeds mix, which leaves mix.
  ASSERT_FALSE(Net::GetSelectionOutputNodes(made, {a, inner, mix}, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0] == mix);
  out.clear();
  // With inner not selected, a reaches mix only through an unselected node, so both count as
  // outputs.
  ASSERT_FALSE(Net::GetSelectionOutputNodes(made, {a, mix}, out));
  EXPECT_EQ(out.size(), 2u);

  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(plain);
  // A material without a graph yields an empty list and one logged line.
  Net::GetShaders(plain, list);
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | Unexpected material type in OstrelShaderNetwork::GetShaders: ", 0), 0u);
}

TEST_F(NodeMaterials, RootClassificationLooksThroughGenericNodes) {
  BaseMaterial* made = Net::CreateNodeMaterial(doc, String("Made"), ParamIdOfPortId(maxon::String("mix_rgba")), String());
  const maxon::GraphModelRef g = GraphOf(made);
  maxon::GraphTransaction t = g.BeginTransaction().GetValue();
  const maxon::GraphNode mix = g.GetNode(maxon::NodePath::FromCString("mix_rgba"));
  // The mix node at the root is generic, so the class is taken from the image behind its input.
  Wire(AddIn(made, "image", "image@1"), "output", mix, "input1");
  ASSERT_TRUE(t.Commit());
  struct Case {
    Int32 flag;
    bool has;
  };
  // The image carries flag 64. A question for 2, the surface flag, is the one in this table that
  // gets a no.
  for (const Case& c : {Case{64, true}, Case{2, false}, Case{256, true}, Case{32, true}}) {
    EXPECT_EQ(Net::HasRootShaderFlag(made, c.flag), c.has) << c.flag;
  }
  // A root fed by a node of no known class answers true for anything.
  t = g.BeginTransaction().GetValue();
  // The mix node stays in the graph but no longer feeds the root, so the classification now starts
  // at the reference node, which has no class in the metadata.
  Net::RemoveGraphRootConnection(g, OSTREL_ROOT_PORT_SHADER);
  Net::ConnectGraphRoot(AddIn(made, "reference", "unknown_node"), "shader", OSTREL_ROOT_PORT_SHADER);
  ASSERT_TRUE(t.Commit());
  EXPECT_TRUE(Net::HasRootShaderFlag(made, 2));
  // No material answers false, while a material that is not a node material answers true on the
  // next check. Neither case logs.
  EXPECT_FALSE(Net::HasRootShaderFlag(nullptr, 2));
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(plain);
  EXPECT_TRUE(Net::HasRootShaderFlag(plain, 2));
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << ::testing::PrintToString(hosttest::ConsoleLines());
}

TEST_F(NodeMaterials, ReferencesReadTheReferencedRoots) {
  // target: surface -> shader, image -> displacement.
  BaseMaterial* target = Net::CreateNodeMaterial(doc, String("Target"), ParamIdOfPortId(maxon::String("standard_surface")), String());
  BaseMaterial* user = Net::CreateNodeMaterial(doc, String("User"), ParamIdOfPortId(maxon::String("mix_rgba")), String());
  ASSERT_TRUE(target && user);
  // Each material has its own graph and needs its own transaction. The variable t is reused below
  // only after its commit.
  maxon::GraphTransaction t = GraphOf(target).BeginTransaction().GetValue();
  Net::ConnectGraphRoot(AddIn(target, "image", "image@disp"), "output", OSTREL_ROOT_PORT_DISPLACEMENT);
  Wire(AddIn(target, "image", "image@base"), "output",
       GraphOf(target).GetNode(maxon::NodePath::FromCString("standard_surface")), "base_color");
  ASSERT_TRUE(t.Commit());
  t = GraphOf(user).BeginTransaction().GetValue();
  const maxon::GraphNode reference = Reference(user, "reference@1", target);
  // One reference node serves two purposes: its displacement output goes to the displacement root
  // and its shader output to the mix node. The output used decides which root of the target is
  // read.
  Net::ConnectGraphRoot(reference, "displacement", OSTREL_ROOT_PORT_DISPLACEMENT);
  const maxon::GraphNode mix = GraphOf(user).GetNode(maxon::NodePath::FromCString("mix_rgba"));
  Wire(reference, "shader", mix, "input1");
  ASSERT_TRUE(t.Commit());

  OstrelGraphShaderNetwork snapshot;
  ASSERT_FALSE(snapshot.Read(user, -1, true, true, true));
  // 64 belongs to image@disp, and 2 on the next line to standard_surface, which is reached through
  // mix_rgba and then the reference.
  EXPECT_EQ(snapshot.GetRootShaderFlags(OSTREL_ROOT_PORT_DISPLACEMENT, 0), 64) << "the referenced displacement root";
  EXPECT_EQ(snapshot.GetRootShaderFlags(OSTREL_ROOT_PORT_SHADER, 0), 2) << "through a generic node, the shader root";
  // The question concerns the shader root, so the texture on the displacement side does not count.
  EXPECT_FALSE(Net::HasRootShaderFlag(user, 64));

  // The image inside the referenced material is found before anything further upstream.
  const maxon::GraphNode inside = Net::ReadReferenceContent(snapshot, snapshot.GetDisplacementRootNode(), kImage);
  EXPECT_EQ(Text(inside.GetPath()), "image@base");
  EXPECT_TRUE(inside.GetGraph() == GraphOf(target));

  // Two chained references resolve to the shader of the last material.
  BaseMaterial* chain = NewMaterial("Chain");
  maxon::GraphTransaction c = GraphOf(chain).BeginTransaction().GetValue();
  const maxon::GraphNode outer = Reference(chain, "reference@outer", user);
  ASSERT_TRUE(c.Commit());
  t = GraphOf(user).BeginTransaction().GetValue();
  // The user's shader root now comes straight from its reference, so the path runs from
  // reference@outer to User, on to reference@1 and from there to Target's standard_surface.
  Net::RemoveGraphRootConnection(GraphOf(user), OSTREL_ROOT_PORT_SHADER);
  Net::ConnectGraphRoot(reference, "shader", OSTREL_ROOT_PORT_SHADER);
  ASSERT_TRUE(t.Commit());
  const OstrelGraphShaderNode outerNode(outer);
  maxon::Result<OstrelShaderPort> resolved = Net::ResolveReferenceShader(&outerNode, maxon::Id("output"));
  ASSERT_TRUE(resolved);
  EXPECT_EQ(PathOf(resolved.GetValue().node), "standard_surface");
  EXPECT_EQ(resolved.GetValue().param.name, maxon::Id("output"));
  const maxon::Result<maxon::DataType> type = Net::GetReferencedOutputType(&outerNode, maxon::Id("output"));
  ASSERT_TRUE(type);

  // Who refers to the target, and their update.
  std::vector<OstrelShaderNode*> referencing;
  // Only direct references count: reference@outer points at User, not at Target, and is not in the
  // list.
  EXPECT_FALSE(Net::CollectReferencees(target, doc, referencing));
  EXPECT_EQ(PathsOf(referencing), std::vector<std::string>{"reference@1"});
  // UpdateReferencees must touch the graph that holds the reference, so User's stamp is watched
  // and not Target's.
  const Int stamp = GraphOf(user).GetModificationStamp();
  Net::UpdateReferencees(target);
  EXPECT_GT(GraphOf(user).GetModificationStamp(), stamp);
  const Int quiet = GraphOf(chain).GetModificationStamp();
  Net::UpdateReferencees(chain);  // nobody refers to it
  EXPECT_EQ(GraphOf(chain).GetModificationStamp(), quiet);
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << ::testing::PrintToString(hosttest::ConsoleLines());
}

// A's root is a reference to B and B's root is a reference to A. Each kind of lookup has to end,
// with one console line instead of one per turn.
TEST_F(NodeMaterials, ReferenceCyclesStopWithOneLine) {
  BaseMaterial* a = NewMaterial("A");
  BaseMaterial* b = NewMaterial("B");
  maxon::GraphTransaction ta = GraphOf(a).BeginTransaction().GetValue();
  Net::ConnectGraphRoot(Reference(a, "reference@a", b), "shader", OSTREL_ROOT_PORT_SHADER);
  ASSERT_TRUE(ta.Commit());
  maxon::GraphTransaction tb = GraphOf(b).BeginTransaction().GetValue();
  const maxon::GraphNode toA = Reference(b, "reference@b", a);
  Net::ConnectGraphRoot(toA, "shader", OSTREL_ROOT_PORT_SHADER);
  ASSERT_TRUE(tb.Commit());

  EXPECT_TRUE(Net::HasRootShaderFlag(a, 64)) << "the neutral answer";
  EXPECT_EQ(hosttest::ConsoleLines(), Lines{"[tamrik] ERROR | Material references itself through other materials: A"});
  // The console is cleared before each lookup so that its line count starts from zero.
  hosttest::ClearConsole();
  const OstrelGraphShaderNode node(toA);
  const maxon::Result<OstrelShaderPort> resolved = Net::ResolveReferenceShader(&node, maxon::Id("shader"));
  // A cycle is no error for the caller: the result holds a value, and the port in it has a null
  // node.
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved.GetValue().node, nullptr);
  EXPECT_EQ(hosttest::ConsoleLines().size(), 1u);
  hosttest::ClearConsole();
  OstrelGraphShaderNetwork snapshot;
  ASSERT_FALSE(snapshot.Read(a, -1, true, true, true));
  EXPECT_FALSE(Net::ReadReferenceContent(snapshot, snapshot.GetShaderRootNode(), kImage).IsValid());
  EXPECT_EQ(hosttest::ConsoleLines().size(), 1u);
}

// End to end: a new material's main node gets an image node in one transaction; moving the
// image to another input shows in the diff as one connection added and one removed, and
// the same move rolled back leaves the snapshot as it was.
TEST_F(NodeMaterials, ReconnectionShowsInTheDiffAndRollsBack) {
  BaseMaterial* made =
      Net::CreateNodeMaterial(doc, String("Made"), ParamIdOfPortId(maxon::String("standard_surface")), String());
  ASSERT_NE(made, nullptr);
  std::unique_ptr<OstrelShaderNode> main(Net::GetRootNode(made, OSTREL_ROOT_PORT_SHADER));
  std::unique_ptr<OstrelShaderNode> image;
  {
    // Creating and connecting the image share this transaction. It commits at the end of the
    // block, before the first snapshot is read, so the snapshot holds the finished connection.
    OstrelGraphTransaction edit(Net::ReadMaterialGraph(made));
    image.reset(Net::CreateShaderNode(Net::ReadMaterialGraph(made), -1, Net::FindC4DShaderEntry(Xbitmap)->typeId, 0, 0,
                                      nullptr));
    ASSERT_NE(image, nullptr);
    Net::Connect(image.get(), OstrelShaderParam("output"), main.get(), OstrelShaderParam("base_color"));
  }
  OstrelGraphShaderNetwork before, after, rolledBack;
  ASSERT_FALSE(before.Read(made, -1, true, true, true));

  // The move opens its own transaction. In the first call this is nested in outer, and its commit
  // is undone by outer's rollback; in the second call it stands alone and its commit lasts.
  auto move = [&] {
    OstrelGraphTransaction edit(main.get());
    Net::MoveInputConnection(main.get(), OstrelShaderParam("base_color"), OstrelShaderParam("normal"));
  };
  {
    maxon::GraphTransaction outer = GraphOf(made).BeginTransaction().GetValue();
    move();
    outer.Rollback();
  }
  ASSERT_FALSE(rolledBack.Read(made, -1, true, true, true));
  OstrelGraphShaderNetworkDiff diff;
  // The receiver is the later state and the argument the earlier one, so "added" means present
  // here and absent from before.
  rolledBack.Diff(before, diff);
  EXPECT_TRUE(diff.addedNodes.empty() && diff.removedNodes.empty() && diff.addedConnections.empty() &&
              diff.removedConnections.empty());

  move();
  ASSERT_FALSE(after.Read(made, -1, true, true, true));
  after.Diff(before, diff);
  ASSERT_EQ(diff.addedConnections.size(), 1u);
  ASSERT_EQ(diff.removedConnections.size(), 1u);
  EXPECT_EQ(diff.addedConnections[0].targetPort, maxon::Id("normal"));
  EXPECT_EQ(diff.removedConnections[0].targetPort, maxon::Id("base_color"));
  EXPECT_EQ(Text(diff.addedConnections[0].sourceNode), "image");
  EXPECT_TRUE(diff.addedNodes.empty() && diff.removedNodes.empty());
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << ::testing::PrintToString(hosttest::ConsoleLines());
}

TEST_F(NodeMaterials, PreviewSceneGoesToTheHostPreview) {
  Material* standard = Material::Alloc();
  doc->InsertMaterial(standard);
  Net::SetMaterialPreviewScene(standard, String("Ostrel Sphere"));  // no preview record: nothing
  // Stores a fresh preview record; without one the call above had nothing to write to.
  standard->GetDataInstance()->SetData(MATERIAL_PREVIEW_SETTINGS, GeData(CUSTOMDATATYPE_MATPREVIEW, MaterialPreviewData()));
  Net::SetMaterialPreviewScene(standard, String("Ostrel Sphere"));
  // Read back from the material's container, so the checks see what was stored there and not a
  // local copy.
  auto* preview = standard->GetDataInstance()->GetData(MATERIAL_PREVIEW_SETTINGS).GetCustomDataType<MaterialPreviewData>(CUSTOMDATATYPE_MATPREVIEW);
  ASSERT_NE(preview, nullptr);
  Int32 type = 0;
  String scene;
  EXPECT_TRUE(preview->GetPreviewType(type) && preview->GetUserScene(scene));
  EXPECT_EQ(type, 1050);
  EXPECT_EQ(scene, String("Ostrel Sphere"));
  // A null material must be accepted quietly; the check is that the call returns.
  Net::SetMaterialPreviewScene(nullptr, String("x"));
}

}  // namespace

}  // namespace graph_references_test
