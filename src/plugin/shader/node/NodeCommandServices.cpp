#include "plugin/shader/node/NodeCommandServices.h"

#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/node/ShaderParamTable.h"
#include "plugin/textures/TxJob.h"

void BuildChannelAttributeMenu(OstrelGraphShaderNode&) {}
void ApplyDensityChannelPreset(OstrelGraphShaderNode&) {}
void ApplyScatterColorChannelPreset(OstrelGraphShaderNode&) {}
void ApplyEmissionChannelPreset(OstrelGraphShaderNode&) {}
void ApplyTemperatureChannelPreset(OstrelGraphShaderNode&) {}
void ApplyTransparentChannelPreset(OstrelGraphShaderNode&) {}
void ConvertStandardSurfaceToOpenPBR(OstrelGraphShaderNode&) {}
void AddColorCorrect(OstrelGraphShaderNode&) {}
void RemoveColorCorrect(OstrelGraphShaderNode&) {}
void LoadTexturesIntoRamp(OstrelGraphShaderNode&) {}
void MoveLayer(OstrelGraphShaderNode&, const char*, Int32, Int32) {}
void SwapLayerInputs(OstrelGraphShaderNode&, const char*, Int32, Int32) {}
void AddContourFilter(BaseDocument*) {}
void RemoveContourFilter(BaseDocument*) {}

ObjectParamChoice RunObjectParamMenu(const OstrelGraphShaderNode& node) {
  return ObjectParamChoice{node.GetInt32(ShaderParamTable::object::PARAM), node.GetString(ShaderParamTable::object::PARAM_NAME),
                           node.GetInt32(ShaderParamTable::object::PARAM_DATATYPE)};
}

void DeleteImageTxFiles(BaseDocument* doc, const OstrelGraphShaderNode& node) {
  DeleteNodeTextureTxFiles(doc, node, ShaderParamTable::image::FILENAME, ShaderParamTable::image::COLOR_SPACE);
}
