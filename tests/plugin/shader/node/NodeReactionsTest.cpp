// The reactions the main-thread job applies to edits of node materials: components kept
// equal, linked scales, preset resets, matrix component ports, image names, the
// colour-correction mirror, Substance channels, the root a new node feeds and the layer a
// connection switches on.
#include <gtest/gtest.h>

#include "NodeMaterialGraphFixture.h"
#include "c4d_substance.h"
#include "host_testing_substance.h"
#include "maxon/url.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace node_reactions_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace node_graph_test;

// Makes edits as a user would and checks what the plug-in's reactions leave in the graph. SetUp
// registers the change handler on the fixture's graph, so a commit made by Edit reaches it and
// queues its reactions, which RunMainThreadJobs then carries out. EditAndReact joins the two
// steps, so a test looks at a settled graph after each call. Nodes are created through it as well;
// otherwise the reactions to their creation would still be waiting and would run together with
// those of the edit under test.
class NodeReactionsTest : public NodeMaterialGraphTest<> {
protected:
  void SetUp() override {
    NodeMaterialGraphTest<>::SetUp();
    // Needs the graph that the base SetUp creates.
    RegisterNodeSystemChangedHandler(graph);
  }
  void TearDown() override {
    // Goes before the base TearDown, which kills the document that owns the graph.
    UnregisterNodeSystemChangedHandler(graph);
    NodeMaterialGraphTest<>::TearDown();
  }
  // A user's edit and the reactions it queued.
  template <class Edits>
  void EditAndReact(Edits edits) {
    // The commit inside Edit is what queues the reactions, so the jobs can be run only once it has
    // returned.
    Edit(edits);
    host_testing::RunMainThreadJobs();
  }
  // Returns untyped data so that one table can compare booleans, numbers, colours and vectors
  // alike. A failed read gives empty data, which equals none of the expected values.
  static maxon::Data Effective(const maxon::GraphNode& node, const char* port) {
    const maxon::Result<maxon::Data> value = PortOf(node, port).GetValue(maxon::graph_attributes::EFFECTIVE_VALUE);
    return value ? value.GetValue() : maxon::Data();
  }
  // A name that cannot be read or is not a string comes back as an empty string.
  static std::string Name(const maxon::GraphNode& node) {
    const maxon::Result<maxon::Data> name = node.GetValue(maxon::graph_attributes::EFFECTIVE_NAME);
    const auto* text = name ? name.GetValue().GetTypedPtr<maxon::String>() : nullptr;
    return text ? text->GetUtf8() : std::string();
  }
};

// The host-side switches of the renderer's nodes are on in a new node, as on a new graph-view node.
TEST_F(NodeReactionsTest, NewNodesKeepTheirScalesUniform) {
  const struct {
    const char* entry;
    const char* port;
  } rows[] = {{"standard_surface", "uniform_sss_radius"}, {"noise", "uniform_scale"}, {"cell_noise", "uniform_scale"},
              {"triplanar", "uniform_scale"}, {"uv_transform", "uniform_scale"}, {"image", "uniform_scale"}};
  for (const auto& row : rows) {
    maxon::GraphNode node;
    // Nothing but Add happens here, so the switch found on must come from the new node itself or
    // from the reactions to its creation.
    EditAndReact([&] { node = Add(row.entry); });
    EXPECT_EQ(Effective(node, row.port), maxon::Data(true)) << row.entry;
  }
}

