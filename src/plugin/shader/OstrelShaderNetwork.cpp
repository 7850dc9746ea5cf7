#include "plugin/shader/OstrelShaderNetwork.h"

#include "c4d_graphview.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/shader/ShaderNetworkIds.h"

// ---- node master and requests

GvNodeMaster* OstrelShaderNetwork::GetNodeMaster(BaseList2D* object) {
  if (!object) return nullptr;
  OstrelRequest request(OSTREL_REQUEST_NODE_MASTER);
  request.Send(object);
  BaseList2D* answer = request.Data().GetLink(OSTREL_REQUEST_ANSWER1, object->GetDocument());
  return answer && answer->GetType() == ID_GV_NODEMASTER ? static_cast<GvNodeMaster*>(answer) : nullptr;
}

// ---- type queries

Int32 OstrelShaderNetwork::GetGvShaderTypeId(const GvNode* node) {
  if (!node) return 0;
  if (node->GetOperatorID() == ID_OSTREL_SHADER_GV_OPERATOR)
    return node->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE, 0);
  // Nodes of operators that a renderer shader registered itself take their type from the
  // shader registry; that lookup joins here with the registry.
  return 0;
}

Int32 OstrelShaderNetwork::GetGvC4DShaderId(const GvNode* node) {
  if (!node || node->GetOperatorID() != ID_C4D_SHADER_GV_OPERATOR) return 0;
  return node->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE, 0);
}

Int32 OstrelShaderNetwork::GetGvNodeTypeId(const GvNode* node) {
  if (!node) return 0;
  switch (node->GetOperatorID()) {
    case ID_REFERENCE_GV_OPERATOR: return 0;
    case ID_C4D_SHADER_GV_OPERATOR: return GetGvC4DShaderId(node);
    default: return GetGvShaderTypeId(node);
  }
}

// ---- node lists

void OstrelShaderNetwork::CollectGvNodesRecursive(GvNode* node, std::vector<GvNode*>& list) {
  // Iterative over siblings so that long flat networks do not deepen the stack.
  for (; node; node = node->GetNext()) {
    list.push_back(node);
    CollectGvNodesRecursive(node->GetDown(), list);
  }
}

void OstrelShaderNetwork::CollectGvNodes(GvNodeMaster* master, std::vector<GvNode*>& list) {
  if (!master || !master->GetRoot()) return;
  CollectGvNodesRecursive(master->GetRoot()->GetDown(), list);
}

void OstrelShaderNetwork::GetGvNodes(BaseList2D* object, std::vector<GvNode*>& list) {
  CollectGvNodes(GetNodeMaster(object), list);
}
