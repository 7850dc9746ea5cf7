// The ramp nodes' arrays from the host curves, resampling, and shaders linked into knots.
#include <memory>
#include <string>

#include "c4d_customdata.h"
#include "c4d_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/shaders/OstrelRampFloatShaderTranslator.h"
#include "plugin/translators/shaders/OstrelRampRgbShaderTranslator.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TranslatorFixture.h"
#include "support/NodeArrays.h"

namespace ramp_shader_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
using namespace node_arrays;
using namespace shader_doubles;

namespace {

// Feeds the float and colour ramp translators with curves stored under key 1100 of a graph-view
// node and checks the arrays on the renderer node. SetUp keeps the material's node master, which
// AddNode uses to make nodes, and Exported runs Init, CreateNode and Export. The tests then edit
// the node's container or its connections and export again through the same translator, so an
// export has to replace what the one before it wrote. Key 1101 turns resampling on and key 1102
// gives its rate.
class RampShader : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    material = AllocNetworkMaterial("Net");
    doc->InsertMaterial(material);
    master = OstrelShaderNetwork::GetNodeMaster(material);
  }
  GvNode* AddNode(Int32 op) { return master->CreateNode(master->GetRoot(), op); }
  // The ramp translator belongs to the caller and is not added to the graph, so a test that links
  // a shader has to add the upstream translator itself.
  template <class T>
  std::unique_ptr<T> Exported(GvNode* node) {
    auto translator = std::make_unique<T>(node, &context);
    translator->Init();
    translator->CreateNode();
    translator->Export(0);
    return translator;
  }
  void SetSpline(GvNode* node, std::initializer_list<CustomSplineKnot> knots) {
    SplineData spline;
    // InsertKnot gets the position alone and returns the index; SetKnot then writes the whole
    // knot, which is how the interpolation reaches the curve.
    for (const CustomSplineKnot& knot : knots) spline.SetKnot(spline.InsertKnot(knot.position.x, knot.position.y), knot);
    node->GetOpContainerInstance()->SetData(1100, GeData(CUSTOMDATATYPE_SPLINE, spline));
  }
  static CustomSplineKnot Knot(Float x, Float y, Int32 interpolation) {
    CustomSplineKnot knot;
    knot.position = Vector(x, y, 0);
    knot.interpolation = interpolation;
    return knot;
  }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};

TEST_F(RampShader, FloatKnotsAsTheyAreOrResampled) {
  GvNode* ramp = AddNode(kOstrelRampFloatNodeId);
  ASSERT_NE(ramp, nullptr);
  SetSpline(ramp, {Knot(0, 0, 1), Knot(1, 1, 2)});
  auto translator = Exported<OstrelRampFloatShaderTranslator>(ramp);
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Floats(node, "position"), (std::vector<float>{0, 1}));
  EXPECT_EQ(Floats(node, "value"), (std::vector<float>{0, 1}));
  // Host code 1 stays 1, while host code 2 becomes renderer code 3.
  EXPECT_EQ(Ints(node, "interpolation"), (std::vector<int>{1, 3}));

  BaseContainer* op = ramp->GetOpContainerInstance();
  op->SetBool(1101, true);
  // Rate 4 gives four steps and therefore five knots at i / 4. The resampled knots share
  // interpolation 2, whatever the host knots had.
  op->SetInt32(1102, 4);
  translator->Export(0);
  EXPECT_EQ(Floats(node, "position"), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(Ints(node, "interpolation"), (std::vector<int>(5, 2)));
  op->SetInt32(1102, 0);  // below the least rate: one step, no division by zero
  translator->Export(0);
  EXPECT_EQ(Floats(node, "position"), (std::vector<float>{0, 1}));
}

TEST_F(RampShader, ShadersLinkedIntoKnotsAndUnlinkedWhenGone) {
  GvNode* ramp = AddNode(kOstrelRampFloatNodeId);
  GvNode* source = AddNode(kOstrelShaderNodeId);
  ASSERT_NE(ramp, nullptr);
  ASSERT_NE(source, nullptr);
  SetSpline(ramp, {Knot(0, 0, 0), Knot(0.5, 1, 0), Knot(1, 0, 0)});
  ramp->GetOpContainerInstance()->SetBool(1101, true);  // ignored while a knot is linked
  ramp->GetOpContainerInstance()->SetInt32(1102, 8);
  TestTranslator* upstream = Make(source, "flat");
  upstream->CreateNode();
  graph.AddTranslator(upstream);
  // Port 10202 belongs to the third knot, so the link is expected on "value[2]".
  const OstrelGvConnection connection = OstrelShaderNetwork::ConnectGvNodePorts(source, 0, ramp, 10202);

  auto translator = Exported<OstrelRampFloatShaderTranslator>(ramp);
  OtNode* node = translator->GetNode();
  // The three host knots are kept. Resampling at rate 8 would give nine and the link's index would
  // no longer name the same knot.
  EXPECT_EQ(Floats(node, "position").size(), 3u);
  EXPECT_EQ(OxNodeGetLink(node, OtString("value[2]")), upstream->GetNode());

  // After the port is removed, the next export has to clear the old link as well as return to
  // resampling, with 8 + 1 = 9 knots.
  OstrelShaderNetwork::RemoveGvInputPort(connection);
  translator->Export(0);
  EXPECT_EQ(OxNodeGetLink(node, OtString("value[2]")), nullptr);
  EXPECT_EQ(Floats(node, "position").size(), 9u);  // resampled again
}

TEST_F(RampShader, ColourKnotCodesAndTheDefaultCurve) {
  GvNode* ramp = AddNode(kOstrelRampRgbNodeId);
  ASSERT_NE(ramp, nullptr);
  ramp->GetOpContainerInstance()->RemoveData(1100);  // a node without a stored gradient
  auto empty = Exported<OstrelRampRgbShaderTranslator>(ramp);
  // Without a gradient the ramp still gets one knot, at position 0 with interpolation 2, rather
  // than empty arrays.
  EXPECT_EQ(Floats(empty->GetNode(), "position"), (std::vector<float>{0}));
  EXPECT_EQ(Ints(empty->GetNode(), "interpolation"), (std::vector<int>{2}));

  Gradient gradient;
  // Each position is the code divided by ten, so the knots stay in the order of this list and the
  // result can be compared index by index. Code 5 becomes 0 and code 0 becomes 3; code 9 comes out
  // as 1.
  for (Int32 interpolation : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
    GradientKnot knot;
    knot.col = Vector(0.5, 0.25, 1);
    knot.pos = interpolation / 10.0;
    knot.interpolation = interpolation;
    gradient.InsertKnot(knot);
  }
  ramp->GetOpContainerInstance()->SetData(1100, GeData(CUSTOMDATATYPE_GRADIENT, gradient));
  auto translator = Exported<OstrelRampRgbShaderTranslator>(ramp);
  EXPECT_EQ(Ints(translator->GetNode(), "interpolation"), (std::vector<int>{3, 1, 2, 1, 1, 0, 3, 3, 1}));
  const OtArray* colors = OxNodeGetArray(translator->GetNode(), OtString("color"));
  ASSERT_NE(colors, nullptr);
  // Index 8 is the knot with code 9, so its colour has to arrive like the others.
  EXPECT_FLOAT_EQ(OxArrayGetRGB(colors, 8).g, 0.25f);
}

}  // namespace

}  // namespace ramp_shader_translator_test
