// Calls of the node commands into shader-node commands, material conversion and texture
// management that this build does not have yet, under the names their owners give them.
// Each does what its owner does when the user dismisses its popup or dialog, or when there
// is nothing to do, so a caller sees no effect; the owner replaces the body.
#pragma once
#include "c4d.h"

class OstrelGraphShaderNode;

void LoadShaderPreset(OstrelGraphShaderNode& node);
void SaveShaderPreset(OstrelGraphShaderNode& node);
void DeleteShaderPreset(OstrelGraphShaderNode& node);
void BuildChannelAttributeMenu(OstrelGraphShaderNode& node);
void ApplyDensityChannelPreset(OstrelGraphShaderNode& node);
void ApplyScatterColorChannelPreset(OstrelGraphShaderNode& node);
void ApplyEmissionChannelPreset(OstrelGraphShaderNode& node);
void ApplyTemperatureChannelPreset(OstrelGraphShaderNode& node);
void ApplyTransparentChannelPreset(OstrelGraphShaderNode& node);
void ConvertStandardSurfaceToOpenPBR(OstrelGraphShaderNode& node);
void AddColorCorrect(OstrelGraphShaderNode& node);
void RemoveColorCorrect(OstrelGraphShaderNode& node);
void LoadTexturesIntoRamp(OstrelGraphShaderNode& node);
void MoveLayer(OstrelGraphShaderNode& node, const char* typeName, Int32 buttonId, Int32 firstId);
void SwapLayerInputs(OstrelGraphShaderNode& node, const char* typeName, Int32 buttonId, Int32 firstId);
void AddContourFilter(BaseDocument* doc);
void RemoveContourFilter(BaseDocument* doc);
// The object node's parameter menu: the choice stored back into "param", "param_name" and
// "param_datatype" (the node's own values when the menu is dismissed).
struct ObjectParamChoice {
  Int32 param = 0;
  String name;
  Int32 dataType = 0;
};
ObjectParamChoice RunObjectParamMenu(const OstrelGraphShaderNode& node);
// Deletes the tx files made from the image node's file.
void DeleteImageTxFiles(BaseDocument* doc, const OstrelGraphShaderNode& node);
