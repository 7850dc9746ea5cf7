// The ramp nodes' description finalizers on nodes of hand-built templates: knots present,
// missing knots skipped, missing bundle ports and knot members refused with the host's error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeMaterialFixture.h"
#include "plugin/shader/node/RampDescriptionFinalizers.h"

namespace ramp_description_finalizers_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace node_material_test;
using host_testing::NodeTemplatePort;

// The port's type is read from its default value, so the two cannot disagree.
NodeTemplatePort Port(const char* id, maxon::Data value) {
  return NodeTemplatePort{maxon::Id(id), value.GetType(), value, {}, nullptr};
}

// The default of 0.5 differs from both 0.0 and 1.0, the values the finalizers write, so a port
// they left alone cannot look like one they set.
NodeTemplatePort Float(const char* id) { return Port(id, maxon::Data(Float64(0.5))); }

// A bundle carries neither type nor value of its own; it only groups children, which the tests
// reach through paths such as "spline/points/_0".
NodeTemplatePort Bundle(const char* id, std::vector<NodeTemplatePort> children) {
  NodeTemplatePort port{maxon::Id(id), maxon::DataType(), maxon::Data(), {}, nullptr};
  port.children = std::move(children);
  return port;
}

NodeTemplatePort GradientKnot(const char* id) {
  return Bundle(id, {Port("color", maxon::Data(maxon::ColorA{0.5, 0.5, 0.5, 0.5})), Float("position")});
}

class RampFinalizers : public NodeMaterial {
protected:
  void TearDown() override {
    NodeMaterial::TearDown();
    // The templates were numbered from 0 without gaps, so count is enough to rebuild each id.
    // Templates left registered would meet the next test, whose own count starts at 0 again.
    for (int made = 0; made < count; ++made) host_testing::RemoveNodeTemplate(TemplateId(made));
  }
  // The number in the id keeps templates apart when one test makes several nodes.
  static maxon::Id TemplateId(int made) { return maxon::Id(("com.quandrel.ostrel.shader.ramp" + std::to_string(made)).c_str()); }
  // A node of a template with these inputs, in the open transaction.
  maxon::GraphNode NodeWith(std::vector<NodeTemplatePort> inputs) {
    host_testing::NodeTemplate made;
    made.inputs = std::move(inputs);
    // Built before count goes up, so node and template share a number: the first call registers
    // the template ending in "ramp0" and adds the node "ramp0", the second uses "ramp1".
    const std::string id = "ramp" + std::to_string(count);
    host_testing::RegisterNodeTemplate(TemplateId(count++), made);
    return Add(id.c_str(), id.c_str());
  }
  // Keeps the two failures apart: a path that leads nowhere gives the text "no port", a value that
  // cannot be read gives empty data. Neither equals a number or a colour, so a comparison fails
  // and its output shows which case it was.
  static maxon::Data Value(const maxon::GraphNode& node, const char* path) {
    const maxon::Result<maxon::GraphNode> port = OstrelShaderNetwork::FindGraphPort(node, path);
    if (!port || !port.GetValue().IsValid()) return maxon::Data(maxon::String("no port"));
    const maxon::Result<maxon::Data> value = port.GetValue().GetValue(maxon::graph_attributes::EFFECTIVE_VALUE);
    return value ? value.GetValue() : maxon::Data();
  }
  int count = 0;
};

