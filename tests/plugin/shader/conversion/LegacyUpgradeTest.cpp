// Retired shader types upgraded in a legacy network: each upgrade as the old node's values
// before and the new node's values after, the nodes an upgrade adds, and the pass over a
// whole network.
#include "ConversionFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "c4d_graphview_gui.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/commands/Ostrel5ShaderConverterCommand.h"
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"

namespace legacy_upgrade_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using LegacyUpgrade = ConversionTest;
using Values = std::vector<std::pair<Int32, GeData>>;

// Joins node type and parameter with a dot and hashes the result, so New("standard_surface",
// "base") is the id of "standard_surface.base". A misspelt name still gives a valid-looking id,
// and the row then fails on its value, not on the name.
Int32 New(const char* entry, const char* name) { return ParamIdHash(std::string(entry) + "." + name); }

// One row of the table: a retired node is filled from `before`, handed to `upgrade`, and its
// successor is compared with `after`. The ids in `before` belong to the old node's layout and
// those in `after` to the new one's, so the two lists need not line up.
struct Case {
  // Goes into the failure trace, as one test body runs the whole table.
  const char* what;
  const char* oldType;
  // Returns nothing, so the test has to find the new node by its name.
  void (*upgrade)(GvNode*);
  // Parameters not listed here are not written by the test, so a row also relies on how the
  // upgrade treats unset values.
  Values before;
  const char* newType;
  // Lists just the parameters the row is about; other values the upgrade writes are not checked.
  Values after;
};

// Picks the comparison from the type of the expected value; the actual value's own type is not
// compared. Booleans and integers share the default branch, so a boolean true matches an integer
// 1. A table value of a further type would land there too and be compared as an integer, so give
// such a type its own case first.
void ExpectValue(const GeData& expected, const GeData& actual, Int32 id) {
  switch (expected.GetType()) {
    // The tolerance is absolute and leaves room for rounded table entries such as the hair
    // roughness 0.9928. A NaN result fails here and in the vector case, because comparisons with
    // NaN are false.
    case DA_REAL: EXPECT_NEAR(actual.GetFloat(), expected.GetFloat(), 1e-4) << id; break;
    case DA_VECTOR: EXPECT_LT((actual.GetVector() - expected.GetVector()).GetLength(), 1e-6) << id; break;
    case DA_STRING: EXPECT_EQ(actual.GetString().GetUtf8(), expected.GetString().GetUtf8()) << id; break;
    default: EXPECT_EQ(actual.GetInt32(), expected.GetInt32()) << id;
  }
}

