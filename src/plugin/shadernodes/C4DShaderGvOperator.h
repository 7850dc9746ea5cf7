// The legacy shader-network node that puts a host shader (Bitmap, Vertex Map, Substance
// Shader, C4D Noise) into a renderer shader network (operator ID_C4D_SHADER_GV_OPERATOR). It
// owns the host shader as its first child shader and links it under C4D_SHADER_NODE_SHADER
// (shader/ShaderNetworkIds.h); the host shader's parameters that map to renderer parameters
// become its input ports. Which types it can wrap, under which names and with which
// parameter map is the host-shader table of the network layer.
#pragma once
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/PluginSharedIds.h"

// Its other operator-container ids are C4D_SHADER_NODE_* of util/ids/PluginSharedIds.h.
class C4DShaderGvOperator : public OstrelShaderGvOperatorData {
public:
  C4DShaderGvOperator() { applyEntryDefaults = false; }
  static NodeData* Alloc();

  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  String GetTitle(GvNode* node) override;
  void InitDefaults(GvNode* node) override;
  BaseList2D* GetPortSource(GvNode* node) override;
  Int32 GetShaderTypeId(GvNode* node) override;
  String GetShaderName(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;
  void SetShaderType(GvNode* node, Int32 typeId, bool flag) override;
  Vector GetNodeColor(GvNode* node) override;
  void IsPortParameter(GvNode* node, const DescID& id, const BaseContainer& settings, bool& isPort,
                       Int32& portId) override;

  // The table entry of the wrapped type; the empty entry for a type the table lacks.
  virtual C4DShaderEntry GetC4DShaderEntry(GvNode* node);
};

// The entry of a host shader type the table does not know.
C4DShaderEntry EmptyC4DShaderEntry();
