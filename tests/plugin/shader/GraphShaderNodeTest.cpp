// Node-material graph shader nodes: typed port values, identity, links, curves and the
// transaction scope.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "host_testing.h"
#include "host_testing_nodes.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "support/NodeSpaceModule.h"
#include "support/ShaderNetworkDoubles.h"

namespace graph_shader_node_test {  // this file's helpers and tests, apart from its neighbours'

using host_testing::NodeTemplate;
using host_testing::NodeTemplatePort;
using Param = OstrelShaderParam;
namespace attr = maxon::graph_attributes;

namespace {

// T is deduced from the argument, so the literal fixes the port's type: Int64(7) makes a 64-bit
// port, while a plain 7 would make an int port that the 64-bit tests could not use.
template <class T>
NodeTemplatePort Port(const char* id, const T& value) {
  return NodeTemplatePort{maxon::Id(id), maxon::GetDataType<T>(), maxon::Data(value), {}, nullptr};
}
// Gives the port a type but an empty default, so reading it before a write shows the fallback
// value. T cannot be deduced here and must be named.
template <class T>
NodeTemplatePort TypedPort(const char* id) {
  return NodeTemplatePort{maxon::Id(id), maxon::GetDataType<T>(), maxon::Data(), {}, nullptr};
}

const maxon::Id kTestShader("com.quandrel.ostrel.shader.test_shader");
const maxon::Id kRampFloat("com.quandrel.ostrel.shader.ramp_float");
const maxon::Id kRampRgb("com.quandrel.ostrel.shader.ramp_rgb");

// A node with a port of every value type; the plug-in has no such node.
void RegisterTestShader() {
  NodeTemplate shader;
  // Of the inputs, flag, count, amount and objects have defaults; the rest are empty. Tests rely
  // on count 7, on amount 0.5 and on tint4 having none. The objects port holds the length of a
  // link list, whose items go to numbered ports.
  shader.inputs = {Port("flag", false),
                   Port("count", Int64(7)),
                   Port("amount", Float64(0.5)),
                   TypedPort<maxon::Color>("tint"),
                   TypedPort<maxon::ColorA>("tint4"),
                   TypedPort<Vector>("dir"),
                   TypedPort<Vector2d>("uv"),
                   TypedPort<Matrix>("xform"),
                   TypedPort<maxon::String>("label"),
                   TypedPort<maxon::Url>("file"),
                   TypedPort<maxon::TimeValue>("time"),
                   TypedPort<maxon::Uuid>("object"),
                   Port("objects", Int64(0))};
  shader.outputs = {TypedPort<maxon::Color>("output")};
  // The registration outlives the test body, so TearDown removes the template again.
  host_testing::RegisterNodeTemplate(kTestShader, shader);
}

// The plug-in's end node, shader nodes and ramps, and the test shader beside them.
class GraphNodes : public ::testing::Test {
protected:
  // The module comes up first, because AllocMaterial adds the plug-in's node space to the new
  // material. The test shader must be registered before a test can add a node of it.
  void SetUp() override {
    module.emplace(NodeSpaceModule::Nodes::ShaderNodes);
    RegisterTestShader();
    doc = BaseDocument::Alloc();
    // Kind 0 asks for a node material. Once it is inserted, the document owns it, so TearDown
    // frees the document and not the material.
    material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
    ASSERT_NE(material, nullptr);
    doc->InsertMaterial(material);
    graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    hosttest::ClearConsole();
  }
  // The refusal switches are reset here as well, so a test that stops at a failed ASSERT does not
  // leave them on for the next one. The document goes before the module its graph depends on.
  void TearDown() override {
    host_testing::RefuseGraphCommits(false);
    host_testing::RefuseNodeSpaces(false);
    BaseDocument::Free(doc);
    host_testing::RemoveNodeTemplate(kTestShader);
    module.reset();
  }

  // Adds a node in a transaction of its own, already committed on return, so the caller starts
  // with no transaction open. Without an id the asset id is used; a second node of the same asset
  // then gets a suffix.
  maxon::GraphNode AddNode(const maxon::Id& asset, const char* id = nullptr) {
    maxon::GraphTransaction t = graph.BeginTransaction().GetValue();
    maxon::Result<maxon::GraphNode> node = graph.AddChild(id ? maxon::Id(id) : asset, asset);
    // The message is built only when the check fails, so GetError() is not called on a successful
    // result. EXPECT is used because the function has to return a node, an empty one on failure.
    EXPECT_TRUE(node) << node.GetError().GetMessage().GetUtf8();
    EXPECT_TRUE(t.Commit());
    return node ? node.GetValue() : maxon::GraphNode();
  }