// Runs the rows one after another in the same network. Several rows exist for their edge:
// composite operation 0 must switch layer 2 off, operation 29 falls back to operation 0, and the
// xparticles row keeps its type and ids, so there the new name is what shows that a node was made.
TEST_F(LegacyUpgrade, EachUpgradeWritesTheConvertedValues) {
  // Target type shared by the standard and skin rows. The anisotropy rows treat 0.5 as the neutral
  // middle: 0.25 gives 0.5, 0.5 gives 0 and 1.0 gives 1.0, which is twice the distance from the
  // middle. The side matters for rotation: an old rotation of 0.5 stays 0.5 when anisotropy is
  // 0.25 and becomes 0.25 when it is 0.75.
  const char* ss = "standard_surface";
  // About 0.3679, the transparency expected of the first volume row. The row without extinction or
  // density expects 1 instead, which is exp(0), and a black scatter colour where a division by
  // zero extinction would give NaN.
  const Float e1 = std::exp(-1.0);
  // Reflectance R becomes an IOR as (1 + sqrt(R)) / (1 - sqrt(R)). For R = 0.25 that is 1.5 / 0.5
  // = 3. R = 1 would divide by zero, so the row expects the result for 0.9999, about 39998, and R
  // = -0.5 counts as 0 and gives 1. Layer blends are many-to-one: old 0 and 25 both become 0, old
  // 5 and 16 both become 30, so the old mode cannot be recovered from the new node.
  const std::vector<Case> cases = {
      {"standard: plain transfers and fixed values", "standard", UpgradeStandardSurfaceShader,
       {{1284763283, GeData(0.7)}, {338192719, GeData(Vector(1, 0, 0))}, {1913980051, GeData(Vector(0, 0, 1))},
        {1371841262, GeData(0.5)}, {1998328352, GeData(0.2)}, {1253267279, GeData(true)}, {965757930, GeData(true)},
        {84303649, GeData(Vector(0.1, 0, 0))}},
       ss,
       {{New(ss, "base"), GeData(0.7)}, {New(ss, "base_color"), GeData(Vector(1, 0, 0))},
        {New(ss, "normal"), GeData(Vector(0, 0, 1))}, {New(ss, "transmission_extra_roughness"), GeData(0.3)},
        {New(ss, "caustics"), GeData(true)}, {New(ss, "exit_to_background"), GeData(true)},
        {New(ss, "transmission_depth"), GeData(100.0)}, {New(ss, "coat_roughness"), GeData(0.0)}}},
      {"standard: clear transmittance", "standard", UpgradeStandardSurfaceShader, {{84303649, GeData(Vector())}}, ss,
       {{New(ss, "transmission_depth"), GeData(0.0)}, {New(ss, "caustics"), GeData(false)}}},
      {"standard: specular reflectance as IOR, no coat", "standard", UpgradeStandardSurfaceShader,
       {{242503183, GeData(true)}, {222408120, GeData(false)}, {552484016, GeData(0.25)}, {1246275411, GeData(false)},
        {552484049, GeData(0.5)}},
       ss, {{New(ss, "specular_IOR"), GeData(3.0)}, {New(ss, "coat_IOR"), GeData(1.5)}}},
      {"standard: full coat reflectance", "standard", UpgradeStandardSurfaceShader,
       {{242503183, GeData(false)}, {1246275411, GeData(true)}, {222408120, GeData(false)}, {552484049, GeData(1.0)},
        {552487410, GeData(1.33)}},
       ss, {{New(ss, "specular_IOR"), GeData(1.33)}, {New(ss, "coat_IOR"), GeData((1 + std::sqrt(0.9999)) / (1 - std::sqrt(0.9999)))}}},
      {"standard: negative reflectance", "standard", UpgradeStandardSurfaceShader,
       {{242503183, GeData(true)}, {1246275411, GeData(true)}, {552484049, GeData(-0.5)}}, ss,
       {{New(ss, "coat_IOR"), GeData(1.0)}}},
      {"standard: IOR for both", "standard", UpgradeStandardSurfaceShader,
       {{242503183, GeData(true)}, {222408120, GeData(true)}, {1246275411, GeData(true)}, {552487410, GeData(1.7)}}, ss,
       {{New(ss, "specular_IOR"), GeData(1.7)}, {New(ss, "coat_IOR"), GeData(1.7)}}},
      {"standard: anisotropy 0.5, rotation with anisotropy below 0.5", "standard", UpgradeStandardSurfaceShader,
       {{987422682, GeData(0.25)}, {115419918, GeData(0.5)}}, ss,
       {{New(ss, "specular_anisotropy"), GeData(0.5)}, {New(ss, "specular_rotation"), GeData(0.5)}}},
      {"standard: rotation with anisotropy above 0.5", "standard", UpgradeStandardSurfaceShader,
       {{987422682, GeData(0.75)}, {115419918, GeData(0.5)}}, ss, {{New(ss, "specular_rotation"), GeData(0.25)}}},
      {"standard: anisotropy at the ends", "standard", UpgradeStandardSurfaceShader, {{987422682, GeData(1.0)}}, ss,
       {{New(ss, "specular_anisotropy"), GeData(1.0)}}},
      {"standard: no anisotropy", "standard", UpgradeStandardSurfaceShader, {{987422682, GeData(0.5)}}, ss,
       {{New(ss, "specular_anisotropy"), GeData(0.0)}}},
      {"skin", "skin", UpgradeSkinShader,
       {{928199976, GeData(0.6)}, {127767202, GeData(0.3)}, {1834382288, GeData(1.4)}}, ss,
       {{New(ss, "subsurface"), GeData(0.6)}, {New(ss, "subsurface_radius"), GeData(Vector(0.3, 0.3, 0.3))},
        {New(ss, "specular_IOR"), GeData(1.4)}}},
      {"hair: gloss, shift, weighted colours, equal root and tip", "hair", UpgradeStandardHairShader,
       {{1502665033, GeData(1.0)}, {1516745375, GeData(9.0)}, {1772912578, GeData(0.5)},
        {1498025760, GeData(Vector(1, 0.5, 0))}, {684369786, GeData(Vector(0.2, 0.1, 0))},
        {1390162819, GeData(Vector(0.2, 0.1, 0))}},
       "standard_hair",
       {{New("standard_hair", "roughness"), GeData(0.9928)}, {New("standard_hair", "shift"), GeData(0.45)},
        {New("standard_hair", "specular_tint"), GeData(Vector(0.5, 0.25, 0))},
        {New("standard_hair", "base_color"), GeData(Vector(0.2, 0.1, 0))}, {New("standard_hair", "melanin"), GeData(0.0)}}},
      {"hair: no gloss", "hair", UpgradeStandardHairShader, {{1502665033, GeData(0.0)}}, "standard_hair",
       {{New("standard_hair", "roughness"), GeData(1.0)}}},
      {"volume in a linear document", "volume_collector", UpgradeStandardVolumeShader,
       {{1630137439, GeData(Int32(0))}, {1162737011, GeData(Int32(0))}, {1679176981, GeData(Int32(0))},
        {162050051, GeData(Vector(1, 1, 1))}, {769037835, GeData(1.0)}, {626462107, GeData(Vector(0.5, 0.5, 0.5))},
        {2028189307, GeData(Vector())}, {1648508503, GeData(0.3)}, {1853670412, GeData(Vector(1, 2, 3))},
        {1168007769, GeData(Int32(2))}},
       "standard_volume",
       {{New("standard_volume", "density"), GeData(0.5)}, {New("standard_volume", "scatter_color"), GeData(Vector(1, 1, 1))},
        {New("standard_volume", "transparent"), GeData(Vector(e1, e1, e1))},
        {New("standard_volume", "scatter_anisotropy"), GeData(0.3)},
        {New("standard_volume", "displacement"), GeData(Vector(1, 2, 3))},
        {New("standard_volume", "interpolation"), GeData(Int32(2))}, {New("standard_volume", "emission_mode"), GeData(Int32(0))}}},
      {"volume without extinction or density stays finite", "volume_collector", UpgradeStandardVolumeShader,
       {{1679176981, GeData(Int32(1))}, {91816669, GeData(String("smoke"))}, {1213783848, GeData(Int32(1))},
        {1913712464, GeData(String("heat"))}},
       "standard_volume",
       {{New("standard_volume", "density"), GeData(0.0)}, {New("standard_volume", "scatter_color"), GeData(Vector())},
        {New("standard_volume", "transparent"), GeData(Vector(1, 1, 1))},
        {New("standard_volume", "density_channel"), GeData(String("smoke"))},
        {New("standard_volume", "emission_channel"), GeData(String("heat"))},
        {New("standard_volume", "emission_mode"), GeData(Int32(1))}}},
      {"layer_color blends", "layer_color", UpgradeLayerColorShader,
       {{ParamIdHash("layer_color.layer1blend"), GeData(Int32(0))}, {ParamIdHash("layer_color.layer2blend"), GeData(Int32(25))},
        {ParamIdHash("layer_color.layer3blend"), GeData(Int32(1))}, {ParamIdHash("layer_color.layer4blend"), GeData(Int32(5))},
        {ParamIdHash("layer_color.layer5blend"), GeData(Int32(16))}, {ParamIdHash("layer_color.layer6blend"), GeData(Int32(24))},
        {ParamIdHash("layer_color.layer7on"), GeData(true)}, {ParamIdHash("layer_color.layer7a"), GeData(0.4)}},
       "layer_rgba",
       {{New("layer_rgba", "operation1"), GeData(Int32(0))}, {New("layer_rgba", "operation2"), GeData(Int32(0))},
        {New("layer_rgba", "operation3"), GeData(Int32(20))}, {New("layer_rgba", "operation4"), GeData(Int32(30))},
        {New("layer_rgba", "operation5"), GeData(Int32(30))}, {New("layer_rgba", "operation6"), GeData(Int32(28))},
        {New("layer_rgba", "enable7"), GeData(true)}, {New("layer_rgba", "mix7"), GeData(0.4)}}},
      {"composite without operation", "composite", UpgradeCompositeShader,
       {{2109221783, GeData(Int32(0))}, {1430497572, GeData(Int32(1))}}, "layer_rgba",
       {{New("layer_rgba", "operation2"), GeData(Int32(0))}, {New("layer_rgba", "enable2"), GeData(false)},
        {New("layer_rgba", "enable1"), GeData(true)}, {New("layer_rgba", "mix2"), GeData(1.0)},
        {New("layer_rgba", "alpha_operation2"), GeData(Int32(2))}}},
      {"composite operation 2", "composite", UpgradeCompositeShader, {{2109221783, GeData(Int32(2))}}, "layer_rgba",
       {{New("layer_rgba", "operation2"), GeData(Int32(1))}, {New("layer_rgba", "enable2"), GeData(true)}}},
      {"composite operation 28", "composite", UpgradeCompositeShader,
       {{2109221783, GeData(Int32(28))}, {1430497572, GeData(Int32(2))}}, "layer_rgba",
       {{New("layer_rgba", "operation2"), GeData(Int32(38))}, {New("layer_rgba", "alpha_operation2"), GeData(Int32(3))}}},
      {"composite operation 29", "composite", UpgradeCompositeShader, {{2109221783, GeData(Int32(29))}}, "layer_rgba",
       {{New("layer_rgba", "operation2"), GeData(Int32(0))}}},
      {"xparticles", "xparticles", UpgradeXParticlesShader, {{1157154571, GeData(Int32(3))}}, "xparticles",
       {{1157154571, GeData(Int32(3))}}},
      {"normal displacement", "normal_displacement", UpgradeNormalDisplacementShader,
       {{ParamIdHash("normal_displacement.displacement"), GeData(0.4)}, {748850620, GeData(2.0)}, {1762879056, GeData(0.5)}},
       "displacement",
       {{1127687121, GeData(Int32(0))}, {737403364, GeData(0.4)}, {748850620, GeData(2.0)}, {1762879056, GeData(0.5)}}},
      {"vector displacement, no amount", "vector_displacement", UpgradeVectorDisplacementShader,
       {{ParamIdHash("vector_displacement.vector_encoding"), GeData(Int32(1))},
        {ParamIdHash("vector_displacement.vector_space"), GeData(Int32(2))},
        {ParamIdHash("vector_displacement.vector_order"), GeData(Int32(4))}, {1503438318, GeData(true)}},
       "displacement",
       {{1127687121, GeData(Int32(1))}, {529719848, GeData(true)}, {394274602, GeData(Int32(2))},
        {389606138, GeData(Int32(4))}, {1503438318, GeData(true)}}},
      {"vector displacement, encoding 2", "vector_displacement", UpgradeVectorDisplacementShader,
       {{ParamIdHash("vector_displacement.vector_encoding"), GeData(Int32(2))}}, "displacement", {{529719848, GeData(false)}}},
  };
  // The fixture's network is shared by the rows and the node names repeat, so a row has to leave
  // the network empty for the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GvNode* old = Node(c.oldType, "old");
    // Written straight into the node's container, with no connections; what happens to wires is
    // tested separately below.
    for (const auto& [id, value] : c.before) Data(old).SetData(id, value);
    // The upgrade removes the node it is given, so `old` must not be used after this call.
    c.upgrade(old);
    // The successor is named after the old node with "_converted" added.
    GvNode* made = Named("old_converted");
    // A failed ASSERT returns from the test body, so the rows after this one are not run either.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Named("old"), nullptr);
    EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(made), ParamIdHash(c.newType));
    for (const auto& [id, value] : c.after) ExpectValue(value, Data(made).GetData(id), id);
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::CollectGvNodes(master, nodes);
    // The converted node must stand alone. This guards the upgrades that can add nodes: equal hair
    // colours must not produce a ramp, and a vector displacement without an amount must not
    // produce the multiply and add chain.
    EXPECT_EQ(nodes.size(), 1u) << "no helper nodes";
    // Without this the next row would count two nodes, and looking up "old_converted" could return
    // this row's node.
    OstrelShaderNetwork::RemoveGvNode(made);
  }
}

