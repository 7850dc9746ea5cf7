// A shader-network material with the plug-in's graph-view shader nodes (from the shader
// graph node fixture), plus a node material of the same document whose shader nodes are
// the ones the plug-in's start registers, and helpers to read both kinds of network.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "host_testing_nodes.h"
#include "maxon/nodespaces.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shadernodes/ShaderGraphNodeFixture.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "support/NodeSpaceModule.h"

class ConversionTest : public ShaderGraphNodeTest {
protected:
  void SetUp() override {
    ShaderGraphNodeTest::SetUp();
    // Retired shader types, as the inputs of the nodes of old documents know them.
    static const int malformed = OxTestingAddEntryTable("retired_shaders", R"(
entry layer shader RGBA
  param layer1 RGBA 0 0 0 1
  param layer2 RGBA 0 0 0 1
  param layer3 RGBA 0 0 0 1
entry hair shader CLOSURE
  param rootcolor RGB 0 0 0
  param tipcolor RGB 0 0 0
entry vector_displacement shader VECTOR
  param displacement FLOAT 0
  param scale FLOAT 1
)");
    ASSERT_EQ(malformed, 0);
    // The ramps, the displacement and the OSL node have graph-view nodes of their own (the
    // displacement's a foreign operator here: it takes any port). The curvature shader is kept
    // out of the node editor, so no node of the node space stands for it.
    folders.AddFile("plugins/conversion_test.mtd", R"(
node curvature
c4d_visible_in_editor BOOL false
node ramp_rgb
c4d_node_id INT 1034229
node displacement
c4d_node_id INT 1999502
node osl
c4d_node_id INT 1050718
)");
    // The renderer's node space with its end node and shader nodes, as the plug-in's start
    // registers them.
    nodeSpace.emplace(NodeSpaceModule::Nodes::ShaderNodes);
  }
  void TearDown() override {
    nodeSpace.reset();
    ShaderGraphNodeTest::TearDown();
  }

  // A renderer node material in the document, its graph read.
  BaseMaterial* NodeMaterial(const char* name) {
    BaseMaterial* made = OstrelShaderNetwork::AllocMaterial(0, String(name));
    doc->InsertMaterial(made);
    return made;
  }
  static maxon::GraphModelRef Graph(BaseMaterial* nodeMaterial) {
    return nodeMaterial->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  }
  // A wrapped new shader node of the node material's graph (inside its own transaction).
  static std::unique_ptr<OstrelShaderNode> GraphNode(BaseMaterial* nodeMaterial, const char* entry, const char* name) {
    OstrelMaterialGraph network;
    network.graph = Graph(nodeMaterial);
    OstrelGraphTransaction edit(network);
    std::unique_ptr<OstrelShaderNode> node(
        OstrelShaderNetwork::CreateShaderNode(network, kOstrelShaderNodeId, ParamIdHash(entry), 0, 0, nullptr));
    EXPECT_TRUE(node && node->IsValid()) << entry;
    if (node) node->SetName(String(name));
    return node;
  }

  // The node named so in the graph-view network; null when none.
  GvNode* Named(const char* name) const {
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::CollectGvNodes(master, nodes);
    for (GvNode* node : nodes)
      if (node->GetName().GetUtf8() == name) return node;
    return nullptr;
  }
  // What feeds a GV input: the source node and its port's main id (null and -1 when free).
  static std::pair<GvNode*, Int32> Source(GvNode* node, Int32 inputId) {
    GvNode* source = nullptr;
    GvPort* port = nullptr;
    OstrelShaderNetwork::GetGvInputSource(node, inputId, source, port);
    return {source, port ? port->GetMainID() : -1};
  }
  static std::string Name(const GvNode* node) { return node ? node->GetName().GetUtf8() : std::string(); }

  std::optional<NodeSpaceModule> nodeSpace;
};