  std::optional<NodeSpaceModule> module;
  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
};

TEST_F(GraphNodes, TypedValuesRoundTrip) {
  OstrelGraphShaderNode node(AddNode(kTestShader));
  // The scope stays open to the end of the test, so the reads below see the written values before
  // they are committed.
  OstrelGraphTransaction edit(&node);
  ASSERT_TRUE(edit.IsOpen());
  Matrix m;
  m.off = Vector(1, 2, 3);
  node.SetBool(Param("flag"), true);
  // The value needs more than 32 bits: cut to 32 it would read back as 0.
  node.SetInt64(Param("count"), Int64(1) << 40);
  node.SetFloat(Param("amount"), 0.25);
  node.SetColor(Param("tint"), Vector(0.1, 0.2, 0.3));
  node.SetVector(Param("dir"), Vector(4, 5, 6));
  node.SetVector2(Param("uv"), Vector2d{7, 8});
  node.SetMatrix(Param("xform"), m);
  node.SetString(Param("label"), String("text"));
  node.SetFilename(Param("file"), Filename("/maps/a.png"));
  // Time is kept as seconds and not as the fraction given: 3/2 becomes 1.5, and reading gives 1.5
  // times 30, that is 45 over 30.
  node.SetTime(Param("time"), BaseTime(3.0, 2.0));
  EXPECT_TRUE(node.GetBool(Param("flag")));
  EXPECT_EQ(node.GetInt64(Param("count")), Int64(1) << 40);
  EXPECT_EQ(node.GetFloat(Param("amount")), 0.25);
  EXPECT_EQ(node.GetColor(Param("tint")), Vector(0.1, 0.2, 0.3));
  EXPECT_EQ(node.GetVector(Param("dir")), Vector(4, 5, 6));
  EXPECT_EQ(node.GetVector2(Param("uv")), (Vector2d{7, 8}));
  EXPECT_EQ(node.GetMatrix(Param("xform")), m);
  EXPECT_EQ(node.GetString(Param("label")), String("text"));
  EXPECT_EQ(node.GetFilename(Param("file")).GetString(), String("/maps/a.png"));
  const BaseTime time = node.GetTime(Param("time"));
  EXPECT_EQ(time.GetNumerator(), 45.0) << "1.5 seconds over 30";
  EXPECT_EQ(time.GetDenominator(), 30.0);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(GraphNodes, IntegersAreStoredAs64Bits) {
  OstrelGraphShaderNode node(AddNode(kTestShader));
  OstrelGraphTransaction edit(&node);
  // This is 4294967301; reading it as 32 bits drops the upper half and leaves 5.
  node.SetInt64(Param("count"), (Int64(1) << 32) + 5);
  EXPECT_EQ(node.GetInt32(Param("count")), 5) << "the low 32 bits";
  // A 32-bit write goes to the same 64-bit port. Without sign extension the -1 would read back as
  // 4294967295.
  node.SetInt32(Param("count"), -1);
  EXPECT_EQ(node.GetInt64(Param("count")), -1) << "sign-extended";
}

TEST_F(GraphNodes, ReadsPickOwnOrEffectiveValues) {
  const maxon::GraphNode graphNode = AddNode(kTestShader);
  OstrelGraphShaderNode own(graphNode);
  // The second argument makes the wrapper read the value in force, with the template default
  // included. Left out, the wrapper sees only what was set on the node itself.
  OstrelGraphShaderNode effective(graphNode, true);
  EXPECT_EQ(own.GetInt32(Param("count")), 0) << "no value of its own";
  EXPECT_EQ(effective.GetInt32(Param("count")), 7) << "the template default is in force";
  EXPECT_TRUE(own.GetData(Param("count")).IsEmpty());
  // The port has no default either, so this comes from the read's fallback for the type, with
  // alpha at 1.
  EXPECT_EQ(effective.GetTypedData(Param("tint4")), (maxon::ColorA{0, 0, 0, 1})) << "unset: opaque black";
  // A port that does not exist reads as the default matrix, also without a message.
  EXPECT_EQ(own.GetMatrix(Param("missing")), Matrix());
  EXPECT_EQ(own.GetTime(Param("time")).GetNumerator(), 0.0);
  EXPECT_EQ(own.GetTime(Param("time")).GetDenominator(), 30.0) << "time 0 over 30";
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << "empty values are silent";

  // A real value of the wrong type is treated differently from an empty one: the 0.5 in the float
  // port is not rounded to 0 but refused, and the read returns 0 and logs a line.
  EXPECT_EQ(effective.GetInt64(Param("amount")), 0);
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | Failed to read parameter amount value of node com.quandrel.ostrel.shader.test_shader: ", 0), 0u)
      << hosttest::ConsoleLines()[0];
}

TEST_F(GraphNodes, FailedWritesAreLoggedAndChangeNothing) {
  OstrelGraphShaderNode node(AddNode(kTestShader));
  // A write outside a transaction is dropped with one logged line. It does not open a transaction
  // itself.
  node.SetFloat(Param("amount"), 2.0);  // no transaction open
  {
    OstrelGraphTransaction edit(&node);
    // Here the transaction is open but the type does not fit: an integer is not converted for a
    // float port.
    node.SetInt64(Param("amount"), 3);  // a float port
  }
  // The template default is still in force, so neither write got through.
  EXPECT_EQ(OstrelGraphShaderNode(node.GetGraphNode(), true).GetFloat(Param("amount")), 0.5);
  const auto lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines)
    EXPECT_EQ(line.rfind("[tamrik] ERROR | Failed to set parameter amount of node com.quandrel.ostrel.shader.test_shader: ", 0), 0u) << line;

  hosttest::ClearConsole();
  // A wrapper without a graph node can still be read: it gives false and logs, with nothing after
  // "of node" because there is no node to name.
  OstrelGraphShaderNode empty;
  EXPECT_FALSE(empty.GetBool(Param("flag")));
  EXPECT_EQ(hosttest::ConsoleLines(), std::vector<std::string>{"[tamrik] ERROR | Failed to read parameter flag of node : "
                                                                "Illegal state: Condition this->PrivateGetGraph() not fulfilled. "});
}

TEST_F(GraphNodes, IdentityTypesAndRoots) {
  const maxon::GraphNode first = AddNode(maxon::Id("com.quandrel.ostrel.shader.image"));
  const maxon::GraphNode second = AddNode(maxon::Id("com.quandrel.ostrel.shader.image"));
  EXPECT_EQ(second.GetId().ToString().GetUtf8(), "com.quandrel.ostrel.shader.image@1") << "a taken id is suffixed";
  // Two wrappers of one graph node and one of another separate identity from type: a and a2 are
  // equal, a and b are not, although both have the same type id despite the suffix.
  OstrelGraphShaderNode a(first), b(second), a2(first);
  EXPECT_EQ(a.GetTypeId(), 262700200);
  EXPECT_EQ(b.GetTypeId(), 262700200);
  EXPECT_TRUE(a.IsEqual(a2));
  EXPECT_FALSE(a.IsEqual(b));
  EXPECT_TRUE(OstrelGraphShaderNode().IsEqual(OstrelGraphShaderNode()));
  const uint32_t hash = a.GetHash();
  EXPECT_NE(hash, 0u);
  EXPECT_NE(hash, b.GetHash());
  // Clone() returns a node the caller owns. It wraps the same graph node, so the hash is the same.
  std::unique_ptr<OstrelShaderNode> clone(a.Clone());
  EXPECT_EQ(clone->GetHash(), hash);
  EXPECT_FALSE(a.IsLegacyNode());
  EXPECT_EQ(a.GetDocument(), doc);
  EXPECT_EQ(a.GetMaterial(), material);

  OstrelGraphShaderNode end(OstrelShaderNetwork::GetGraphEndNode(graph));
  EXPECT_TRUE(end.IsRootNode());
  EXPECT_FALSE(a.IsRootNode());
  EXPECT_FALSE(OstrelGraphShaderNode().IsRootNode());
  // Empty wrappers have hash 0 and type id 0, values the real nodes above do not give.
  EXPECT_EQ(OstrelGraphShaderNode().GetHash(), 0u);
  EXPECT_EQ(OstrelGraphShaderNode().GetTypeId(), 0);
  EXPECT_TRUE(a.HasOutputPort(Param("output")));
  EXPECT_FALSE(a.HasOutputPort(Param("tint")));

  {
    OstrelGraphTransaction edit(&a);
    a.SetName(String("Wood"));
  }
  EXPECT_EQ(a.GetName(), String("Wood"));
  EXPECT_EQ(b.GetName(), String("com.quandrel.ostrel.shader.image@1")) << "unnamed: its id";

  // Read before the scope opens, so the commit of the triggered update has to raise it.
  const maxon::Int before = graph.GetModificationStamp();
  {
    OstrelGraphTransaction edit(&a);
    a.TriggerUpdate();
  }
  EXPECT_GT(graph.GetModificationStamp(), before);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  // The same call with no transaction open leaves one console line, so callers must open a scope
  // first.
  a.TriggerUpdate();
  EXPECT_EQ(hosttest::ConsoleLines(), std::vector<std::string>{"[tamrik] ERROR | Failed to trigger update of graph node "
                                                                "com.quandrel.ostrel.shader.image"});
}

// SetParameter looks at the port's type and converts the classic value to it, unlike the typed
// setters, which refuse a value of the wrong type.
TEST_F(GraphNodes, ClassicValuesFollowThePortType) {
  OstrelGraphShaderNode node(AddNode(kTestShader), true);
  OstrelGraphTransaction edit(&node);
  // Any non-zero integer would do for true; 2 shows that the value is not compared with 1.
  node.SetParameter(Param("flag"), GeData(Int32(2)));
  EXPECT_TRUE(node.GetBool(Param("flag")));
  // A classic vector has no alpha, so the missing fourth component is filled with 1.
  node.SetParameter(Param("tint4"), GeData(Vector(0.1, 0.2, 0.3)));
  EXPECT_EQ(node.GetTypedData(Param("tint4")), (maxon::ColorA{0.1, 0.2, 0.3, 1.0}));
  node.SetParameter(Param("tint"), GeData(Vector(0.4, 0.5, 0.6)));
  EXPECT_EQ(node.GetColor(Param("tint")), Vector(0.4, 0.5, 0.6));
  // The 32-bit value is widened with its sign for the 64-bit port, and GetParameter narrows it
  // again further down.
  node.SetParameter(Param("count"), GeData(Int32(-3)));
  EXPECT_EQ(node.GetInt64(Param("count")), -3);
  node.SetParameter(Param("amount"), GeData(0.75));
  EXPECT_EQ(node.GetParameter(Param("amount")).GetFloat(), 0.75);
  EXPECT_EQ(node.GetParameter(Param("count")).GetInt32(), -3);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(GraphNodes, LinksAndLinkListsResolveInTheMaterialsDocument) {
  OstrelGraphShaderNode node(AddNode(kTestShader), true);
  BaseMaterial* a = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* b = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* c = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* d = BaseMaterial::Alloc(Mmaterial);
  // Links are resolved by a search in the document of the node's material, so the targets must be
  // inserted before they can be read back.
  for (BaseMaterial* m : {d, c, b, a}) doc->InsertMaterial(m);
  OstrelGraphTransaction edit(&node);
  node.SetLink(Param("object"), b);
  EXPECT_EQ(node.GetLink(Param("object")), b);
  // The list port itself stores the count, here 3, and the items go to ports objects_0 to
  // objects_2. Index 2 is therefore c.
  node.SetLinkList(Param("objects"), {a, b, c});
  EXPECT_EQ(node.GetLinkList(Param("objects")), (std::vector<BaseList2D*>{a, b, c}));
  EXPECT_EQ(node.GetInt32(Param("objects")), 3);
  EXPECT_EQ(node.GetLink(Param(-1, IndexedPortName("objects", 2))), c);

  node.SetLinkList(Param("objects"), {a, b, c, d});
  // The material is taken out and freed while its link is still stored. Its entry no longer
  // resolves and is skipped, and the others keep their order, so the result can be shorter than
  // the stored count.
  b->Remove();
  BaseMaterial::Free(b);
  EXPECT_EQ(node.GetLinkList(Param("objects")), (std::vector<BaseList2D*>{a, c, d})) << "four stored, three resolve";
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(GraphNodes, SplinesLiveInKnotPorts) {
  OstrelGraphShaderNode ramp(AddNode(kRampFloat), true);
  OstrelGraphTransaction edit(&ramp);
  SplineData* spline = SplineData::Alloc();
  // The knots are inserted from right to left, so the order check below does not pass by accident.
  // The height is half of x.
  for (Float x : {0.7, 0.3}) {
    CustomSplineKnot knot;
    knot.position = Vector(x, x / 2, 0.0);
    knot.tangentLeft = Vector(-0.1, 0.2, 0.0);
    knot.interpolation = CustomSplineKnotInterpolationCubic;
    // InsertKnot gives the new knot's index, and SetKnot then overwrites that knot with the
    // tangent and interpolation as well.
    spline->SetKnot(spline->InsertKnot(x, 0.0), knot);
  }
  ramp.SetSpline(Param("spline"), spline);
  // The curve's values have been copied into ports by now, so the caller can free its spline at
  // once.
  SplineData::Free(spline);

  // Walks from the inputs to the spline port and then to its points group; each child of that
  // group is one knot with a port per value.
  const maxon::GraphNode points = ramp.GetGraphNode().FindChild(NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS)
                                      .GetValue().FindChild(maxon::Id("spline"), maxon::NODE_KIND::ALL_MASK)
                                      .GetValue().FindChild(NodeSpaceIds::POINTS, maxon::NODE_KIND::ALL_MASK).GetValue();
  std::vector<maxon::GraphNode> knots;
  ASSERT_TRUE(points.GetChildren(knots, maxon::NODE_KIND::ALL_MASK));
  ASSERT_EQ(knots.size(), 2u);
  const maxon::GraphNode firstX = knots[0].FindChild(NodeSpaceIds::POSITIONX, maxon::NODE_KIND::ALL_MASK).GetValue();
  EXPECT_EQ(*firstX.GetValue(attr::EFFECTIVE_VALUE).GetValue().GetTypedPtr<Float64>(), 0.3) << "written in x order";

  // A knot with another interpolation Id reads as bezier.
  knots[1].FindChild(NodeSpaceIds::INTERPOLATION, maxon::NODE_KIND::ALL_MASK).GetValue().SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(maxon::Id("odd")));
  // The curve is built anew from the knot ports, and the returned handle says through its owned
  // flag whether it has to free the data.
  const OwnedSpline read = ramp.GetSpline(Param("spline"));
  ASSERT_NE(read.data, nullptr);
  ASSERT_EQ(read.data->GetKnotCount(), 2);
  // The knot with x 0.3 has y 0.3 / 2 = 0.15.
  EXPECT_EQ(read.data->GetKnot(0)->position, Vector(0.3, 0.15, 0.0));
  EXPECT_EQ(read.data->GetKnot(0)->tangentLeft, Vector(-0.1, 0.2, 0.0));
  EXPECT_EQ(read.data->GetKnot(0)->interpolation, CustomSplineKnotInterpolationCubic);
  EXPECT_EQ(read.data->GetKnot(1)->interpolation, CustomSplineKnotInterpolationBezier);

  ramp.SetSpline(Param("spline"), nullptr);
  EXPECT_EQ(ramp.GetSpline(Param("spline")).data->GetKnotCount(), 2) << "a null curve changes nothing";
  // A curve without knots is a real value, unlike null: it removes the stored knots.
  SplineData* none = SplineData::Alloc();
  ramp.SetSpline(Param("spline"), none);
  SplineData::Free(none);
  const OwnedSpline empty = ramp.GetSpline(Param("spline"));
  ASSERT_NE(empty.data, nullptr) << "an empty curve, not a null handle";
  EXPECT_TRUE(empty.owned);
  EXPECT_EQ(empty.data->GetKnotCount(), 0);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  // For a port that does not exist the data is null, which lets a caller tell it from an empty
  // curve.
  EXPECT_EQ(ramp.GetSpline(Param("nope")).data, nullptr);
  SplineData* one = SplineData::Alloc();
  one->InsertKnot(0.5, 0.5);
  ramp.SetSpline(Param("nope"), one);
  SplineData::Free(one);
  // One line for the failed read and one for the failed write, in that order.
  const auto lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | Failed to read spline parameter 'com.quandrel.ostrel.shader.ramp_float.nope': ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("[tamrik] ERROR | Failed to set spline parameter 'com.quandrel.ostrel.shader.ramp_float.nope': ", 0), 0u);
}

TEST_F(GraphNodes, GradientsLiveInKnotPorts) {
  OstrelGraphShaderNode ramp(AddNode(kRampRgb), true);
  // A new colour ramp runs from black to white; its knots' colours are written with alpha.
  const OwnedGradient made = ramp.GetGradient(Param("gradient"));
  ASSERT_NE(made.data, nullptr);
  ASSERT_EQ(made.data->GetKnotCount(), 2);
  EXPECT_EQ(made.data->GetKnot(0).col, Vector(0, 0, 0));
  EXPECT_EQ(made.data->GetKnot(1).col, Vector(1, 1, 1));
  EXPECT_EQ(made.data->GetKnot(1).pos, 1.0);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());