// Inputs move by the same id table as values: 338192719 leads to base_color whether it holds a
// colour or a wire. An input with no row in that table loses its wire together with the old node,
// while the node that fed it stays in the network.
TEST_F(LegacyUpgrade, ConnectionsFollowTheRowsAndTheOutputsMoveToTheNewNode) {
  GvNode* old = Node("standard", "old");
  GvNode* colour = Node("flat", "colour");
  GvNode* film = Node("flat", "unmapped");
  Connect(colour, old, 338192719);        // Kd_color, mapped
  Connect(film, old, 1234567);            // not mapped: goes with the old node
  // Makes the old node the network's surface, so the check on the root below shows that outgoing
  // wires are moved as well.
  OstrelShaderNetwork::ConnectToGvRoot(old, 0, OSTREL_ROOT_PORT_SHADER);
  UpgradeStandardSurfaceShader(old);
  GvNode* made = Named("old_converted");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Source(made, New("standard_surface", "base_color")).first, colour);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), made);
  // The source node itself survives; what is gone is the wire, since the port it led to was
  // removed with the old node.
  EXPECT_EQ(film->GetOutPort(0)->GetNrOfConnections(), 0);
}

// The new hair node has one base colour where the old one had a root and a tip colour. When these
// differ, a ramp from root to tip is created and wired into base_color, and a wire on the root
// colour moves on to the ramp's first knot.
TEST_F(LegacyUpgrade, DifferentHairColoursBecomeARamp) {
  GvNode* old = Node("hair", "old");
  GvNode* rootSource = Node("flat", "root");
  Data(old).SetVector(684369786, Vector(1, 0, 0));
  Data(old).SetVector(1390162819, Vector(0, 0, 1));
  // The root colour has both a value and a wire, so both paths are tested: the value must reach
  // knot 0 and the wire must reach that knot's input.
  Connect(rootSource, old, 684369786);
  UpgradeStandardHairShader(old);
  GvNode* made = Named("old_converted");
  GvNode* ramp = Named("hair_color");
  ASSERT_NE(made, nullptr);
  ASSERT_NE(ramp, nullptr);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(ramp), ParamIdHash("ramp_rgb"));
  EXPECT_EQ(Source(made, New("standard_hair", "base_color")).first, ramp);
  // The tip colour is stored as the plain value beneath the ramp's connection.
  EXPECT_EQ(Data(made).GetVector(New("standard_hair", "base_color")), Vector(0, 0, 1));
  EXPECT_EQ(Data(ramp).GetInt32(180746669), 2);
  EXPECT_EQ(ramp->GetOperatorID(), 1034229);
  // Knot inputs are numbered by field and knot: 10200 is the colour of knot 0, just as 10201 is
  // the colour of knot 1. Knot 0 is the root end.
  EXPECT_EQ(Source(ramp, 10200).first, rootSource);
  // The container keeps ownership of the gradient, so the pointer is good only while the ramp
  // node's data is left unchanged.
  const auto* gradient = static_cast<const Gradient*>(Data(ramp).GetCustomDataType(1100, CUSTOMDATATYPE_GRADIENT));
  ASSERT_NE(gradient, nullptr);
  // Has to be an ASSERT, because the two knots are read by index next.
  ASSERT_EQ(gradient->GetKnotCount(), 2);
  // The third member is the knot's position: the root colour sits at 0.0 and the tip colour at
  // 1.0.
  EXPECT_EQ(gradient->GetKnot(0), (GradientKnot{Vector(1, 0, 0), 1.0, 0.0, 0.5, 0, 2}));
  EXPECT_EQ(gradient->GetKnot(1), (GradientKnot{Vector(0, 0, 1), 1.0, 1.0, 0.5, 0, 2}));
  Int32 x = 0, y = 0, rx = 0, ry = 0;
  GetGraphNodePosition(made, x, y);
  GetGraphNodePosition(ramp, rx, ry);
  // The ramp is placed relative to the converted node, 150 to its left and offset by 40 in y. A
  // node at (400, 300) would get its ramp at (250, 340).
  EXPECT_EQ(std::make_pair(rx, ry), std::make_pair(x - 150, y + 40));
}

