// The shader node commands on a node material, through the same code as graph-view nodes:
// a colour correction put after an image and taken away again, and a layer moved to another
// position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_testing.h"
#include "plugin/shader/NodeMaterialFixture.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shadernodes/ColorCorrectCommands.h"
#include "plugin/shadernodes/LayerCommands.h"
#include "support/RegistryFixture.h"

namespace node_material_commands_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;

namespace {

// The number of layers that the test fills and reads back; it also sizes the table of expected
// positions.
constexpr Int32 kLayerCount = 8;
// The first "move layer" button of the layer shader; layer N's is kMoveFirst + N - 1.
constexpr Int32 kMoveFirst = 44508;

class NodeMaterialCommands : public NodeMaterialTest<RegistryTest> {
protected:
  void SetUp() override {
    NodeMaterialTest<RegistryTest>::SetUp();
  }

  // Names what feeds a port as node path, dot, output, such as "image.output", and gives an empty
  // text when nothing is connected. The cast relies on the lookup starting from a graph node
  // wrapper, so that the node it finds is one as well.
  std::string SourceOf(const maxon::GraphNode& node, const char* port) {
    OstrelGraphShaderNode wrapper(node);
    const OstrelShaderPort source = OstrelShaderNetwork::GetInputConnection(&wrapper, OstrelShaderParam(port), false);
    if (!source.node) return "";
    return Text(static_cast<OstrelGraphShaderNode*>(source.node)->GetGraphNode().GetPath()) + "." +
           source.param.name.ToString().GetUtf8();
  }
  std::string RootSource() {
    OstrelGraphShaderNetwork network;
    // A result that converts to true means the read failed. The text returned then is no node
    // path, so the failure shows up in the comparison of the calling test.
    if (network.Read(material, -1, true, true, false)) return "(unreadable)";
    return Text(network.GetShaderRootNode());
  }
};

TEST_F(NodeMaterialCommands, AColourCorrectAfterAnImageFeedingTwoShadersAndTheRootGivesEveryLinkBack) {
  // Edits to the graph sit between Begin and Commit. The colour-correct commands below are called
  // after the commit, while the layer test runs its command inside a pair of its own.
  Begin();
  const maxon::GraphNode image = Add("image", "image");
  const maxon::GraphNode surface = Add("standard_surface", "surface");
  const maxon::GraphNode mix = Add("mix_rgba", "mix");
  Wire(image, "output", surface, "base_color");
  Wire(image, "output", mix, "input1");
  // With this the image's one output feeds three places: two shader inputs and the material's
  // root, which is linked in another way than a shader port.
  OstrelShaderNetwork::ConnectGraphRoot(image, "output", OSTREL_ROOT_PORT_SHADER);
  Commit();
  OstrelGraphShaderNode wrapper(image);

  AddColorCorrect(wrapper);
  const OstrelShaderPort added = FindColorCorrectAfter(wrapper);
  ASSERT_NE(added.node, nullptr);
  // The path is kept as text, so the comparisons below need nothing from the node itself.
  const std::string correct = Text(static_cast<OstrelGraphShaderNode*>(added.node)->GetGraphNode().GetPath());
  EXPECT_EQ(SourceOf(surface, "base_color"), correct + ".output");
  EXPECT_EQ(SourceOf(mix, "input1"), correct + ".output");
  EXPECT_EQ(RootSource(), correct);
  // Closes the chain: the image feeds the new node, and the new node feeds all three former
  // targets. Had this input been moved along with the others, the node would feed itself.
  EXPECT_EQ(SourceOf(static_cast<OstrelGraphShaderNode*>(added.node)->GetGraphNode(), "input"), "image.output");
  EXPECT_TRUE(wrapper.GetBool(OstrelShaderParam("color_correct_added"))) << "the image remembers it";

  RemoveColorCorrect(wrapper);
  EXPECT_EQ(SourceOf(surface, "base_color"), "image.output");
  EXPECT_EQ(SourceOf(mix, "input1"), "image.output");
  EXPECT_EQ(RootSource(), "image");
  EXPECT_EQ(FindColorCorrectAfter(wrapper).node, nullptr) << "the colour-correct node is gone";
  EXPECT_FALSE(wrapper.GetBool(OstrelShaderParam("color_correct_added")));
  // The commands return nothing that is checked here, so the console is searched for errors that
  // either of them may have reported.
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

TEST_F(NodeMaterialCommands, ALayerMovedFromTwoToFiveKeepsItsSixParametersAndItsLink) {
  Begin();
  const maxon::GraphNode layers = Add("layer_rgba", "layers");
  const maxon::GraphNode source = Add("mix_rgba", "source");
  OstrelGraphShaderNode wrapper(layers);
  // Each layer gets values that lead back to its number. Layer 2 is enabled, named "L2", has input
  // 0.2, mix 0.02, operation 2 and alpha operation 12, so a parameter left behind or mixed up with
  // a neighbour's shows.
  for (Int32 layer = 1; layer <= kLayerCount; ++layer) {
    const std::string n = std::to_string(layer);
    wrapper.SetBool(OstrelShaderParam(("enable" + n).c_str()), layer % 2 == 0);
    wrapper.SetString(OstrelShaderParam(("name" + n).c_str()), String(("L" + n).c_str()));
    wrapper.SetColor(OstrelShaderParam(("input" + n).c_str()), Vector(layer / 10.0));
    wrapper.SetFloat(OstrelShaderParam(("mix" + n).c_str()), layer / 100.0);
    wrapper.SetInt32(OstrelShaderParam(("operation" + n).c_str()), layer);
    wrapper.SetInt32(OstrelShaderParam(("alpha_operation" + n).c_str()), 10 + layer);
  }
  // Only layer 2 is linked, which makes it possible to tell where the link ends up.
  Wire(source, "output", layers, "input2");
  Commit();

  hosttest::ResetUserInterface();
  // The answer has to be scripted before the command opens its popup. The entry for a target is
  // 2000 plus the position, here position 5.
  hosttest::ScriptPopupAnswer(2000 + 5);
  Begin();
  // The button of layer 2 is 44508 + 2 - 1 = 44509; with the first button's id passed along, the
  // command can work out the layer from the difference.
  MoveLayer(wrapper, "layer_rgba", kMoveFirst + 2 - 1, kMoveFirst);
  Commit();

  // Each position tells the layer it holds by its name; all six parameters go with it.
  const Int32 expected[kLayerCount] = {1, 3, 4, 5, 2, 6, 7, 8};
  // Taking layer 2 out moves 3, 4 and 5 up by one place, and 2 lands at position 5; 1, 6, 7 and 8
  // stay put. Positions count from 1 and the table from 0, so position 5 reads expected[4], which
  // is 2, and its name must be "L2".
  for (Int32 position = 1; position <= kLayerCount; ++position) {
    const std::string n = std::to_string(position);
    const Int32 layer = expected[position - 1];
    SCOPED_TRACE("position " + n);
    EXPECT_EQ(wrapper.GetString(OstrelShaderParam(("name" + n).c_str())), String(("L" + std::to_string(layer)).c_str()));
    EXPECT_EQ(wrapper.GetBool(OstrelShaderParam(("enable" + n).c_str())), layer % 2 == 0);
    // One component is enough, as all three were set to the same value.
    EXPECT_NEAR(wrapper.GetColor(OstrelShaderParam(("input" + n).c_str())).x, layer / 10.0, 1e-6);
    EXPECT_NEAR(wrapper.GetFloat(OstrelShaderParam(("mix" + n).c_str())), layer / 100.0, 1e-9);
    EXPECT_EQ(wrapper.GetInt32(OstrelShaderParam(("operation" + n).c_str())), layer);
    EXPECT_EQ(wrapper.GetInt32(OstrelShaderParam(("alpha_operation" + n).c_str())), 10 + layer);
  }
  EXPECT_EQ(SourceOf(layers, "input5"), "source.output") << "the link moves with its layer";
  // Position 2 now holds the former layer 3, which had no link, so the old wire must not stay
  // behind.
  EXPECT_EQ(SourceOf(layers, "input2"), "");
}

}  // namespace

}  // namespace node_material_commands_test
