// Kind 1 of OstrelShaderNode: a node of a legacy graph-view shader network. Typed values
// live in the node's operator container; the name, the document, the change mark and
// SetParameter act on the node itself.
#pragma once
#include "plugin/shader/OstrelBaseShaderNode.h"

class GvNode;

class OstrelGvShaderNode : public OstrelBaseShaderNode {
public:
  explicit OstrelGvShaderNode(GvNode* node);

  OstrelShaderNode* Clone() const override { return new OstrelGvShaderNode(*this); }
  // The node is the root of its master.
  bool IsRootNode() const override;
  // The node's operator describes an output port with the parameter's id.
  bool HasOutputPort(const Param& param) const override;
  // The renderer type id (OstrelShaderNetwork::GetGvShaderTypeId).
  Int32 GetTypeId() const override;
  BaseContainer* GetDataInstance() const override;

  GvNode* GetGvNode() const;
};
