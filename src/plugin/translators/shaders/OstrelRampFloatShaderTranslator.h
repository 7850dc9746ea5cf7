// The renderer's "ramp_float" node of a shader network or node material (float ramp: a spline curve):
// the host curve as the node's position, value and interpolation arrays, resampled
// uniformly when asked, with the shaders linked into single knots linked into their array
// elements.
#pragma once
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"
#include "plugin/translators/shaders/RampKnotLinks.h"

class OstrelRampFloatShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  OstrelRampFloatShaderTranslator(BaseList2D* element, RenderContext* context);
  OstrelRampFloatShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override;
  void Export(Int32 step) override;

private:
  RampKnotExport _knots;
};
