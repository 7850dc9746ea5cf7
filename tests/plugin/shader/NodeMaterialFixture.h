// A node material in a document with the templates of a few renderer shader nodes and the
// end node, and helpers that build its graph inside a host transaction.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "host_testing.h"
#include "host_testing_nodes.h"
#include "maxon/graph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

namespace node_material_test {

inline host_testing::NodeTemplatePort Port(const char* id, maxon::Data value = maxon::Data()) {
  return host_testing::NodeTemplatePort{maxon::Id(id), value.GetType(), value, {}, nullptr};
}

inline void RegisterTemplates() {
  using host_testing::NodeTemplate;
  NodeTemplate end;
  for (const char* root : {"shader", "displacement", "viewport", "alpha"}) end.inputs.push_back(Port(root));
  host_testing::RegisterNodeTemplate(NodeSpaceIds::MATERIAL, end);
  NodeTemplate image;
  image.inputs = {Port("filename"), Port("multiply", maxon::Data(1.0)), Port("offset", maxon::Data(0.0))};
  image.outputs = {Port("output")};
  host_testing::RegisterNodeTemplate(maxon::Id("com.quandrel.ostrel.shader.image"), image);
  NodeTemplate mix;
  mix.inputs = {Port("input1", maxon::Data(0.25)), Port("input2", maxon::Data(0.75)), Port("mix")};
  mix.outputs = {Port("output"), Port("output.r")};
  host_testing::RegisterNodeTemplate(maxon::Id("com.quandrel.ostrel.shader.mix_rgba"), mix);
  NodeTemplate surface;
  surface.inputs = {Port("base_color"), Port("normal")};
  surface.outputs = {Port("output")};
  host_testing::RegisterNodeTemplate(maxon::Id("com.quandrel.ostrel.shader.standard_surface"), surface);
  NodeTemplate reference;
  reference.inputs = {Port("ref", maxon::Data(maxon::ElementLink{}))};
  reference.outputs = {Port("shader"), Port("displacement")};
  host_testing::RegisterNodeTemplate(maxon::Id("com.quandrel.ostrel.shader.reference"), reference);
}

template <class Base = ::testing::Test>
class NodeMaterialTest : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    RegisterTemplates();
    doc = BaseDocument::Alloc();
    material = NewMaterial("Node");
    graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    hosttest::ClearConsole();
  }
  void TearDown() override {
    build = maxon::GraphTransaction();
    host_testing::RefuseGraphCommits(false);
    host_testing::RefuseGraphRequests(false);
    host_testing::RefuseGraphTransactions(false);
    host_testing::ClearNodeTemplates();
    BaseDocument::Free(doc);
    Base::TearDown();
  }

  BaseMaterial* NewMaterial(const char* name) {
    BaseMaterial* made = OstrelShaderNetwork::AllocMaterial(0, String(name));
    EXPECT_NE(made, nullptr);
    doc->InsertMaterial(made);
    return made;
  }

  // Edits below run in one host transaction until Commit.
  void Begin() { build = graph.BeginTransaction().GetValue(); }
  void Commit() { ASSERT_TRUE(build.Commit()); }

  maxon::GraphNode Add(const char* entry, const char* id, const maxon::GraphModelRef& in = {}) {
    const maxon::GraphModelRef& target = in.IsValid() ? in : graph;
    const maxon::Id asset = std::string(entry) == "end" ? NodeSpaceIds::MATERIAL
                            : std::string(entry) == "reroute" ? maxon::REROUTE_NODE_ASSET
                                                              : maxon::Id(("com.quandrel.ostrel.shader." + std::string(entry)).c_str());
    maxon::Result<maxon::GraphNode> node = target.AddChild(maxon::Id(id), asset);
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

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
  maxon::GraphTransaction build;
};

using NodeMaterial = NodeMaterialTest<>;

inline std::string Text(const maxon::NodePath& path) { return path.ToString().GetUtf8(); }

}  // namespace node_material_test
