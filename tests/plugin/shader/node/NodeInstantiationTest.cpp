// Nodes instantiated through the started plug-in's node space: a host-shader node gets the
// host shaders' colour in linear RGB, its preview flag and icon, and the Substance node's
// channel list follows its "available_channels" template parameter when it is built again;
// the toon node gets one link input per light it counts; the ramp nodes' curves start with
// the knots their description finalizers give.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "maxon/graph.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/node/OstrelNodeSystemClass.h"
#include "support/StartedPluginFixture.h"

namespace node_instantiation_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace dk = DescriptionKeys;

maxon::Data Attribute(const maxon::GraphNode& element, const char* attribute) {
  const maxon::Result<maxon::Data> value = element.GetValue(maxon::Id(attribute));
  return value ? value.GetValue() : maxon::Data();
}

maxon::GraphNode Input(const maxon::GraphNode& node, const char* id) {
  const maxon::Result<maxon::GraphNode> port =
      node.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id(id), maxon::NODE_KIND::INPORT);
  return port ? port.GetValue() : maxon::GraphNode();
}

std::vector<std::string> InputIds(const maxon::GraphNode& node) {
  std::vector<maxon::GraphNode> ports;
  node.GetPortList(maxon::PORT_DIR::INPUT).GetChildren(ports, maxon::NODE_KIND::INPORT);
  std::vector<std::string> ids;
  for (const maxon::GraphNode& port : ports) ids.push_back(port.GetId().ToString().GetUtf8());
  return ids;
}

// The enum list of the "channel" port's data description.
maxon::Data ChannelEnum(const maxon::GraphNode& node) {
  const maxon::Data described = Attribute(Input(node, "channel"), "portDescriptionData");
  const auto* dictionary = described.GetTypedPtr<maxon::DataDictionary>();
  const maxon::Data* list = dictionary ? dictionary->Find(dk::ENUM) : nullptr;
  return list ? *list : maxon::Data();
}

class NodeInstantiation : public StartedPluginTest {
protected:
  struct NodeToAdd {
    const char* id;
    maxon::Id type;
  };
  // A new node material of the document, named `name`, with `nodes` added in one transaction
  // (their graph nodes in `added`, in order); the console is cleared before they are added.
  // Fails fatally when the material or a node cannot be made: call it inside
  // ASSERT_NO_FATAL_FAILURE.
  void AddMaterialWithNodes(const char* name, std::initializer_list<NodeToAdd> nodes, maxon::GraphModelRef& graph,
                            std::vector<maxon::GraphNode>& added) {
    BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String(name));
    ASSERT_NE(material, nullptr);
    doc->InsertMaterial(material);
    graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    hosttest::ClearConsole();
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    for (const NodeToAdd& node : nodes) {
      maxon::Result<maxon::GraphNode> result = graph.AddChild(maxon::Id(node.id), node.type);
      ASSERT_TRUE(result) << result.GetError().GetMessage().GetUtf8();
      added.push_back(result.GetValue());
    }
    ASSERT_TRUE(edit.Commit());
  }
};

TEST_F(NodeInstantiation, TheSubstanceNodeListsTheChannelsItsTemplateArgumentNames) {
  maxon::GraphModelRef graph;
  std::vector<maxon::GraphNode> added;
  ASSERT_NO_FATAL_FAILURE(AddMaterialWithNodes(
      "Substance", {{"substance", maxon::Id("com.quandrel.ostrel.shader.c4d_substance_shader")}}, graph, added));
  const maxon::GraphNode substance = added[0];
  // The preferences' colour of the host shaders, (94, 166, 169) / 255, in linear RGB.
  const maxon::Data color = Attribute(substance, "net.maxon.node.base.color");
  const auto* linear = color.GetTypedPtr<maxon::Color>();
  ASSERT_NE(linear, nullptr);
  EXPECT_NEAR(linear->r, 0.1119, 1e-3);
  EXPECT_NEAR(linear->g, 0.3813, 1e-3);
  EXPECT_NEAR(linear->b, 0.3968, 1e-3);
  EXPECT_EQ(Attribute(substance, "net.maxon.node.base.displaypreview"), maxon::Data(true));
  EXPECT_EQ(Attribute(substance, "net.maxon.asset.previewimageurl"),
            maxon::Data(OstrelNodeSpace::GetInstance()->GetShaderIcon()));
  EXPECT_EQ(InputIds(substance), (std::vector<std::string>{"asset", "channel", "available_channels", "color_space"}));
  const maxon::GraphNode available = Input(substance, "available_channels");
  EXPECT_EQ(Attribute(available, "templateparameter"), maxon::Data(true));
  EXPECT_EQ(Attribute(available, "constantparameter"), maxon::Data(true));
  EXPECT_EQ(ChannelEnum(substance),
            maxon::Data(std::vector<std::pair<maxon::Id, maxon::Data>>{
                {maxon::Id("<select Substance Asset>"), maxon::Data(Int64(0))}}));

  // Two channels named in the template argument: the node is built again with both.
  {
    OstrelGraphTransaction transaction(graph);
    OstrelGraphShaderNode(substance).SetString(OstrelShaderParam("available_channels"), String("Base Color;0;Normal;3"));
  }
  EXPECT_EQ(ChannelEnum(substance), maxon::Data(std::vector<std::pair<maxon::Id, maxon::Data>>{
                                        {maxon::Id("Base Color"), maxon::Data(Int64(0))},
                                        {maxon::Id("Normal"), maxon::Data(Int64(3))}}));
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

TEST_F(NodeInstantiation, TheToonNodeShowsOneLightInputPerLightItsCountNames) {
  maxon::GraphModelRef graph;
  std::vector<maxon::GraphNode> added;
  ASSERT_NO_FATAL_FAILURE(AddMaterialWithNodes("Toon", {{"toon", NodeSpaceIds::SHADER_TOON}}, graph, added));
  const maxon::GraphNode toon = added[0];
  const auto lightInputs = [&] {
    std::vector<std::string> ids = InputIds(toon);
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](const std::string& id) { return id.rfind("lights_", 0) != 0; }),
              ids.end());
    return ids;
  };
  EXPECT_EQ(Attribute(Input(toon, "lights"), "templateparameter"), maxon::Data(true));
  EXPECT_TRUE(lightInputs().empty());

  // Three lights: the node is built again with three link inputs that take objects.
  {
    OstrelGraphTransaction transaction(graph);
    OstrelGraphShaderNode(toon).SetInt32(OstrelShaderParam("lights"), 3);
  }
  EXPECT_EQ(lightInputs(), (std::vector<std::string>{"lights_0", "lights_1", "lights_2"}));
  const maxon::GraphNode second = Input(toon, "lights_1");
  EXPECT_EQ(Attribute(second, "net.maxon.node.base.name"), maxon::Data(maxon::String("Input 1")));
  EXPECT_EQ(Attribute(second, "net.maxon.node.attribute.hideportinnodegraph"), maxon::Data(true));

  // One light fewer keeps the inputs already made (their links stay) and adds none.
  {
    OstrelGraphTransaction transaction(graph);
    OstrelGraphShaderNode(toon).SetInt32(OstrelShaderParam("lights"), 2);
  }
  EXPECT_EQ(lightInputs().size(), 3u);
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

