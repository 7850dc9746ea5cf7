// The renderer's "ramp_rgb" node of a shader network or node material (colour ramp: a colour gradient):
// the host curve as the node's position, value and interpolation arrays, resampled
// uniformly when asked, with the shaders linked into single knots linked into their array
// elements.
#pragma once
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"
#include "plugin/translators/shaders/RampKnotLinks.h"

class OstrelRampRgbShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  OstrelRampRgbShaderTranslator(BaseList2D* element, RenderContext* context);
  OstrelRampRgbShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override;
  void Export(Int32 step) override;

private:
  RampKnotExport _knots;
};
