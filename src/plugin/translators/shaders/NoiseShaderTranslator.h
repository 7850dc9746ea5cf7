// The host's noise shader (or a node material's "c4d_noise" node) -> renderer "c4d_noise"
// node, parameter for parameter. In the interactive render an animated noise is exported
// again when the document time changes; a static one is left alone. The same table read
// backwards brings a renderer node back into a host shader.
#pragma once
#include "plugin/translators/shaders/AbstractC4DShaderTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class OstrelShaderNode;

class NoiseShaderTranslator : public AbstractC4DShaderTranslator {
public:
  NoiseShaderTranslator(BaseList2D* element, RenderContext* context);
  NoiseShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override { return EntryNames::kC4dNoise; }
  void ComputeDirtyFlags() override;
  // Writes the parameters at motion step 0; later steps keep them.
  void Export(Int32 step) override;

  // Sets the target's noise parameters from a renderer "c4d_noise" node. A target that is a
  // graph-view node holding a host shader passes the values to that shader.
  static void ImportNoiseShader(OtNode* source, OstrelShaderNode* target, Float scale,
                                OstrelColorManager& colorManager);

private:
  bool IsStatic();

  Float64 _lastExportTime = 0.0;
};
