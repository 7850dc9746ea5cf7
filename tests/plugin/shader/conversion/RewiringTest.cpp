// Moving connections, carrying parameters over and replacing a node, in a graph-view
// network and in a node-material graph.
#include "ConversionFixture.h"

#include "plugin/shader/conversion/ShaderNodeRewiring.h"

namespace rewiring_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Rewiring = ConversionTest;

// Each constant pairs the hashed id, by which the graph-view tests connect inputs and read values,
// with the bare parameter name.
const OstrelShaderParam kFlatColor(ParamIdHash("flat.color"), "color");
const OstrelShaderParam kMixInput1(ParamIdHash("mix_rgba.input1"), "input1");
const OstrelShaderParam kMixInput2(ParamIdHash("mix_rgba.input2"), "input2");

// The first move starts from an unconnected input and must do nothing: it may not clear the
// connection the target already has. The second starts from a connected input, which ends up free
// while the target is fed from output 0 of the noise node.
TEST_F(Rewiring, MovingAFreeInputLeavesTheTargetAsItWas) {
  GvNode* mix = Node("mix_rgba", "mix");
  GvNode* noise = Node("noise", "noise");
  GvNode* other = Node("flat", "other");
  Connect(noise, other, kFlatColor.id);
  OstrelGvShaderNode from(mix), to(other);
  MoveInputConnection(&from, kMixInput1, &to, kFlatColor);
  EXPECT_EQ(Source(other, kFlatColor.id).first, noise);

  Connect(noise, mix, kMixInput1.id);
  MoveInputConnection(&from, kMixInput1, &to, kFlatColor);
  EXPECT_EQ(Source(mix, kMixInput1.id).first, nullptr);
  EXPECT_EQ(Source(other, kFlatColor.id), std::make_pair(noise, Int32(0)));
}

// A connected input still stores a value beneath its connection, and the transfer must carry both.
// Input1 therefore delivers (0.4, 0.5, 0.6) as well as the noise node.
TEST_F(Rewiring, TransferCopiesTheStoredValueThenMovesTheConnection) {
  GvNode* mix = Node("mix_rgba", "mix");
  GvNode* flat = Node("flat", "flat");
  GvNode* noise = Node("noise", "noise");
  Data(mix).SetVector(kMixInput2.id, Vector(0.1, 0.2, 0.3));
  Data(mix).SetVector(kMixInput1.id, Vector(0.4, 0.5, 0.6));
  Connect(noise, mix, kMixInput1.id);
  OstrelGvShaderNode from(mix), to(flat);
  TransferParameter(&from, kMixInput1, &to, kFlatColor);
  EXPECT_EQ(Data(flat).GetVector(kFlatColor.id), Vector(0.4, 0.5, 0.6));
  EXPECT_EQ(Source(flat, kFlatColor.id).first, noise);
  EXPECT_EQ(Source(mix, kMixInput1.id).first, nullptr);
  // Unconnected: the value alone.
  TransferParameter(&from, kMixInput2, &to, kFlatColor);
  // The value from the first transfer is overwritten, although input2 has no connection to move.
  EXPECT_EQ(Data(flat).GetVector(kFlatColor.id), Vector(0.1, 0.2, 0.3));
}

// The old node feeds two shaders and the root and has one input of its own, so outgoing and
// incoming connections can be told apart: the outgoing ones move, the incoming one stays.
TEST_F(Rewiring, AReplacementTakesEveryOutgoingConnectionAndTheOldNodesPlace) {
  GvNode* noise = Node("noise", "noise");
  GvNode* source = Node("flat", "source");
  GvNode* a = Node("mix_rgba", "a");
  GvNode* b = Node("flat", "b");
  Connect(source, noise, ParamIdHash("noise.color1"));
  Connect(noise, a, kMixInput2.id);
  Connect(noise, b, kFlatColor.id);
  OstrelShaderNetwork::ConnectToGvRoot(noise, 0, OSTREL_ROOT_PORT_SHADER);
  SetGraphNodeBounds(noise, 30, 40, 150, 90);

  OstrelGvShaderNode old(noise);
  // The caller owns the returned wrapper. The old node remains in the network, which lets a caller
  // still carry its parameters over; removing it is a separate step.
  const std::unique_ptr<OstrelShaderNode> made(ReplaceShaderNode(&old, ParamIdHash("layer_rgba")));
  ASSERT_NE(made, nullptr);
  GvNode* replacement = static_cast<OstrelGvShaderNode*>(made.get())->GetGvNode();
  EXPECT_EQ(Name(replacement), "noise_converted");
  EXPECT_EQ(made->GetTypeId(), ParamIdHash("layer_rgba"));
  EXPECT_EQ(Source(a, kMixInput2.id).first, replacement);
  EXPECT_EQ(Source(b, kFlatColor.id).first, replacement);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), replacement);
  EXPECT_EQ(Source(noise, ParamIdHash("noise.color1")).first, source);  // the old node keeps its inputs
  Int32 x = 0, y = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(replacement, x, y, right, bottom);
  // The four edges of the bounds given to the old node must come back unchanged, so the
  // replacement has both its position and its size.
  EXPECT_EQ(std::vector<Int32>({x, y, right, bottom}), std::vector<Int32>({30, 40, 150, 90}));
  GeData colour;
  replacement->GetParameter(DescID(200000004), colour, DESCFLAGS_GET_NONE);
  // The expected colour is looked up in the shader registry under the new type, so the replacement
  // must be coloured as a layer_rgba node, not as the noise node it replaces.
  EXPECT_EQ(colour.GetVector(), static_cast<const C4DOxShaderInfo*>(C4DOxShaders::GetInstance(true)->Find(
                                    ParamIdHash("layer_rgba")))->GetNodeColor());
}

TEST_F(Rewiring, AGraphNodeIsReplacedWithItsRootAndInputConnections) {
  BaseMaterial* nodes = NodeMaterial("Graph");
  const std::unique_ptr<OstrelShaderNode> noise = GraphNode(nodes, "noise", "noise");
  const std::unique_ptr<OstrelShaderNode> flat = GraphNode(nodes, "flat", "flat");
  // Declared outside the blocks because the replacement is compared after the second transaction
  // has ended.
  std::unique_ptr<OstrelShaderNode> made;
  {
    OstrelGraphTransaction edit(noise.get());
    OstrelShaderNetwork::Connect(noise.get(), OstrelShaderParam("output"), flat.get(), OstrelShaderParam("color"));
    OstrelShaderNetwork::ConnectToRoot(noise.get(), OstrelShaderParam("output"), OSTREL_ROOT_PORT_SHADER);
  }
  {
    // Replacing and removing share one transaction, in this order: the outgoing connections have
    // to be on the new node before the old one goes.
    OstrelGraphTransaction edit(noise.get());
    made.reset(ReplaceShaderNode(noise.get(), ParamIdHash("layer_rgba")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName().GetUtf8(), "noise_converted");
    OstrelShaderNetwork::RemoveShaderNode(noise.get());
  }
  const OstrelShaderPort fed = OstrelShaderNetwork::GetInputConnection(flat.get(), OstrelShaderParam("color"), false);
  ASSERT_NE(fed.node, nullptr);
  // Lookups return wrappers of their own, so the nodes are compared with IsEqual; comparing
  // pointers would fail even for the same graph node.
  EXPECT_TRUE(fed.node->IsEqual(*made));
  const std::unique_ptr<OstrelShaderNode> root(OstrelShaderNetwork::GetRootNode(nodes, OSTREL_ROOT_PORT_SHADER));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsEqual(*made));
}

}  // namespace

}  // namespace rewiring_test