  OstrelGraphTransaction edit(&ramp);
  Gradient* gradient = Gradient::Alloc();
  struct K {
    Float pos;
    Int32 interpolation;
  };
  // Inserted from right to left, with one code that has no knot id of its own (4) and one that has
  // (8).
  for (const K& k : {K{0.9, 4}, K{0.1, 8}}) {
    GradientKnot knot;
    knot.pos = k.pos;
    // Red repeats the position, so that a colour which ended up on the wrong knot would be
    // noticed.
    knot.col = Vector(k.pos, 0.5, 0.25);
    // Brightness and index are set to odd values because the ports do not carry them: they read
    // back as 1.0 and 0. The colour comes back unchanged and is not multiplied by the brightness.
    knot.brightness = 0.5;
    knot.index = 7;
    knot.bias = 0.3;
    knot.interpolation = k.interpolation;
    gradient->InsertKnot(knot);
  }
  // The two knots of the new ramp are replaced, not added to, so the count stays 2.
  ramp.SetGradient(Param("gradient"), gradient);
  Gradient::Free(gradient);
  const OwnedGradient read = ramp.GetGradient(Param("gradient"));
  for (const auto& l : hosttest::ConsoleLines()) std::cerr << "L: " << l << "\n";
  ASSERT_NE(read.data, nullptr);
  ASSERT_EQ(read.data->GetKnotCount(), 2);
  const GradientKnot first = read.data->GetKnot(0), second = read.data->GetKnot(1);
  EXPECT_EQ(first.pos, 0.1);
  EXPECT_EQ(first.interpolation, 8) << "blend";
  // Code 4 becomes the id smoothknot when written, and that id reads as 2, so the code does not
  // survive the round trip.
  EXPECT_EQ(second.interpolation, 2) << "code 4 is written as smoothknot";
  EXPECT_EQ(second.col, Vector(0.9, 0.5, 0.25));
  EXPECT_EQ(first.bias, 0.3);
  EXPECT_EQ(first.brightness, 1.0);
  EXPECT_EQ(first.index, 0);
  ramp.SetGradient(Param("gradient"), nullptr);
  EXPECT_EQ(ramp.GetGradient(Param("gradient")).data->GetKnotCount(), 2) << "a null curve changes nothing";
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(GraphNodes, AFailedRemovalOfTheOldKnotsStopsTheWrite) {
  // A colour ramp of three knots; the host refuses the removal of the second.
  OstrelGraphShaderNode ramp(AddNode(kRampRgb), true);
  OstrelGraphTransaction edit(&ramp);
  // Makes a gradient with a knot at each position. The caller owns it and frees it after the
  // write.
  const auto gradientOf = [](std::initializer_list<Float> positions) {
    Gradient* gradient = Gradient::Alloc();
    for (Float position : positions) {
      GradientKnot knot;
      knot.pos = position;
      gradient->InsertKnot(knot);
    }
    return gradient;
  };
  Gradient* three = gradientOf({0.1, 0.5, 0.9});
  ramp.SetGradient(Param("gradient"), three);
  Gradient::Free(three);
  // The knots of a gradient are direct children of its port, whereas a spline keeps them in a
  // points group one level down.
  const maxon::GraphNode port = ramp.GetGraphNode().FindChild(NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS)
                                    .GetValue().FindChild(maxon::Id("gradient"), maxon::NODE_KIND::ALL_MASK).GetValue();
  // Asks the graph again on each call, so it can be used before and after the failing write.
  const auto knotCount = [&] {
    std::vector<maxon::GraphNode> knots;
    EXPECT_TRUE(port.GetChildren(knots, maxon::NODE_KIND::ALL_MASK));
    return knots.size();
  };
  ASSERT_EQ(knotCount(), 3u);
  ASSERT_TRUE(hosttest::ConsoleLines().empty());
  Gradient* one = gradientOf({0.5});
  // Lets one removal pass and refuses the next; -1 switches this off again straight after the
  // write.
  host_testing::RefuseGraphRemovalAfter(1);
  ramp.SetGradient(Param("gradient"), one);
  host_testing::RefuseGraphRemovalAfter(-1);
  Gradient::Free(one);
  // The first knot is gone; the write stopped at the second: the third stays and no new
  // knot was added.
  EXPECT_EQ(knotCount(), 2u);
  const auto lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | Failed to set gradient parameter 'com.quandrel.ostrel.shader.ramp_rgb.gradient': ", 0), 0u)
      << lines[0];
}

TEST_F(GraphNodes, TransactionsCommitAndNameTheMaterialOnFailure) {
  OstrelGraphShaderNode node(AddNode(kTestShader), true);
  {
    // The commit happens in the destructor, at the end of the block, so the value is checked after
    // it.
    OstrelGraphTransaction edit(&node);
    node.SetFloat(Param("amount"), 0.9);
  }
  EXPECT_EQ(node.GetFloat(Param("amount")), 0.9) << "committed";

  host_testing::RefuseGraphCommits(true);
  {
    // A destructor cannot return an error, so the refused commit is reported on the console with
    // the material's name.
    OstrelGraphTransaction edit(&node);
    node.SetFloat(Param("amount"), 0.1);
  }
  host_testing::RefuseGraphCommits(false);
  EXPECT_EQ(hosttest::ConsoleLines(), std::vector<std::string>{"[tamrik] ERROR | Failed to end transaction to modify "
                                                                "material Node: The graph refused the changes. "});

  // The loop supplies a null that has the node pointer type, which picks the constructor taking a
  // node. A scope without a usable graph stays closed instead of failing.
  for (const OstrelShaderNode* closed : std::vector<const OstrelShaderNode*>{nullptr}) EXPECT_FALSE(OstrelGraphTransaction(closed).IsOpen());
  OstrelGraphShaderNode invalid;
  EXPECT_FALSE(OstrelGraphTransaction(&invalid).IsOpen());
  EXPECT_FALSE(OstrelGraphTransaction(maxon::GraphModelRef()).IsOpen());

  // Moving onto an open scope rolls that one back.
  OstrelGraphTransaction outer(graph);
  node.SetFloat(Param("amount"), 0.2);
  // The new scope is opened while the first is still open. The move then rolls the first one back
  // together with its 0.2, and the value committed at the start of the test, 0.9, is in force
  // again.
  outer = OstrelGraphTransaction(graph);
  EXPECT_EQ(node.GetFloat(Param("amount")), 0.9);
}

TEST_F(GraphNodes, PortsOfGraphNodesAndNodeMaterials) {
  const maxon::GraphNode graphNode = AddNode(kTestShader);
  const maxon::GraphNode tint = graphNode.FindChild(NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS)
                                    .GetValue().FindChild(maxon::Id("tint"), maxon::NODE_KIND::ALL_MASK).GetValue();
  // Built from a port node, the key takes its name from that port and gets id -1, so it is matched
  // by name.
  OstrelShaderPort byPort(graphNode, tint);
  EXPECT_EQ(byPort.param.id, -1);
  EXPECT_EQ(byPort.param.name, maxon::Id("tint"));
  ASSERT_NE(byPort.node, nullptr);
  EXPECT_EQ(byPort.node->GetKind(), OSTREL_NODE_KIND_GRAPH);
  // This port is built from a name alone and has its own wrapper, yet that wrapper equals the
  // other because both stand for the same graph node.
  OstrelShaderPort copy = OstrelShaderPort(graphNode, maxon::Id("amount"));
  EXPECT_TRUE(copy.node->IsEqual(*byPort.node));

  EXPECT_TRUE(IsOstrelNodeMaterial(material));
  EXPECT_TRUE(OstrelShaderNetwork::IsOstrelMaterial(material));
  std::vector<OstrelShaderNode*> selected;
  OstrelShaderNetwork::GetSelectedNodes(material, selected);
  EXPECT_TRUE(selected.empty());
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  standard->SetName(String("Plain"));
  doc->InsertMaterial(standard);
  EXPECT_FALSE(IsOstrelNodeMaterial(standard));
  EXPECT_FALSE(OstrelShaderNetwork::IsOstrelMaterial(standard));
  // A material of another type leaves a console line with its name and type, and the list stays
  // empty.
  OstrelShaderNetwork::GetSelectedNodes(standard, selected);
  EXPECT_EQ(hosttest::ConsoleLines(), std::vector<std::string>{"[tamrik] ERROR | Unexpected material type in "
                                                                "OstrelShaderNetwork::GetSelectedNodes: Plain (Material)"});

  hosttest::ClearConsole();
  // With the node space refused, AllocMaterial has to return null instead of a material without a
  // graph.
  host_testing::RefuseNodeSpaces(true);
  EXPECT_EQ(OstrelShaderNetwork::AllocMaterial(0, String("x")), nullptr);
  host_testing::RefuseNodeSpaces(false);
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] ERROR | Failed to add Ostrel node space to new Node Material: ", 0), 0u);
  // Kinds 0 and 1 are the ones this test gets a material for; 2 gives null.
  EXPECT_EQ(OstrelShaderNetwork::AllocMaterial(2, String("x")), nullptr);
  // The fixture loads just the node space module, so the doubles are registered before a material
  // of kind 1 is requested.
  shader_doubles::RegisterShaderNetworkDoubles();
  BaseMaterial* legacy = OstrelShaderNetwork::AllocMaterial(1, String("Legacy"));
  ASSERT_NE(legacy, nullptr);
  EXPECT_EQ(legacy->GetName(), String("Legacy"));
  EXPECT_TRUE(OstrelShaderNetwork::IsOstrelMaterial(legacy));
  // This material was not inserted into a document, so the test has to free it itself.
  BaseMaterial::Free(legacy);
}

TEST_F(GraphNodes, NodesOfCoreEntriesCarryTheirParameters) {
  // Keys from the parameter table and keys with a name alone are mixed on purpose; both must find
  // the same ports.
  OstrelGraphShaderNode image(AddNode(ShaderNodeId("image")), true);
  EXPECT_EQ(image.GetTypeId(), 262700200);
  EXPECT_TRUE(image.GetFilename(ShaderParamTable::image::FILENAME).GetString().IsEmpty());
  EXPECT_EQ(image.GetString(Param("color_space")), String("auto"));
  EXPECT_EQ(image.GetFloat(Param("sscale")), 1.0);
  EXPECT_TRUE(image.HasOutputPort(Param("output")));

  OstrelGraphShaderNode reference(AddNode(ShaderNodeId("reference")), true);
  EXPECT_EQ(reference.GetTypeId(), 1491778796);
  EXPECT_TRUE(reference.HasOutputPort(Param("shader")));
  EXPECT_TRUE(reference.HasOutputPort(Param("displacement")));
  BaseMaterial* other = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(other);
  {
    // Opened on the reference node, the scope also covers the write to the image, since both nodes
    // are in one graph.
    OstrelGraphTransaction edit(&reference);
    // The key carries an id and a name here, and the link is read back below by name alone.
    reference.SetLink(Param(200, "ref"), other);
    image.SetFilename(ShaderParamTable::image::FILENAME, Filename("/maps/b.png"));
  }
  EXPECT_EQ(reference.GetLink(Param("ref")), other);
  EXPECT_EQ(image.GetFilename(Param("filename")).GetString(), String("/maps/b.png"));
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST(NodeGraphNames, IdsNamesAndKnots) {
  EXPECT_EQ(ShaderNodeId("image"), maxon::Id("com.quandrel.ostrel.shader.image"));
  EXPECT_TRUE(ShaderNodeId("").IsEmpty());
  struct NameCase {
    const char* portId;
    const char* name;
  };
  for (const NameCase& c : {NameCase{"a/b/com.x.standard_surface.base_color", "base_color"},
                            NameCase{"com.quandrel.ostrel.shader.image@2", "image"}, NameCase{"plain@v1", "plain"},
                            NameCase{"a.b@x.c", "c"}, NameCase{"", ""}})
    EXPECT_EQ(PortIdParamName(maxon::String(c.portId)), c.name) << c.portId;
  // Path and suffix do not enter the id: this is the type id the reference node reports in the
  // test above.
  EXPECT_EQ(ParamIdOfPortId(maxon::String("x/com.quandrel.ostrel.shader.reference@4")), 1491778796);
  EXPECT_EQ(ParamIdOfPortId(maxon::String("")), 0);
  // A leading output, param or oxparam is removed together with its dot, and upper case is
  // accepted for output. The word must end there, so "outputs" is kept whole, while "output" alone
  // leaves an empty name.
  for (const NameCase& c : {NameCase{"output", ""}, NameCase{"OUTPUT.r", "r"}, NameCase{"param.13000", "13000"},
                            NameCase{"oxparam.x", "x"}, NameCase{"outputs", "outputs"}})
    EXPECT_EQ(PortNameToParamName(c.portId), c.name) << c.portId;
  EXPECT_EQ(IndexedPortName("objects", 12), maxon::Id("objects_12"));
  struct KnotCase {
    const char* id;
    Int32 code;
  };
  // These six pairs convert both ways without loss.
  for (const KnotCase& k : {KnotCase{"cubicknot", 0}, KnotCase{"cubicbias", 1}, KnotCase{"smoothknot", 2},
                            KnotCase{"linearknot", 3}, KnotCase{"none", 5}, KnotCase{"blend", 8}}) {
    EXPECT_EQ(KnotTypeFromId(maxon::Id(k.id)), k.code) << k.id;
    EXPECT_EQ(KnotIdFromType(k.code), maxon::Id(k.id)) << k.code;
  }
  // An unknown id and an empty one both fall back to 2, the code of smoothknot.
  EXPECT_EQ(KnotTypeFromId(maxon::Id("other")), 2);
  EXPECT_EQ(KnotTypeFromId(maxon::Id()), 2);
  // The codes 4, 6, 7 and 9 have no id of their own and are written as smoothknot, so they read
  // back as 2.
  for (Int32 code : {2, 4, 6, 7, 9}) EXPECT_EQ(KnotIdFromType(code), maxon::Id("smoothknot")) << code;
}

TEST(NodeGraphNames, ClassicAndHostValues) {
  // The lower 32 bits of 4294967297 are 1, as with GetInt32 on a node.
  EXPECT_EQ(DataToGeData(maxon::Data((Int64(1) << 32) + 1)).GetInt32(), 1);
  EXPECT_EQ(DataToGeData(maxon::Data(true)).GetInt32(), 1);
  // Alpha is dropped on the way to a classic vector, and a two-part vector gets 0 as its third
  // part.
  EXPECT_EQ(DataToGeData(maxon::Data(maxon::ColorA{0.1, 0.2, 0.3, 0.4})).GetVector(), Vector(0.1, 0.2, 0.3));
  EXPECT_EQ(DataToGeData(maxon::Data(Vector2d{1, 2})).GetVector(), Vector(1, 2, 0));
  EXPECT_TRUE(DataToGeData(maxon::Data()).IsNil());
  // Strings convert in one direction only: this way gives nil, while a classic string does become
  // a host string below.
  EXPECT_TRUE(DataToGeData(maxon::Data(maxon::String("x"))).IsNil());
  EXPECT_EQ(*GeDataToData(GeData(BaseTime(3.0, 2.0))).GetTypedPtr<maxon::TimeValue>(), maxon::TimeValue{1.5});
  // The width is kept here. Widening to 64 bits depends on a port's type, which this function does
  // not know.
  EXPECT_EQ(*GeDataToData(GeData(Int32(4))).GetTypedPtr<Int32>(), 4);
  EXPECT_EQ(GeDataToData(GeData(String("t"))).GetTypedPtr<maxon::String>()->GetUtf8(), "t");
  EXPECT_TRUE(GeDataToData(GeData()).IsEmpty());
}

TEST(NodeGraphNames, ParameterKeysCarryHashedIds) {
  struct Case {
    // A reference, so the checks read the table's own key objects and not copies of them.
    const OstrelShaderParam& key;
    Int32 id;
    const char* name;
  };
  // The id depends on the node as well as on the name: "normal" is 244376085 for standard_surface
  // and 1554257242 for bump2d. A changed id would no longer match keys that carry the id alone.
  // OUTPUT has id 0 and is found by its name.
  const Case cases[] = {
      {ShaderParamTable::bump2d::BUMP_HEIGHT, 149592681, "bump_height"},
      {ShaderParamTable::standard_surface::BASE_COLOR, 1044225467, "base_color"},
      {ShaderParamTable::standard_surface::BASE, 1182964519, "base"},
      {ShaderParamTable::standard_surface::NORMAL, 244376085, "normal"},
      {ShaderParamTable::layer_rgba::INPUT1, 219029452, "input1"},
      {ShaderParamTable::layer_rgba::MIX1, 248129558, "mix1"},
      {ShaderParamTable::bump2d::NORMAL, 1554257242, "normal"},
      {ShaderParamTable::displacement::MODE, 1127687121, "mode"},
      {ShaderParamTable::image::FILENAME, 1737748425, "filename"},
      {ShaderParamTable::displacement::NORMAL_INPUT, 737403364, "normal_displacement_input"},
      {ShaderParamTable::displacement::NORMAL_SCALE, 748850620, "normal_displacement_scale"},
      {ShaderParamTable::displacement::NORMAL_ZERO_VALUE, 1762879056, "normal_displacement_zero_value"},
      {ShaderParamTable::displacement::VECTOR_INPUT, 382360462, "vector_displacement_input"},
      {ShaderParamTable::displacement::VECTOR_SCALE, 393807718, "vector_displacement_scale"},
      {ShaderParamTable::displacement::VECTOR_COLOR_TO_SIGNED, 529719848, "vector_displacement_color_to_signed"},
      {ShaderParamTable::displacement::VECTOR_SPACE, 394274602, "vector_displacement_space"},
      {ShaderParamTable::displacement::VECTOR_ORDER, 389606138, "vector_displacement_order"},
      {ShaderParamTable::displacement::VECTOR_INVERT_X, 1503438317, "vector_displacement_invert_x"},
      {ShaderParamTable::displacement::VECTOR_INVERT_Y, 1503438318, "vector_displacement_invert_y"},
      {ShaderParamTable::displacement::VECTOR_INVERT_Z, 1503438319, "vector_displacement_invert_z"},
      {ShaderParamTable::OUTPUT, 0, "output"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key.id, c.id) << c.name;
    EXPECT_EQ(c.key.name, maxon::Id(c.name)) << c.name;
  }
  // A table key matches the id-only keys of graph-view ports and the name-only keys of graph ports.
  EXPECT_TRUE(ShaderParamTable::bump2d::BUMP_HEIGHT == OstrelShaderParam(149592681));
  EXPECT_TRUE(ShaderParamTable::bump2d::BUMP_HEIGHT == OstrelShaderParam("bump_height"));
}

}  // namespace

}  // namespace graph_shader_node_test