TEST_F(NodeReactionsTest, EditedPortsKeepTheirLinkedValuesInStep) {
  struct Setting {
    const char* port;
    maxon::Data value;
  };
  // The settings in "before" go in with the node's creation, "edit" is a commit of its own, and
  // "expected" is the port read afterwards, which is often not the edited one.
  struct Case {
    const char* what;
    const char* entry;
    std::vector<Setting> before;
    Setting edit;
    Setting expected;
  };
  const maxon::Data on(true), off(false);
  auto rgb = [](double r, double g, double b) { return maxon::Data(maxon::Color{r, g, b}); };
  // In the three-component cases the value that differs from the other two wins: (1, 0.5, 1)
  // becomes 0.5 throughout, (1, 3, 1) becomes 3. Switching a link on names no edited component, so
  // (0.2, 0.7, 0.9) falls back to its first, 0.2. The two-component frame also follows its first,
  // so (2, 5) becomes (2, 2).
  const Case cases[] = {
      {"a uniform sss radius takes the edited component", "standard_surface", {{"uniform_sss_radius", on}},
       {"subsurface_radius", rgb(1, 0.5, 1)}, {"subsurface_radius", rgb(0.5, 0.5, 0.5)}},
      {"switching the uniform sss radius on takes the first component", "standard_surface",
       {{"uniform_sss_radius", off}, {"subsurface_radius", rgb(0.2, 0.7, 0.9)}}, {"uniform_sss_radius", on},
       {"subsurface_radius", rgb(0.2, 0.2, 0.2)}},
      {"a free sss radius stays", "standard_surface", {{"uniform_sss_radius", off}}, {"subsurface_radius", rgb(1, 0.5, 1)},
       {"subsurface_radius", rgb(1, 0.5, 1)}},
      {"a uniform noise scale takes the edited component", "noise", {{"uniform_scale", on}},
       {"scale", maxon::Data(Vector(1, 3, 1))}, {"scale", maxon::Data(Vector(3, 3, 3))}},
      {"a free noise scale stays", "noise", {{"uniform_scale", off}}, {"scale", maxon::Data(Vector(1, 3, 1))},
       {"scale", maxon::Data(Vector(1, 3, 1))}},
      {"a uniform cell-noise scale takes the edited component", "cell_noise", {{"uniform_scale", on}},
       {"scale", maxon::Data(Vector(1, 1, 2))}, {"scale", maxon::Data(Vector(2, 2, 2))}},
      {"a uniform triplanar scale takes the edited component", "triplanar", {{"uniform_scale", on}},
       {"scale", maxon::Data(Vector(4, 1, 1))}, {"scale", maxon::Data(Vector(4, 4, 4))}},
      {"a uniform uv frame takes its first component", "uv_transform", {{"uniform_scale", on}},
       {"scale_frame", maxon::Data(Vector2d{2, 5})}, {"scale_frame", maxon::Data(Vector2d{2, 2})}},
      {"a uniform image scale copies sscale", "image", {{"uniform_scale", on}}, {"sscale", maxon::Data(3.0)},
       {"tscale", maxon::Data(3.0)}},
      {"and tscale back", "image", {{"uniform_scale", on}}, {"tscale", maxon::Data(4.0)}, {"sscale", maxon::Data(4.0)}},
      {"a free image scale leaves tscale", "image", {{"uniform_scale", off}}, {"sscale", maxon::Data(3.0)},
       {"tscale", maxon::Data(1.0)}},
      {"switching the uniform image scale on copies sscale", "image", {{"uniform_scale", off}, {"sscale", maxon::Data(2.0)}},
       {"uniform_scale", on}, {"tscale", maxon::Data(2.0)}},
      {"a hand edit of metalness resets the surface's material type", "standard_surface",
       {{"material_type", maxon::Data(Int64(2))}}, {"metalness", maxon::Data(0.5)},
       {"material_type", maxon::Data(Int64(0))}},
      {"a hand edit of the pbr transmission resets its material type", "openpbr_surface",
       {{"material_type", maxon::Data(Int64(2))}}, {"transmission_weight", maxon::Data(0.5)},
       {"material_type", maxon::Data(Int64(0))}},
  };
  for (const Case& c : cases) {
    maxon::GraphNode node;
    EditAndReact([&] {
      node = Add(c.entry);
      // Set in the transaction that adds the node, before a reaction can run. Since the switches
      // start on, unequal components committed ahead of an "off" would already have been made
      // equal.
      for (const Setting& setting : c.before) SetPort(node, setting.port, setting.value);
    });
    EditAndReact([&] { SetPort(node, c.edit.port, c.edit.value); });
    EXPECT_EQ(Effective(node, c.expected.port), c.expected.value) << c.what;
  }
  EXPECT_EQ(host_testing::GetPendingMainThreadJobCount(), 0) << "the reactions' own edits queue nothing";
}

