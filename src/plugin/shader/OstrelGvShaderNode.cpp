/*
 * Answers a shader node's questions from the graph-view node held in the base class's object
 * pointer; for a null node, IsRootNode and HasOutputPort give false and GetDataInstance gives
 * null.
 */
#include "plugin/shader/OstrelGvShaderNode.h"

#include "c4d_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"

OstrelGvShaderNode::OstrelGvShaderNode(GvNode* node) : OstrelBaseShaderNode(OSTREL_NODE_KIND_GV, node) {}

GvNode* OstrelGvShaderNode::GetGvNode() const { return static_cast<GvNode*>(object); }

bool OstrelGvShaderNode::IsRootNode() const {
  GvNode* node = GetGvNode();
  GvNodeMaster* master = node ? node->GetNodeMaster() : nullptr;
  return master && master->GetRoot() == node;
}

bool OstrelGvShaderNode::HasOutputPort(const Param& param) const {
  GvNode* node = GetGvNode();
  GvPortDescription pd;
  // The description is fetched to learn whether the port exists; its contents are dropped.
  return node && node->GetPortDescription(GV_PORT_OUTPUT, param.id, &pd);
}

Int32 OstrelGvShaderNode::GetTypeId() const { return OstrelShaderNetwork::GetGvShaderTypeId(GetGvNode()); }

BaseContainer* OstrelGvShaderNode::GetDataInstance() const {
  GvNode* node = GetGvNode();
  return node ? node->GetOpContainerInstance() : nullptr;
}