// Three layers cover the three outcomes. Layer 2 is on with mix 0.5 and has no input, so it gets a
// black node; layer 3 is the same but wired, so it keeps its source; layer 4 is on with no mix
// set, so it adds nothing.
TEST_F(LegacyUpgrade, AnEnabledUnfedLayerGetsABlackInput) {
  GvNode* old = Node("layer", "layer");
  GvNode* fed = Node("flat", "fed");
  Data(old).SetBool(ParamIdHash("layer.layer2on"), true);
  Data(old).SetFloat(ParamIdHash("layer.layer2a"), 0.5);
  Data(old).SetBool(ParamIdHash("layer.layer3on"), true);
  Data(old).SetFloat(ParamIdHash("layer.layer3a"), 0.5);
  Connect(fed, old, ParamIdHash("layer.layer3"));
  Data(old).SetBool(ParamIdHash("layer.layer4on"), true);  // mix 0: nothing to show
  // The bounds are left, top, right and bottom, which makes the old node 90 wide and 40 high. They
  // are set before the upgrade because the black node's place is worked out from them.
  SetGraphNodeBounds(old, 400, 300, 490, 340);
  UpgradeLayerShader(old);
  GvNode* made = Named("layer_converted");
  ASSERT_NE(made, nullptr);
  // Helper nodes take the old node's name plus the input they feed, so "layer" gives
  // "layer_input2", not "layer_converted_input2".
  GvNode* black = Named("layer_input2");
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(Named("layer_input3"), nullptr);
  EXPECT_EQ(Named("layer_input4"), nullptr);
  EXPECT_EQ(Source(made, New("layer_shader", "input2")).first, black);
  EXPECT_EQ(Source(made, New("layer_shader", "input3")).first, fed);
  EXPECT_EQ(Data(black).GetVector(817623399), Vector(0, 0, 0));
  Int32 x = 0, y = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(black, x, y, right, bottom);
  // Right and bottom are turned into a size before comparing. From the old corner (400, 300) the
  // black node lands 150 to the left and 20 further in y, at (250, 320), with a size of 140 by 40.
  EXPECT_EQ(std::vector<Int32>({x, y, right - x, bottom - y}), std::vector<Int32>({250, 320, 140, 40}));
}

