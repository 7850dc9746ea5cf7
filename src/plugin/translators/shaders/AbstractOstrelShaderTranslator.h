// Base of the translators of renderer shader nodes: graph-view nodes of a shader-network
// material, or nodes of a node material's graph (graph form, no host element). The default
// export writes every exported parameter of the node's entry from the graph-view node's
// data, or through the graph exporter for graph nodes; links between nodes are made by the
// material translator that walks the network.
#pragma once
#include "plugin/translators/shaders/AbstractShaderTranslator.h"

class BaseMaterial;

class AbstractOstrelShaderTranslator : public AbstractShaderTranslator {
public:
  AbstractOstrelShaderTranslator(const char* className, BaseList2D* element, RenderContext* context);
  AbstractOstrelShaderTranslator(const char* className, const maxon::GraphNode& node, BaseMaterial* material,
                                 RenderContext* context);

  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  // Forwarded to the translator of the material that owns the node's network.
  void FillMaterialInfo(void* info) override;
  // The element (the graph-view node; null in the graph form).
  BaseList2D* GetGvNode() override { return GetElement(); }

  // The material whose network holds the node; null without one.
  virtual BaseMaterial* GetOwnerMaterial();
};