TEST_F(RampFinalizers, TheFloatRampSetsTheKnotsItFinds) {
  Begin();
  // Only "_0" exists here. The finalizer also looks for "_1", and its absence must not turn into
  // an error.
  const maxon::GraphNode one =
      NodeWith({Bundle("spline", {Bundle("points", {Bundle("_0", {Float("positionx"), Float("positiony")})})})});
  ASSERT_TRUE(RampFloatDescriptionFinalizer(one));
  EXPECT_EQ(Value(one, "spline/points/_0/positionx"), maxon::Data(Float64(0.0)));
  EXPECT_EQ(Value(one, "spline/points/_0/positiony"), maxon::Data(Float64(0.0)));

  // With both knots present the ramp runs from (0, 0) to (1, 1). The first knot was checked on the
  // node above, so only the second is read here.
  const maxon::GraphNode two = NodeWith({Bundle("spline", {Bundle(
      "points", {Bundle("_0", {Float("positionx"), Float("positiony")}), Bundle("_1", {Float("positionx"), Float("positiony")})})})});
  ASSERT_TRUE(RampFloatDescriptionFinalizer(two));
  EXPECT_EQ(Value(two, "spline/points/_1/positionx"), maxon::Data(Float64(1.0)));
  EXPECT_EQ(Value(two, "spline/points/_1/positiony"), maxon::Data(Float64(1.0)));
  Commit();
}

TEST_F(RampFinalizers, TheColourRampSetsBlackAndWhiteKnots) {
  Begin();
  // Both knots start out equal, grey at position 0.5, so the differing values checked below must
  // have been written by the finalizer.
  const maxon::GraphNode node = NodeWith({Bundle("gradient", {GradientKnot("_0"), GradientKnot("_1")})});
  ASSERT_TRUE(RampRgbDescriptionFinalizer(node));
  EXPECT_EQ(Value(node, "gradient/_0/color"), maxon::Data(maxon::ColorA{0.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(Value(node, "gradient/_0/position"), maxon::Data(Float64(0.0)));
  EXPECT_EQ(Value(node, "gradient/_1/color"), maxon::Data(maxon::ColorA{1.0, 1.0, 1.0, 1.0}));
  EXPECT_EQ(Value(node, "gradient/_1/position"), maxon::Data(Float64(1.0)));
  const maxon::GraphNode single = NodeWith({Bundle("gradient", {GradientKnot("_0")})});
  EXPECT_TRUE(RampRgbDescriptionFinalizer(single)) << "a missing second knot is skipped";
  Commit();
}

// Marks the border between what may be missing and what may not: a whole knot can be absent, but
// the bundle that holds the knots, or a member of a knot that is there, cannot.
TEST_F(RampFinalizers, AMissingBundleOrKnotMemberIsTheHostsError) {
  using Finalizer = maxon::Result<void> (*)(const maxon::GraphNode&);
  struct Case {
    const char* what;
    Finalizer finalizer;
    std::vector<NodeTemplatePort> inputs;
  };
  // Each case leaves out one thing. The float ramp can fail at three depths (spline, points,
  // member of a knot), the colour ramp at two, as its knots lie directly in the gradient.
  const std::vector<Case> cases = {
      {"no spline", RampFloatDescriptionFinalizer, {Float("input")}},
      {"no points", RampFloatDescriptionFinalizer, {Bundle("spline", {})}},
      {"knot without positiony", RampFloatDescriptionFinalizer,
       {Bundle("spline", {Bundle("points", {Bundle("_0", {Float("positionx")})})})}},
      {"no gradient", RampRgbDescriptionFinalizer, {Float("input")}},
      {"knot without color", RampRgbDescriptionFinalizer, {Bundle("gradient", {Bundle("_0", {Float("position")})})}},
  };
  Begin();
  for (const Case& c : cases) {
    // NodeWith takes its inputs by value, so the const case is copied and each case gets a
    // template and node of its own within the one open transaction.
    const maxon::Result<void> done = c.finalizer(NodeWith(c.inputs));
    ASSERT_FALSE(done) << c.what;
    // The message is compared in full because a bare failure could also come from somewhere else.
    EXPECT_EQ(done.GetError().GetMessage().GetUtf8(), maxon::kGraphNodeWithoutGraph) << c.what;
  }
  Commit();
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << "the host gets the error, nothing is logged";
}

}  // namespace

}  // namespace ramp_description_finalizers_test
