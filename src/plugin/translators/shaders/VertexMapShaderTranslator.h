// The host's vertex-map shader (or a node material's "c4d_vertex_map" node) -> a renderer
// user-data lookup of the map the geometry writes as "vmap_<name>": "user_data_float" for a
// weight map, "user_data_rgba" for a vertex-colour map. An inverted map passes through a
// "complement" node; a weight map ends in a "float_to_rgba" node, which is then the node other
// translators link (GetNode).
#pragma once
#include "plugin/translators/shaders/AbstractC4DShaderTranslator.h"

class VertexMapShaderTranslator : public AbstractC4DShaderTranslator {
public:
  VertexMapShaderTranslator(BaseList2D* element, RenderContext* context);
  VertexMapShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);
  ~VertexMapShaderTranslator() override;

  // The colour node when there is one, else the user-data node.
  OtNode* GetNode() const override;
  void DisconnectNode() override;
  void EnsureNode() override;
  void ComputeDirtyFlags() override;
  // Empty without a linked tag (no node can be made).
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  // The vertex-map or vertex-colour tag the shader reads.
  virtual BaseList2D* GetVertexMapTag();

private:
  bool IsVertexColorTag();
  void UpdateAuxiliaryNodes();
  void DestroyAuxiliaryNodes();

  String _lastMapName;
  OtNode* _complement = nullptr;
  OtNode* _toRgba = nullptr;
};