// The successor has no amount of its own, so the amount is rebuilt from nodes: the normal times
// amount times scale, plus the displacement node's output, turned back into a vector. Here 0.2 and
// 3.0 add 0.6 times the normal. The amount is what triggers the chain; the table row without one
// expects no extra nodes.
TEST_F(LegacyUpgrade, AVectorDisplacementAmountBecomesAChain) {
  GvNode* old = Node("vector_displacement", "vd");
  Data(old).SetFloat(ParamIdHash("vector_displacement.displacement"), 0.2);
  Data(old).SetFloat(393807718, 3.0);
  // Connected before the upgrade so that the last check can tell which end of the chain takes over
  // the root.
  OstrelShaderNetwork::ConnectToGvRoot(old, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  UpgradeVectorDisplacementShader(old);
  GvNode* made = Named("vd_converted");
  GvNode* mult = Named("vd_mult");
  GvNode* scale = Named("vd_scale");
  GvNode* sum = Named("vd_add");
  GvNode* toVector = Named("vd_to_vec");
  GvNode* normal = Named("vd_N");
  // These pointers are dereferenced below, so the test stops here if one is missing.
  ASSERT_TRUE(made && mult && scale && sum && toVector && normal);
  // Plain numbers need no conversion node; the float converters appear when the amount or the
  // scale is wired.
  EXPECT_EQ(Named("vd_disp_to_flt"), nullptr);
  EXPECT_EQ(Named("vd_scale_to_flt"), nullptr);
  // Returns a copy of the second factor and works for `mult` and `scale`, which are both multiply
  // nodes. It dereferences without a check, so call it only on a node known to hold that value.
  const auto vcolor = [](GvNode* node) {
    return *static_cast<const OstrelVColorData*>(Data(node).GetCustomDataType(ParamIdHash("multiply.input2"), kVertexColorDataTypeId));
  };
  EXPECT_EQ(vcolor(mult).mode, 2);
  // The single amount is repeated in the three channels, so the normal is scaled evenly and keeps
  // its direction.
  EXPECT_EQ(vcolor(mult).color, Vector(0.2, 0.2, 0.2));
  EXPECT_EQ(vcolor(scale).color, Vector(3, 3, 3));
  EXPECT_EQ(Data(normal).GetInt32(ParamIdHash("state_vector.variable")), 6);
  // From here the wires are followed from the normal to the root. A swapped link could leave the
  // same set of nodes but compute something else.
  EXPECT_EQ(Source(mult, ParamIdHash("multiply.input1")).first, normal);
  EXPECT_EQ(Source(scale, ParamIdHash("multiply.input1")).first, mult);
  EXPECT_EQ(Source(sum, ParamIdHash("add.input1")).first, scale);
  EXPECT_EQ(Source(sum, ParamIdHash("add.input2")).first, made);
  EXPECT_EQ(Source(toVector, ParamIdHash("rgb_to_vector.input")).first, sum);
  // The root must take the end of the chain. If it were left on `made`, the amount would have no
  // effect on the render.
  EXPECT_EQ(OstrelShaderNetwork::GetGvDisplacementRootNode(master), toVector);
}

// With wires in place of numbers, a converter to float is put between each source and its multiply
// node, so a colour source ends up as one factor for the three channels.
TEST_F(LegacyUpgrade, ConnectedAmountAndScaleGoThroughFloatConversions) {
  GvNode* old = Node("vector_displacement", "vd");
  GvNode* amount = Node("flat", "amount");
  GvNode* scaleSource = Node("flat", "scale");
  // Set together with the wire on purpose: the number has to be kept as the multiply node's stored
  // value even though the wire takes precedence.
  Data(old).SetFloat(ParamIdHash("vector_displacement.displacement"), 0.7);
  Connect(amount, old, ParamIdHash("vector_displacement.displacement"));
  Connect(scaleSource, old, 393807718);
  UpgradeVectorDisplacementShader(old);
  GvNode* made = Named("vd_converted");
  GvNode* mult = Named("vd_mult");
  GvNode* scale = Named("vd_scale");
  GvNode* amountFloat = Named("vd_disp_to_flt");
  GvNode* scaleFloat = Named("vd_scale_to_flt");
  // Streams the pointers so that a failure shows which node is missing.
  ASSERT_TRUE(made && mult && scale && amountFloat && scaleFloat) << made << mult << scale << amountFloat << scaleFloat;
  EXPECT_EQ(Source(amountFloat, ParamIdHash("rgb_to_float.input")).first, amount);
  EXPECT_EQ(Data(amountFloat).GetInt32(ParamIdHash("rgb_to_float.mode")), 2);
  EXPECT_EQ(Source(mult, ParamIdHash("multiply.input2")).first, amountFloat);
  EXPECT_EQ(static_cast<const OstrelVColorData*>(Data(mult).GetCustomDataType(ParamIdHash("multiply.input2"), kVertexColorDataTypeId))->color,
            Vector(0.7, 0.7, 0.7));
  EXPECT_EQ(Source(scaleFloat, ParamIdHash("rgb_to_float.input")).first, scaleSource);
  EXPECT_EQ(Source(scale, ParamIdHash("multiply.input2")).first, scaleFloat);
  EXPECT_EQ(Source(made, 393807718).first, scaleSource);  // still feeds the displacement node's scale
}

// Thin films are merged into the standard_surface they feed, and here that node does not exist
// until the old standard shader has been upgraded. So they have to come last: the film was created
// first, yet its values must arrive on the converted surface.
TEST_F(LegacyUpgrade, ThePassUpgradesEveryRetiredNodeAndMergesThinFilmsLast) {
  GvNode* film = Node("thin_film", "film");
  GvNode* standard = Node("standard", "surface");
  GvNode* rootFilm = Node("thin_film", "root film");
  // Its type alone does not make it retired; the check looks at the layout of its data as well.
  GvNode* particles = Node("xparticles", "particles");
  Data(film).SetFloat(1174903806, 550.0);
  Data(film).SetFloat(109767326, 1.3);
  Connect(film, standard, 1853957632);  // Ks_color, carried over to specular_color
  // Leads to the root and not to a surface, so there is nothing to merge this film into.
  OstrelShaderNetwork::ConnectToGvRoot(rootFilm, 0, OSTREL_ROOT_PORT_SHADER);
  EXPECT_TRUE(NeedsLegacyShaderUpgrade(material));

  UpgradeLegacyShaderNodes(material);
  GvNode* surface = Named("surface_converted");
  ASSERT_NE(surface, nullptr);
  // Thickness and IOR are taken over from the film's two old values, and the film node is removed
  // afterwards.
  EXPECT_EQ(Data(surface).GetFloat(New("standard_surface", "thin_film_thickness")), 550.0);
  EXPECT_NEAR(Data(surface).GetFloat(New("standard_surface", "thin_film_IOR")), 1.3, 1e-9);
  EXPECT_EQ(Named("film"), nullptr);
  EXPECT_EQ(Named("root film"), rootFilm);  // feeds no standard_surface: stays
  EXPECT_EQ(Named("particles"), particles);  // current layout: untouched
  // The check can stay true after a pass, so code that repeats the pass until it turns false would
  // not end on a network like this one.
  EXPECT_TRUE(NeedsLegacyShaderUpgrade(material));  // the remaining thin film
  OstrelShaderNetwork::RemoveGvNode(rootFilm);
  EXPECT_FALSE(NeedsLegacyShaderUpgrade(material));

  // This entry makes the particle node count as an old layout, so a second pass has to replace it.
  Data(particles).SetBool(9999, true);
  EXPECT_TRUE(NeedsLegacyShaderUpgrade(material));
  UpgradeLegacyShaderNodes(material);
  EXPECT_NE(Named("particles_converted"), nullptr);
}

// An open editor showing the network is handed each new node (selected alone) and updated; a
// merged thin film only updates it.
TEST_F(LegacyUpgrade, AnEditorShowingTheNetworkShowsTheUpgradedNodes) {
  // The film has to feed the surface before the upgrade, so that its wire moves to the new node
  // and the merge below finds a target.
  GvNode* film = Node("thin_film", "film");
  GvNode* standard = Node("standard", "surface");
  GvNode* other = Node("standard_surface", "other");
  Connect(film, standard, 1853957632);
  // Something else is selected first, to show that the new node replaces the selection instead of
  // joining it.
  other->Select();
  GvNodeGUI* editor = GvWorldAllocNodeGUI(nullptr, nullptr, 1000);
  ASSERT_TRUE(editor->Attach(nullptr, master));
  // Precondition for the rest: without a display on the network there is no editor for the upgrade
  // to update.
  ASSERT_NE(GvGetWorld()->GetMasterDisplay(master), nullptr);

  UpgradeStandardSurfaceShader(standard);
  GvNode* surface = Named("surface_converted");
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(surface->GetSelectState());
  EXPECT_FALSE(other->GetSelectState());
  EXPECT_EQ(editor->GetRedrawCount(), 1);
  // Run after the surface upgrade, since the film now feeds a standard_surface. Nothing is created
  // here, and the redraw count still goes up by one.
  UpgradeThinFilmShader(film);
  EXPECT_EQ(Named("film"), nullptr);
  EXPECT_EQ(editor->GetRedrawCount(), 2);

  // Attaching to null takes the network off the editor before the editor is freed, so the world
  // keeps no display pointing to it.
  ASSERT_TRUE(editor->Attach(nullptr, nullptr));
  EXPECT_EQ(GvGetWorld()->GetMasterDisplay(master), nullptr) << "no editor shows the network now";
  GvWorldFreeNodeGUI(editor);
}

// The layer node is retired too, but this command leaves it alone; it covers fewer types than
// UpgradeLegacyShaderNodes.
TEST_F(LegacyUpgrade, TheUpgradeCommandRunsTheFourSurfaceAndVolumeUpgradesInOneStep) {
  Node("standard", "standard");
  Node("skin", "skin");
  Node("hair", "hair");
  Node("volume_collector", "volume");
  Node("layer", "layer");
  // Counted before the command so that the check measures just its own step. Four upgrades must
  // add one step, so that a single undo takes them back together.
  const size_t steps = doc->GetUndoSteps().size();
  Ostrel5ShaderConverterCommand command;
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
  for (const char* name : {"standard_converted", "skin_converted", "hair_converted", "volume_converted", "layer"})
    EXPECT_NE(Named(name), nullptr) << name;
  EXPECT_EQ(Named("layer_converted"), nullptr);
}

}  // namespace

}  // namespace legacy_upgrade_test
