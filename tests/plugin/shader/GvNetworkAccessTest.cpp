// The graph-view layer of the shader network access: node masters, node types and walks.
#include <gtest/gtest.h>

#include <vector>

#include "support/ShaderNetworkDoubles.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"

using namespace shader_doubles;

namespace {

class GvNetworkAccess : public ::testing::Test {
protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    material = AllocNetworkMaterial("Net");
    ASSERT_NE(material, nullptr);
    doc->InsertMaterial(material);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    ASSERT_NE(master, nullptr);
  }
  void TearDown() override { BaseDocument::Free(doc); }

  GvNode* Add(Int32 op, GvNode* parent = nullptr) {
    GvNode* node = master->CreateNode(parent, op);
    EXPECT_NE(node, nullptr) << op;
    return node;
  }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};

TEST_F(GvNetworkAccess, NodeMasterComesOnlyFromElementsThatAnswer) {
  EXPECT_EQ(master->GetOwner(), material);
  EXPECT_EQ(master->GetDocument(), doc);
  EXPECT_EQ(master->GetRoot()->GetNodeMaster(), master);
  EXPECT_EQ(master->GetRoot()->GetOperatorID(), ID_GV_OPERATOR_GROUP);

  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(standard);
  EXPECT_EQ(OstrelShaderNetwork::GetNodeMaster(standard), nullptr) << "nobody answers request 1014";
  EXPECT_EQ(OstrelShaderNetwork::GetNodeMaster(nullptr), nullptr);
}

TEST_F(GvNetworkAccess, NodeTypeIdsByOperator) {
  GvNode* generic = Add(ID_OSTREL_SHADER_GV_OPERATOR);
  generic->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, OSTREL_TYPE_IMAGE);
  GvNode* hostShader = Add(ID_C4D_SHADER_GV_OPERATOR);
  hostShader->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, 1011116);
  GvNode* reference = Add(ID_REFERENCE_GV_OPERATOR);
  reference->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, 77);
  GvNode* foreign = Add(kForeignOperator);
  foreign->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, 78);

  struct Case {
    const GvNode* node;
    Int32 shaderType, hostShader, nodeType;
  };
  const Case cases[] = {
      {generic, OSTREL_TYPE_IMAGE, 0, OSTREL_TYPE_IMAGE},
      {hostShader, 0, 1011116, 1011116},
      {reference, 0, 0, 0},
      {foreign, 0, 0, 0},
      {nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Int32 op = c.node ? c.node->GetOperatorID() : -1;
    EXPECT_EQ(OstrelShaderNetwork::GetGvShaderTypeId(c.node), c.shaderType) << op;
    EXPECT_EQ(OstrelShaderNetwork::GetGvC4DShaderId(c.node), c.hostShader) << op;
    EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(c.node), c.nodeType) << op;
  }
}

TEST_F(GvNetworkAccess, NodesAreListedDepthFirstWithoutTheRoot) {
  GvNode* a = Add(ID_OSTREL_SHADER_GV_OPERATOR);
  GvNode* b = Add(ID_OSTREL_SHADER_GV_OPERATOR);
  GvNode* a1 = Add(ID_OSTREL_SHADER_GV_OPERATOR, a);
  GvNode* a2 = Add(ID_OSTREL_SHADER_GV_OPERATOR, a);
  GvNode* a11 = Add(ID_OSTREL_SHADER_GV_OPERATOR, a1);

  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  EXPECT_EQ(nodes, (std::vector<GvNode*>{a, a1, a11, a2, b}));

  std::vector<GvNode*> fromA1;
  OstrelShaderNetwork::CollectGvNodesRecursive(a1, fromA1);
  EXPECT_EQ(fromA1, (std::vector<GvNode*>{a1, a11, a2})) << "the node, below it, then its following siblings";

  std::vector<GvNode*> none = {a};
  OstrelShaderNetwork::GetGvNodes(nullptr, none);
  OstrelShaderNetwork::CollectGvNodes(nullptr, none);
  EXPECT_EQ(none, (std::vector<GvNode*>{a})) << "only appended to";
}

}  // namespace
