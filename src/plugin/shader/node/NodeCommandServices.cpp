#include "plugin/shader/node/NodeCommandServices.h"

#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/node/ShaderParamTable.h"

void BuildChannelAttributeMenu(OstrelGraphShaderNode&) {}
void ApplyDensityChannelPreset(OstrelGraphShaderNode&) {}
void ApplyScatterColorChannelPreset(OstrelGraphShaderNode&) {}
void ApplyEmissionChannelPreset(OstrelGraphShaderNode&) {}
void ApplyTemperatureChannelPreset(OstrelGraphShaderNode&) {}
void ApplyTransparentChannelPreset(OstrelGraphShaderNode&) {}
void ConvertStandardSurfaceToOpenPBR(OstrelGraphShaderNode&) {}
void LoadTexturesIntoRamp(OstrelGraphShaderNode&) {}

ObjectParamChoice RunObjectParamMenu(const OstrelGraphShaderNode& node) {
  return ObjectParamChoice{node.GetInt32(ShaderParamTable::object::PARAM), node.GetString(ShaderParamTable::object::PARAM_NAME),
                           node.GetInt32(ShaderParamTable::object::PARAM_DATATYPE)};
}
