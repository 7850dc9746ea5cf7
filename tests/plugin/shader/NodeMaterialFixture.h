// A node material in a document of the plug-in's node space, with the end node and shader
// nodes its start registers, and helpers that build its graph inside a host transaction.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "host_testing.h"
#include "host_testing_nodes.h"
#include "maxon/graph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "support/NodeSpaceModule.h"

namespace node_material_test {

template <class Base = ::testing::Test>
class NodeMaterialTest : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    BeforeNodeSpaceStarts();
    nodeSpace.emplace(NodeSpaceModule::Nodes::ShaderNodes);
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
    BaseDocument::Free(doc);
    nodeSpace.reset();
    Base::TearDown();
  }

  // Runs before the plug-in's node space starts: the renderer entries and metadata a test's
  // shader nodes are registered from.
  virtual void BeforeNodeSpaceStarts() {}

  BaseMaterial* NewMaterial(const char* name) {
    BaseMaterial* made = OstrelShaderNetwork::AllocMaterial(0, String(name));
    EXPECT_NE(made, nullptr);
    doc->InsertMaterial(made);
    return made;
  }

  // The end node the node space puts in every new node material.
  maxon::GraphNode EndNode() const { return OstrelShaderNetwork::GetGraphEndNode(graph); }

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

  // A wire as a graph stored by another program may hold it, where the host's graph refuses
  // one: one that closes a loop of connections.
  static void WireAsStored(const maxon::GraphNode& from, const char* out, const maxon::GraphNode& to, const char* in) {
    const maxon::Result<void> connected = host_testing::ConnectAsStored(PortOf(from, out), PortOf(to, in));
    ASSERT_TRUE(connected) << connected.GetError().GetMessage().GetUtf8();
  }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
  maxon::GraphTransaction build;
  std::optional<NodeSpaceModule> nodeSpace;
};

using NodeMaterial = NodeMaterialTest<>;

inline std::string Text(const maxon::NodePath& path) { return path.ToString().GetUtf8(); }

}  // namespace node_material_test