TEST_F(NodeReactionsTest, ImageNodesNamedAfterAFileFollowTheirFile) {
  maxon::GraphNode image, typed;
  EditAndReact([&] {
    image = Add("image");
    typed = Add("image");
    // The first name is the entry's own, the second is one a user might choose. Both nodes get the
    // same file below, so the name alone decides which of them is renamed.
    ASSERT_TRUE(image.SetValue(maxon::graph_attributes::NAME, maxon::Data(maxon::String("image"))));
    ASSERT_TRUE(typed.SetValue(maxon::graph_attributes::NAME, maxon::Data(maxon::String("Wood grain"))));
  });
  EditAndReact([&] {
    // The name expected from this address is its last part with the extension, "wood.png".
    SetPort(image, "filename", maxon::Data(maxon::Url(maxon::String("file:///textures/wood.png"))));
    SetPort(typed, "filename", maxon::Data(maxon::Url(maxon::String("file:///textures/wood.png"))));
  });
  EXPECT_EQ(Name(image), "wood.png");
  EXPECT_EQ(Name(typed), "Wood grain") << "a name the user typed stays";
  // By now the node is called "wood.png", no longer "image", so the rule also has to recognise the
  // name of the previous file.
  EditAndReact([&] { SetPort(image, "filename", maxon::Data(maxon::Url(maxon::String("file:///textures/oak.jpg")))); });
  EXPECT_EQ(Name(image), "oak.jpg") << "a name taken from a file follows the next file";
}

TEST_F(NodeReactionsTest, ColourCorrectionParametersMirrorBetweenTheImageAndItsCorrection) {
  maxon::GraphNode image, correction;
  EditAndReact([&] {
    image = Add("image");
    correction = Add("color_correct");
    // The wire is what pairs the two nodes: the correction reads the image's output.
    Wire(image, "output", correction, "input");
  });
  // The image carries the same parameters under the prefix "color_correct.", so its
  // "color_correct.gamma" corresponds to plain "gamma" on the correction node.
  EditAndReact([&] { SetPort(image, "color_correct.gamma", maxon::Data(2.2)); });
  EXPECT_EQ(Effective(correction, "gamma"), maxon::Data(2.2));
  // Both sides hold 2.2 at this point, so 1.5 on the image can come only from this edit of the
  // correction.
  EditAndReact([&] { SetPort(correction, "gamma", maxon::Data(1.5)); });
  EXPECT_EQ(Effective(image, "color_correct.gamma"), maxon::Data(1.5));
  // Each side's write could count as an edit to be mirrored back; an empty queue shows that the
  // exchange has come to rest.
  EXPECT_EQ(host_testing::GetPendingMainThreadJobCount(), 0);
}

TEST_F(NodeReactionsTest, ANewDisplacementNodeFeedsTheFreeDisplacementRoot) {
  maxon::GraphNode displacement, second;
  EditAndReact([&] { displacement = Add("displacement"); });
  OstrelGraphShaderNetwork snapshot;
  ASSERT_FALSE(snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, false, false, false).IsError());
  EXPECT_EQ(Text(snapshot.GetRootNode(OSTREL_ROOT_PORT_DISPLACEMENT)), Text(displacement.GetPath()));
  // A path of length 0 means that no node feeds this root.
  EXPECT_EQ(snapshot.GetShaderRootNode().GetCount(), 0) << "the shader root stays free";
  EditAndReact([&] { second = Add("displacement"); });
  ASSERT_FALSE(snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, false, false, false).IsError());
  // The second node arrived when the root was already taken, so the first one still feeds it.
  EXPECT_EQ(Text(snapshot.GetRootNode(OSTREL_ROOT_PORT_DISPLACEMENT)), Text(displacement.GetPath()));
}

TEST_F(NodeReactionsTest, ConnectingALayerInputSwitchesThatLayerOn) {
  maxon::GraphNode layers, image;
  EditAndReact([&] {
    layers = Add("layer_rgba");
    image = Add("image");
    // A new layer node has every layer on: switch off the two looked at.
    SetPort(layers, "enable1", maxon::Data(false));
    SetPort(layers, "enable2", maxon::Data(false));
  });
  // The number links the ports: "input2" belongs to "enable2". Layer 1 gets no wire and shows that
  // the other layers are left alone.
  EditAndReact([&] { Wire(image, "output", layers, "input2"); });
  EXPECT_EQ(Effective(layers, "enable2"), maxon::Data(true));
  EXPECT_EQ(Effective(layers, "enable1"), maxon::Data(false));
}

