// The renderer's "ramp_rgb" node of a shader network or node material (colour ramp: a colour gradient):
// the host curve as the node's position, value and interpolation arrays, resampled
// uniformly when asked, with the shaders linked into single knots linked into their array
// elements.
#pragma once
#include <string>
#include <vector>

#include "plugin/translators/AbstractOstrelShaderTranslator.h"

class OstrelRampRgbShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  OstrelRampRgbShaderTranslator(BaseList2D* element, RenderContext* context);
  OstrelRampRgbShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override;
  void Export(Int32 step) override;

private:
  // The array elements linked by the last export; unlinked before the next.
  std::vector<std::string> _linkedInputs;
};
