// The Substance conversion command (1038816): the selected assets of the document become
// shader-network materials whose "standard_surface" reads the asset's outputs through
// Substance shader nodes, with bump, normal-map and displacement nodes where the asset has
// those outputs.
#include "ShaderEditorFixture.h"

#include <map>

#include "c4d_substance_graphs.h"
#include "host_testing_substance.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"

namespace shader_editor_test {
namespace {

namespace sp = ShaderParamTable;
namespace ss = ShaderParamTable::standard_surface;

constexpr Int32 kConvertCommand = 1038816;

class SubstanceConversion : public ShaderEditorTest {
protected:
  // The made-up outputs are kept by the testing host, apart from the document. They are cleared
  // after every test, or a later one could find outputs of an asset that is gone.
  void TearDown() override {
    host_testing::ClearSubstanceOutputs();
    ShaderEditorTest::TearDown();
  }
  // The active bit is what makes the command pick an asset up, so an asset added with selected
  // false must be passed over. Assets are appended, so the document's order is the order of the
  // calls.
  BaseList2D* AddAsset(const char* name, std::vector<host_testing::SubstanceOutputRecord> outputs, bool selected = true) {
    BaseList2D* asset = AllocSubstanceAsset();
    asset->SetName(String(name));
    EXPECT_TRUE(InsertLastSubstance(doc, asset));
    if (selected) asset->SetBit(BIT_ACTIVE);
    host_testing::SetSubstanceGraphs(asset, {{"Graph", std::move(outputs)}});
    return asset;
  }
  // Runs the command; the materials it made, first in the list first.
  std::vector<BaseMaterial*> Convert() {
    // The new materials are found by comparing the list before and after the command. The result
    // keeps the document's order, which the tests use to check where new materials are inserted.
    const std::vector<BaseMaterial*> before = Materials();
    EXPECT_TRUE(Command(kConvertCommand)->Execute(doc, nullptr));
    std::vector<BaseMaterial*> made;
    for (BaseMaterial* m : Materials())
      if (std::find(before.begin(), before.end(), m) == before.end()) made.push_back(m);
    return made;
  }
  std::vector<BaseMaterial*> Materials() const {
    std::vector<BaseMaterial*> list;
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext()) list.push_back(m);
    return list;
  }
  static std::map<std::string, GvNode*> NodesByName(BaseMaterial* m) {
    std::map<std::string, GvNode*> nodes;
    std::vector<GvNode*> list;
    OstrelShaderNetwork::CollectGvNodes(OstrelShaderNetwork::GetNodeMaster(m), list);
    // Two nodes of the same name share one key and the later one wins, so the map can be smaller
    // than the network. Looking up a name that is absent gives null, which the tests check before
    // they use a node.
    for (GvNode* node : list) nodes[node->GetName().GetUtf8()] = node;
    return nodes;
  }
  // The node feeding an input, through the network's connections.
  static GvNode* Source(GvNode* node, const OstrelShaderParam& input) {
    // The whole network is read afresh on each call, so the answer reflects the connections as
    // they are now. An input without a connection gives null.
    OstrelGvShaderNetwork network;
    network.Read(node->GetNodeMaster());
    for (const OstrelGvConnection& c : network.connections)
      if (c.destination == node && c.destinationPortId == input.id) return c.source;
    return nullptr;
  }
  // The asset and output a Substance shader node reads, and its colour space.
  static void ExpectChannel(GvNode* node, BaseList2D* asset, Int32 uid, const char* colorSpace) {
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is
    // recorded and the caller goes on. The checks run along the links: node to host shader, shader
    // to asset, then the channel number.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetOperatorID(), ID_C4D_SHADER_GV_OPERATOR);
    BaseList2D* shader = node->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetType(), Xsubstance);
    EXPECT_EQ(shader->GetDataInstance()->GetLink(SUBSTANCESHADER_ASSET, nullptr), asset);
    EXPECT_EQ(shader->GetDataInstance()->GetInt32(SUBSTANCESHADER_CHANNEL), uid);
    EXPECT_EQ(OstrelGvShaderNode(node).GetString(sp::host_shaders::COLOR_SPACE).GetUtf8(), colorSpace);
  }
  static std::pair<Int32, Int32> Position(GvNode* node) {
    Int32 x = 0, y = 0;
    GetGraphNodePosition(node, x, y);
    return {x, y};
  }
};