// A matrix parameter shown as components (the texture-tag node's placement "m"): mode 1 fills
// them in renderer space (translation in metres, handedness flipped), an edited component
// writes the matrix back.
TEST_F(NodeReactionsTest, MatrixComponentPortsFollowTheMatrixAndBack) {
  UnitScaleData centimetres;
  // Fixes the document at one centimetre per unit, so that the factor of 100 to metres below does
  // not depend on a new document's default.
  centimetres.SetUnitScale(1.0, DOCUMENT_UNIT_CM);
  BaseContainer general = doc->GetDocumentData(DOCUMENTSETTINGS_GENERAL);
  general.SetData(DOCUMENT_DOCUNIT, GeData(CUSTOMDATATYPE_UNITSCALE, centimetres));
  doc->SetDocumentData(DOCUMENTSETTINGS_GENERAL, general);
  Matrix placed;
  placed.off = Vector(100, 200, 300);  // centimetres
  maxon::GraphNode node;
  EditAndReact([&] {
    node = Add("c4d_texture_tag");
    SetPort(node, "m", maxon::Data(placed));
  });
  // The matrix is already in the graph when the mode changes, so the component ports have to be
  // filled from it by the mode edit alone.
  EditAndReact([&] { SetPort(node, "m__matrix_mode", maxon::Data(Int64(1))); });
  // (100, 200, 300) centimetres are (1, 2, 3) metres, and the change of handedness turns z into
  // -3.
  const Vector offset = Value<Vector>(node, "m__matrix_off");
  EXPECT_NEAR(offset.x, 1.0, 1e-6);
  EXPECT_NEAR(offset.y, 2.0, 1e-6);
  EXPECT_NEAR(offset.z, -3.0, 1e-6);
  // The z axis keeps its sign: the flip applies both to the axis and to its z component, and the
  // two cancel out. Only the offset shows it.
  EXPECT_EQ(Value<Vector>(node, "m__matrix_v3"), Vector(0, 0, 1));

  // The way back undoes both steps: 3 metres become 300 centimetres, and z goes from -4 to +400.
  EditAndReact([&] { SetPort(node, "m__matrix_off", maxon::Data(Vector(3, 0, -4))); });
  const Matrix back = Value<Matrix>(node, "m");
  EXPECT_NEAR(back.off.x, 300.0, 1e-3);
  EXPECT_NEAR(back.off.y, 0.0, 1e-3);
  EXPECT_NEAR(back.off.z, 400.0, 1e-3);
  // Writing the offset back must leave the axes of the matrix as they were.
  EXPECT_EQ(back.v1, Vector(1, 0, 0));
}

// The asset is a host link port: the link a user drops on it is stored on the node.
TEST_F(NodeReactionsTest, ASubstanceNodeListsItsAssetsOutputsAndKeepsAChannelItHas) {
  BaseList2D* asset = AllocSubstanceAsset();
  ASSERT_TRUE(InsertLastSubstance(doc, asset));
  // The ids 5 and 9 differ from the positions 0 and 1, so a mix-up of id and position would show
  // in the channel.
  host_testing::SetSubstanceGraphs(asset, {{"Graph", {{5, "basecolor"}, {9, "normal"}}}});
  maxon::GraphNode node;
  EditAndReact([&] { node = Add("c4d_substance_shader"); });
  EditAndReact([&] { OstrelGraphShaderNode(node).SetLink(OstrelShaderParam("asset"), asset); });
  EXPECT_EQ(OstrelGraphShaderNode(node).GetLink(OstrelShaderParam("asset")), asset);
  // Labels and ids alternate, separated by semicolons: the output's name with its graph in
  // brackets, then the id that "channel" takes.
  EXPECT_EQ(Value<maxon::String>(node, "available_channels").GetUtf8(), "basecolor (Graph);5;normal (Graph);9");
  EXPECT_EQ(Value<Int64>(node, "channel"), 5) << "a channel the asset lacks becomes its first output";

  EditAndReact([&] { SetPort(node, "channel", maxon::Data(Int64(9))); });
  // Setting the same link again triggers the reaction once more. As 9 is still among the outputs,
  // the channel must not fall back to 5.
  EditAndReact([&] { OstrelGraphShaderNode(node).SetLink(OstrelShaderParam("asset"), asset); });
  EXPECT_EQ(Value<Int64>(node, "channel"), 9) << "a channel the asset has stays";

  // Without an asset there is no output to fall back to, so the list empties and the channel goes
  // from 9 to 0.
  EditAndReact([&] { OstrelGraphShaderNode(node).SetLink(OstrelShaderParam("asset"), nullptr); });
  EXPECT_EQ(Value<maxon::String>(node, "available_channels").GetUtf8(), "");
  EXPECT_EQ(Value<Int64>(node, "channel"), 0);
  // The outputs are kept in the Substance double, which the fixture's TearDown does not reset.
  host_testing::ClearSubstanceOutputs();
}

}  // namespace

}  // namespace node_reactions_test
