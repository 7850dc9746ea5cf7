// The displacement node: the renderer's normal and vector displacement as one node whose
// mode chooses between them. It carries both shaders' parameters under their own ids; the
// description shows the group of the current mode, and a change of the mode carries the
// displacement input and the scale (values and connections) over to the other mode.
#pragma once
#include "plugin/shader/OstrelShaderGvOperatorData.h"

class OstrelShaderNode;

// Description groups of the two modes.
enum : Int32 { DISPLACEMENT_NORMAL_GROUP = 2002, DISPLACEMENT_VECTOR_GROUP = 2003 };

// Carries the input and the scale of the previous mode over to the node's current mode;
// works on displacement nodes of either network kind.
void OnDisplacementModeChanged(OstrelShaderNode* node);

class OstrelDisplacementShader : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();

  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  void InitDefaults(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;
  void IsPortParameter(GvNode* node, const DescID& id, const BaseContainer& settings, bool& isPort,
                       Int32& portId) override;
};
