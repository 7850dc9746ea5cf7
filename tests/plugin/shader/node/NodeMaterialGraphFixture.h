// A node material of the renderer's node space in the active document, with the end node and
// shader nodes the plug-in's start registers, and helpers that edit the graph in committed
// transactions as a user's edits would be (each commit notifies the graph's observers).
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "host_testing.h"
#include "host_testing_nodes.h"
#include "host_testing_nodesystem.h"
#include "maxon/graph.h"
#include "maxon/nodesystemmanager.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/NodeSystemObserverRegistry.h"
#include "support/NodeSpaceModule.h"

namespace node_graph_test {

// A port of a node template, for the test doubles of nodes the plug-in does not register.
inline host_testing::NodeTemplatePort Port(const char* id, maxon::Data value = maxon::Data()) {
  return host_testing::NodeTemplatePort{maxon::Id(id), value.GetType(), value, {}, nullptr};
}

inline maxon::Data Rgb(double r, double g, double b) { return maxon::Data(maxon::Color{r, g, b}); }

// Hand-made templates of the end node and of shader nodes with the ports the viewport and
// preview tests were written against; kept for those tests until they read the plug-in's
// own nodes.
inline void RegisterHandMadeTemplates() {
  using host_testing::NodeTemplate;
  const maxon::Data grey = Rgb(0.8, 0.8, 0.8), white = Rgb(1, 1, 1), black = Rgb(0, 0, 0);
  NodeTemplate end;
  end.inputs = {Port("shader"), Port("displacement"), Port("viewport"),
                Port("alpha", maxon::Data(maxon::ColorA{1, 1, 1, 1})), Port("viewport_preview", maxon::Data(true)),
                Port("render_preview", maxon::Data(true)), Port("render_shader_previews", maxon::Data(true)),
                Port("preview_scale", maxon::Data(1.0))};
  host_testing::RegisterNodeTemplate(NodeSpaceIds::MATERIAL, end);
  auto shader = [](const char* entry, std::vector<host_testing::NodeTemplatePort> inputs, maxon::DataType output = {}) {
    NodeTemplate node;
    node.inputs = std::move(inputs);
    node.outputs = {host_testing::NodeTemplatePort{maxon::Id("output"), output, maxon::Data(), {}, nullptr}};
    host_testing::RegisterNodeTemplate(maxon::Id(("com.quandrel.ostrel.shader." + std::string(entry)).c_str()), node);
  };
  const maxon::DataType closure = maxon::DataType(NodeSpaceIds::DATATYPE_CLOSURE);
  shader("standard_surface",
         {Port("base", maxon::Data(1.0)), Port("base_color", grey), Port("specular", maxon::Data(1.0)),
          Port("specular_color", white), Port("specular_roughness", maxon::Data(0.2)), Port("specular_IOR", maxon::Data(1.5)),
          Port("emission", maxon::Data(0.0)), Port("emission_color", white), Port("transmission", maxon::Data(0.0)),
          Port("opacity", white), Port("normal", maxon::Data(Vector(0, 0, 0))), Port("metalness", maxon::Data(0.0)),
          Port("material_type", maxon::Data(Int64(0))), Port("subsurface_radius", maxon::Data(Vector(1, 1, 1))),
          Port("uniform_sss_radius", maxon::Data(false))},
         closure);
  shader("openpbr_surface",
         {Port("base_weight", maxon::Data(1.0)), Port("base_color", grey), Port("specular_weight", maxon::Data(1.0)),
          Port("specular_color", white), Port("specular_roughness", maxon::Data(0.3)), Port("specular_ior", maxon::Data(1.5)),
          Port("emission_luminance", maxon::Data(0.0)), Port("emission_color", white),
          Port("transmission_weight", maxon::Data(0.0)), Port("geometry_opacity", maxon::Data(1.0)),
          Port("geometry_normal", maxon::Data(Vector(0, 0, 0))), Port("base_metalness", maxon::Data(0.0)),
          Port("subsurface_weight", maxon::Data(0.0)), Port("geometry_thin_walled", maxon::Data(false)),
          Port("material_type", maxon::Data(Int64(0)))},
         closure);
  shader("car_paint", {Port("base", maxon::Data(1.0)), Port("base_color", grey), Port("specular", maxon::Data(1.0)),
                       Port("specular_color", white), Port("specular_roughness", maxon::Data(0.2)),
                       Port("specular_IOR", maxon::Data(1.5))},
         closure);
  shader("mix_shader", {Port("shader1"), Port("shader2"), Port("mix", maxon::Data(0.5))}, closure);
  shader("standard_hair", {Port("base_color", white), Port("melanin", maxon::Data(1.0))}, closure);
  shader("standard_volume", {Port("density", maxon::Data(1.0)), Port("scatter_color", grey)}, closure);
  shader("image", {Port("filename", maxon::Data(maxon::Url())), Port("multiply", maxon::Data(1.0)), Port("name", maxon::Data(maxon::String())),
                   Port("sscale", maxon::Data(1.0)), Port("tscale", maxon::Data(1.0)), Port("uniform_scale", maxon::Data(false)),
                   Port("color_correct.gamma", maxon::Data(1.0))},
         maxon::GetDataType<maxon::Color>());
  shader("color_correct", {Port("input", black), Port("gamma", maxon::Data(1.0))}, maxon::GetDataType<maxon::Color>());
  shader("normal_map", {Port("input", maxon::Data(Vector(0, 0, 0)))}, maxon::GetDataType<Vector>());
  shader("bump2d", {Port("bump_map", maxon::Data(0.0))}, maxon::GetDataType<Vector>());
  shader("uv_transform", {Port("passthrough", black), Port("scale_frame", maxon::Data(Vector2d{1, 1})),
                          Port("uniform_scale", maxon::Data(false))},
         maxon::GetDataType<maxon::Color>());
  shader("layer_rgba", {Port("input1", black), Port("enable1", maxon::Data(false)), Port("input2", black),
                        Port("enable2", maxon::Data(false))},
         maxon::GetDataType<maxon::Color>());
  shader("displacement", {Port("input", maxon::Data(0.0)), Port("mode", maxon::Data(Int64(0)))},
         maxon::GetDataType<Vector>());
  shader("vector_to_rgb", {Port("input", maxon::Data(Vector(0, 0, 0)))}, maxon::GetDataType<maxon::Color>());
  shader("reference", {Port("ref", maxon::Data(maxon::ElementLink{}))}, closure);
  shader("noise", {Port("scale", maxon::Data(Vector(1, 1, 1))), Port("uniform_scale", maxon::Data(false))},
         maxon::GetDataType<Float64>());
}

template <class Base = ::testing::Test>
class NodeMaterialGraphTest : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    if (HandMadeNodes()) {
      RegisterHandMadeTemplates();
    } else {
      BeforeNodeSpaceStarts();
      nodeSpace.emplace(StartedNodes());
    }
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
    doc->InsertMaterial(material);
    graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    if (HandMadeNodes()) Edit([&] { end = graph.AddChild(maxon::Id("material"), NodeSpaceIds::MATERIAL).GetValue(); });
    else end = OstrelShaderNetwork::GetGraphEndNode(graph);
    ASSERT_TRUE(end.IsValid()) << "a new node material brings its end node";
    hosttest::ClearConsole();
  }
  void TearDown() override {
    GetNodeSystemObserverRegistry().Clear();
    host_testing::DiscardMainThreadJobs();
    host_testing::RefuseMainThreadJobs(false);
    host_testing::RefuseModificationListing(false);
    host_testing::RefuseGraphCommits(false);
    host_testing::RefuseGraphRequests(false);
    (void)host_testing::TakeTransactionUndoModes();
    if (HandMadeNodes()) host_testing::ClearNodeTemplates();
    KillDocument(doc);
    nodeSpace.reset();
    Base::TearDown();
  }

  // Runs before the plug-in's node space starts: the renderer entries and metadata a test's
  // shader nodes are registered from.
  virtual void BeforeNodeSpaceStarts() {}
  // The nodes the node space starts with: its shader nodes, or only its end node for a test
  // of a node whose double it registers itself.
  virtual NodeSpaceModule::Nodes StartedNodes() const { return NodeSpaceModule::Nodes::ShaderNodes; }
  // Whether the test runs on the hand-made templates instead of the plug-in's node space.
  virtual bool HandMadeNodes() const { return false; }

  // Runs the edits in one committed transaction.
  template <class Edits>
  void Edit(Edits edits, const maxon::GraphModelRef& in = {}) {
    const maxon::GraphModelRef& target = in.IsValid() ? in : graph;
    maxon::GraphTransaction transaction = target.BeginTransaction().GetValue();
    edits();
    const maxon::Result<void> committed = transaction.Commit();
    ASSERT_TRUE(committed) << committed.GetError().GetMessage().GetUtf8();
  }

  // A node of the renderer shader entry; its id ("<entry>@<n>") gives its shader type.
  maxon::GraphNode Add(const char* entry, const maxon::GraphModelRef& in = {}) {
    const maxon::GraphModelRef& target = in.IsValid() ? in : graph;
    const std::string id = std::string(entry) + "@" + std::to_string(++added);
    maxon::Result<maxon::GraphNode> node =
        target.AddChild(maxon::Id(id.c_str()), maxon::Id(("com.quandrel.ostrel.shader." + std::string(entry)).c_str()));
    EXPECT_TRUE(node) << node.GetError().GetMessage().GetUtf8();
    return node ? node.GetValue() : maxon::GraphNode();
  }

  static maxon::GraphNode PortOf(const maxon::GraphNode& node, const char* name) {
    maxon::Result<maxon::GraphNode> port = OstrelShaderNetwork::FindGraphPort(node, name);
    EXPECT_TRUE(port && port.GetValue().IsValid()) << name;
    return port ? port.GetValue() : maxon::GraphNode();
  }
  static void Wire(const maxon::GraphNode& from, const char* out, const maxon::GraphNode& to, const char* in) {
    const maxon::Result<void> connected = PortOf(from, out).Connect(PortOf(to, in));
    ASSERT_TRUE(connected) << connected.GetError().GetMessage().GetUtf8();
  }
  static void SetPort(const maxon::GraphNode& node, const char* name, const maxon::Data& value) {
    const maxon::Result<void> set = PortOf(node, name).SetValue(maxon::graph_attributes::DEFAULT_VALUE, value);
    ASSERT_TRUE(set) << set.GetError().GetMessage().GetUtf8();
  }
  template <class T>
  static T Value(const maxon::GraphNode& node, const char* name) {
    const maxon::Result<maxon::Data> value = PortOf(node, name).GetValue(maxon::graph_attributes::EFFECTIVE_VALUE);
    const T* typed = value ? value.GetValue().GetTypedPtr<T>() : nullptr;
    EXPECT_NE(typed, nullptr) << name;
    return typed ? *typed : T();
  }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
  maxon::GraphNode end;
  int added = 0;
  std::optional<NodeSpaceModule> nodeSpace;
};

inline std::string Text(const maxon::NodePath& path) { return path.ToString().GetUtf8(); }

}  // namespace node_graph_test
