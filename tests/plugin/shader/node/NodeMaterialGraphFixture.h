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

template <class Base = ::testing::Test>
class NodeMaterialGraphTest : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    BeforeNodeSpaceStarts();
    nodeSpace.emplace(StartedNodes());
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    material = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
    doc->InsertMaterial(material);
    graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    end = OstrelShaderNetwork::GetGraphEndNode(graph);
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
    const maxon::Result<void> set = PortOf(node, name).SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value);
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