TEST_F(SubstanceConversion, ABaseColourAloneFeedsTheSurfaceAndSwitchesTheOtherLayersOff) {
  // The second output has no type and must not produce a node: the material ends up with two
  // nodes, "main" for the surface and "base" for the colour texture.
  BaseList2D* asset = AddAsset("Bricks", {{5, "basecolor", SUBSTANCE_OUTPUT_TYPE_BASECOLOR}, {6, "unknown"}});
  const std::vector<BaseMaterial*> made = Convert();
  ASSERT_EQ(made.size(), 1u);
  BaseMaterial* m = made[0];
  EXPECT_EQ(m->GetType(), kOstrelShaderNetworkMaterialId);
  EXPECT_EQ(m->GetName().GetUtf8(), "Bricks");
  // A new material goes to the front of the document's list, so with several assets the last one
  // converted comes first.
  EXPECT_EQ(doc->GetFirstMaterial(), m);
  auto nodes = NodesByName(m);
  ASSERT_EQ(nodes.size(), 2u);
  GvNode* main = nodes["main"];
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(main), static_cast<Int32>(HashName("standard_surface")));
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootInputNode(OstrelShaderNetwork::GetNodeMaster(m), OSTREL_ROOT_PORT_SHADER), main);
  ExpectChannel(nodes["base"], asset, 5, "auto");
  EXPECT_EQ(Source(main, ss::BASE_COLOR), nodes["base"]);
  EXPECT_EQ(Position(nodes["base"]), std::make_pair(-150, -20));
  const OstrelGvShaderNode surface(main);
  EXPECT_EQ(surface.GetFloat(ss::BASE), 1.0);
  EXPECT_EQ(surface.GetFloat(ss::DIFFUSE_ROUGHNESS), 0.0);
  EXPECT_EQ(surface.GetFloat(ss::SPECULAR), 0.0);
  EXPECT_EQ(surface.GetFloat(ss::TRANSMISSION), 0.0);
  EXPECT_EQ(surface.GetFloat(ss::EMISSION), 0.0);
  // The surface is the shader the material shows for editing.
  std::vector<GvNode*> list;
  OstrelShaderNetwork::CollectGvNodes(OstrelShaderNetwork::GetNodeMaster(m), list);
  // The material stores the node to edit as an index, not as a link. The index fits the order in
  // which CollectGvNodes lists the nodes, so it has to be resolved against a list made the same
  // way.
  EXPECT_EQ(list[static_cast<size_t>(m->GetDataInstance()->GetInt32(SHADER_NETWORK_ACTIVE_NODE))], main);
}

TEST_F(SubstanceConversion, ChannelsTakeTheirPreferredOutputAndFillTheColumnInOrder) {
  // Several outputs compete for one channel here. The base colour, 4, wins over the diffuse one,
  // 3, although it comes later; the height, 7, wins over the displacement, 8; and of two metallic
  // outputs the first, 10, is taken.
  BaseList2D* asset = AddAsset("Metal", {{3, "diffuse", SUBSTANCE_OUTPUT_TYPE_DIFFUSE},
                                         {4, "basecolor", SUBSTANCE_OUTPUT_TYPE_BASECOLOR},
                                         {7, "height", SUBSTANCE_OUTPUT_TYPE_HEIGHT},
                                         {8, "displacement", SUBSTANCE_OUTPUT_TYPE_DISPLACEMENT},
                                         {9, "roughness", SUBSTANCE_OUTPUT_TYPE_ROUGHNESS},
                                         {10, "metallic", SUBSTANCE_OUTPUT_TYPE_METALLIC},
                                         {11, "metallic2", SUBSTANCE_OUTPUT_TYPE_METALLIC}});
  const std::vector<BaseMaterial*> made = Convert();
  ASSERT_EQ(made.size(), 1u);
  auto nodes = NodesByName(made[0]);
  ExpectChannel(nodes["base"], asset, 4, "auto");
  // Roughness and metallic are read as "raw" because they hold measures rather than colours, and a
  // colour conversion would change their values. The base colour is left on "auto".
  ExpectChannel(nodes["roughness"], asset, 9, "raw");
  ExpectChannel(nodes["metallic"], asset, 10, "raw");
  // The textures share one column at x -150 and stand 60 apart: -20, 40 and 100. A channel takes
  // the next free row, in the order base, roughness, metallic, not in the order of the asset's
  // outputs.
  EXPECT_EQ(Position(nodes["base"]), std::make_pair(-150, -20));
  EXPECT_EQ(Position(nodes["roughness"]), std::make_pair(-150, 40));
  EXPECT_EQ(Position(nodes["metallic"]), std::make_pair(-150, 100));
  EXPECT_EQ(Source(nodes["main"], ss::METALNESS), nodes["metallic"]);
  EXPECT_EQ(Source(nodes["main"], ss::SPECULAR_ROUGHNESS), nodes["roughness"]);

  // The height output drives the displacement node, which feeds the root.
  // Node and texture share the name "displacement": the node is the one at the root.
  GvNode* displacement = OstrelShaderNetwork::GetGvRootInputNode(OstrelShaderNetwork::GetNodeMaster(made[0]),
                                                                 OSTREL_ROOT_PORT_DISPLACEMENT);
  ASSERT_NE(displacement, nullptr);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(displacement), 1227821282);
  EXPECT_EQ(Position(displacement), std::make_pair(100, 400));
  const OstrelGvShaderNode d(displacement);
  EXPECT_EQ(d.GetInt32(sp::displacement::MODE), 0);
  EXPECT_EQ(d.GetFloat(sp::displacement::NORMAL_SCALE), 2.0);
  EXPECT_EQ(d.GetFloat(sp::displacement::NORMAL_ZERO_VALUE), 0.5);
  // Connections name an input by this id, as Source does when it compares ports, so the literal
  // pins it: a changed id in the table would no longer match the port.
  EXPECT_EQ(sp::displacement::NORMAL_SCALE.id, 748850620);
  GvNode* map = Source(displacement, sp::displacement::NORMAL_INPUT);
  ExpectChannel(map, asset, 7, "auto");
  // The height texture does not take a row of the surface's column. It stands at y 400, level with
  // the displacement node it feeds.
  EXPECT_EQ(Position(map), std::make_pair(-150, 400));
}