// The value in force of a port at a path below the node's inputs, "gradient/_0/color".
maxon::Data EffectiveValue(const maxon::GraphNode& node, const std::string& path) {
  maxon::GraphNode element = node.GetPortList(maxon::PORT_DIR::INPUT);
  size_t start = 0;
  while (element.IsValid() && start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    const maxon::Result<maxon::GraphNode> child =
        element.FindChild(maxon::Id(path.substr(start, slash - start).c_str()), maxon::NODE_KIND::ALL_MASK);
    element = child ? child.GetValue() : maxon::GraphNode();
    start = slash + 1;
  }
  return Attribute(element, "effectivevalue");
}

TEST_F(NodeInstantiation, RampCurvesStartWithTheKnotsOfTheirDescriptionFinalizers) {
  maxon::GraphModelRef graph;
  std::vector<maxon::GraphNode> added;
  ASSERT_NO_FATAL_FAILURE(AddMaterialWithNodes(
      "Ramps", {{"colors", NodeSpaceIds::SHADER_RAMP_RGB}, {"values", NodeSpaceIds::SHADER_RAMP_FLOAT}}, graph, added));
  const maxon::GraphNode colors = added[0];
  const maxon::GraphNode values = added[1];
  struct Knot {
    const maxon::GraphNode* node;
    const char* path;
    maxon::Data value;
  };
  const Knot knots[] = {
      {&colors, "gradient/_0/color", maxon::Data(maxon::ColorA{0.0, 0.0, 0.0, 1.0})},
      {&colors, "gradient/_0/position", maxon::Data(Float64(0.0))},
      {&colors, "gradient/_1/color", maxon::Data(maxon::ColorA{1.0, 1.0, 1.0, 1.0})},
      {&colors, "gradient/_1/position", maxon::Data(Float64(1.0))},
      {&values, "spline/points/_0/positionx", maxon::Data(Float64(0.0))},
      {&values, "spline/points/_0/positiony", maxon::Data(Float64(0.0))},
      {&values, "spline/points/_1/positionx", maxon::Data(Float64(1.0))},
      {&values, "spline/points/_1/positiony", maxon::Data(Float64(1.0))},
  };
  for (const Knot& knot : knots) EXPECT_EQ(EffectiveValue(*knot.node, knot.path), knot.value) << knot.path;
  EXPECT_TRUE(EffectiveValue(colors, "gradient/_2/color").IsEmpty()) << "the gradient starts with two knots";
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

// A template the node system cannot make a node of: one error line naming it, with the host's
// reason after it, and the host's error handed back.
TEST_F(NodeInstantiation, AFailedInstantiationIsReportedOnceAndReturned) {
  maxon::GraphModelRef graph;
  std::vector<maxon::GraphNode> added;
  ASSERT_NO_FATAL_FAILURE(AddMaterialWithNodes("Unknown", {{"toon", NodeSpaceIds::SHADER_TOON}}, graph, added));
  hosttest::ClearConsole();
  const maxon::Id unknown("com.quandrel.ostrel.shader.no_such_entry");
  const maxon::Result<void> done =
      OstrelNodeSpace::GetInstance()->GetNodeSystemClass()->InstantiateImpl(added[0], unknown, maxon::DataDictionary());
  ASSERT_FALSE(done);
  EXPECT_EQ(done.GetError().GetMessage().GetUtf8(), "Unknown node asset: com.quandrel.ostrel.shader.no_such_entry");
  EXPECT_EQ(hosttest::ConsoleLines(),
            std::vector<std::string>{"[tamrik] ERROR | Ostrel node system instantiate failed "
                                     "(com.quandrel.ostrel.shader.no_such_entry): Unknown node asset: "
                                     "com.quandrel.ostrel.shader.no_such_entry"});
}

}  // namespace

}  // namespace node_instantiation_test