TEST_F(SubstanceConversion, BumpAndNormalOutputsChainNormalMapIntoBumpIntoTheSurface) {
  BaseList2D* asset =
      AddAsset("Tiles", {{1, "normal", SUBSTANCE_OUTPUT_TYPE_NORMAL}, {2, "bump", SUBSTANCE_OUTPUT_TYPE_BUMP}});
  // The call to at throws when the command made no material, so the test stops there instead of
  // reading past the end of an empty list.
  auto nodes = NodesByName(Convert().at(0));
  GvNode* main = nodes["main"];
  GvNode* bump = nodes["bump"];
  GvNode* normalMap = nodes["normal_map"];
  ASSERT_NE(bump, nullptr);
  ASSERT_NE(normalMap, nullptr);
  EXPECT_EQ(Source(main, ss::NORMAL), bump);
  EXPECT_EQ(Source(bump, sp::bump2d::NORMAL), normalMap);
  ExpectChannel(Source(bump, sp::bump2d::BUMP_MAP), asset, 2, "raw");
  ExpectChannel(Source(normalMap, sp::normal_map::INPUT), asset, 1, "raw");
  // The bump node is the direct source of the surface's normal and takes the usual column at -150.
  // The normal map behind it moves left to -650, and its texture stands another 250 further, at
  // -900. Without a bump node the normal map takes the -150 place itself, as the second half
  // checks.
  EXPECT_EQ(Position(bump), std::make_pair(-150, -20));
  EXPECT_EQ(Position(normalMap).first, -650);
  EXPECT_EQ(Position(Source(normalMap, sp::normal_map::INPUT)).first, -900);
  const OstrelGvShaderNode n(normalMap);
  EXPECT_TRUE(n.GetBool(sp::normal_map::TANGENT_SPACE));
  EXPECT_TRUE(n.GetBool(sp::normal_map::COLOR_TO_SIGNED));
  EXPECT_FALSE(n.GetBool(sp::normal_map::INVERT_Y));

  // A normal output alone feeds the surface's normal.
  AddAsset("Plain", {{1, "normal", SUBSTANCE_OUTPUT_TYPE_NORMAL}});
  // Tiles is still selected from the first half and would be converted once more. With its bit
  // cleared, the only material made is the one for Plain.
  for (BaseList2D* a = GetFirstSubstance(doc); a; a = a->GetNext())
    if (a->GetName() == String("Tiles")) a->DelBit(BIT_ACTIVE);
  auto plain = NodesByName(Convert().at(0));
  EXPECT_EQ(Source(plain["main"], ss::NORMAL), plain["normal_map"]);
  EXPECT_EQ(Position(plain["normal_map"]).first, -150);
}

TEST_F(SubstanceConversion, EachSelectedAssetBecomesAMaterialInOneUndoStep) {
  AddAsset("A", {{1, "basecolor", SUBSTANCE_OUTPUT_TYPE_BASECOLOR}});
  AddAsset("Skipped", {{1, "basecolor", SUBSTANCE_OUTPUT_TYPE_BASECOLOR}}, false);
  AddAsset("B", {{1, "basecolor", SUBSTANCE_OUTPUT_TYPE_BASECOLOR}});
  // Undo steps are counted before the command, so the checks below see what it added: one step
  // with two entries, one for each new material. A single undo thus takes the whole conversion
  // back.
  const size_t steps = doc->GetUndoSteps().size();
  const std::vector<BaseMaterial*> made = Convert();
  ASSERT_EQ(made.size(), 2u);
  // Each new one goes first: the last asset's material leads the list.
  EXPECT_EQ(made[0]->GetName().GetUtf8(), "B");
  EXPECT_EQ(made[1]->GetName().GetUtf8(), "A");
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
  EXPECT_EQ(doc->GetUndoSteps().back().entries.size(), 2u);
  EXPECT_EQ(doc->GetUndoSteps().back().entries[0].type, UNDOTYPE_NEWOBJ);

  // Nothing selected: nothing made, and the undo step is closed again.
  for (BaseList2D* a = GetFirstSubstance(doc); a; a = a->GetNext()) a->DelBit(BIT_ACTIVE);
  EXPECT_TRUE(Convert().empty());
  // EndUndo fails when no step is open, so false shows that the command left none open. An open
  // step would swallow whatever the user does next.
  EXPECT_FALSE(doc->EndUndo());
}

}  // namespace
}  // namespace shader_editor_test
