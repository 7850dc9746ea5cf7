// The shader-node commands, material conversion and texture management that the node
// commands call, under the names their owners give them. The owners define them beside
// their legacy forms (shadernodes/, presets/, shader/conversion/), so the node-material
// space reaches their operations without including those folders.
#pragma once
#include "c4d.h"

class OstrelGraphShaderNode;
class OstrelShaderNode;

// The preset commands (presets/ShaderPresetCommands.cpp) and the layer commands
// (shadernodes/LayerCommands.h), one implementation for every kind of shader node.
void LoadShaderPreset(OstrelShaderNode& node);
void SaveShaderPreset(OstrelShaderNode& node);
void DeleteShaderPreset(OstrelShaderNode& node);
void MoveLayer(OstrelShaderNode& node, const char* entry, Int32 pressedId, Int32 firstId);
void SwapLayerInputs(OstrelShaderNode& node, const char* entry, Int32 pressedId, Int32 firstId);
// The channel menus (shadernodes/ChannelMenus.h).
void ChooseUserDataAttribute(OstrelShaderNode& node);
void ApplyDensityChannelPreset(OstrelShaderNode& node);
void ApplyScatterColorChannelPreset(OstrelShaderNode& node);
void ApplyEmissionChannelPreset(OstrelShaderNode& node);
void ApplyTemperatureChannelPreset(OstrelShaderNode& node);
void ApplyTransparentChannelPreset(OstrelShaderNode& node);
// The colour-correct commands (shadernodes/ColorCorrectCommands.h).
void AddColorCorrect(OstrelShaderNode& image);
void RemoveColorCorrect(OstrelShaderNode& image);
// The contour filter commands (shadernodes/AovWriteCommands.h).
void AddContourFilter(BaseDocument* doc);
void RemoveContourFilter(BaseDocument* doc);
// The image file commands (shadernodes/ImageFileCommands.h).
void CalculateImageTiming(OstrelShaderNode& image);
void FlushTextureCache(OstrelShaderNode& image);

// The node editor's conversion of a standard_surface node (shader/conversion/StandardSurfaceToOpenPbr.h).
void ConvertStandardSurfaceToOpenPBR(OstrelGraphShaderNode& node);
// The ramp's texture folder loader (shadernodes/RampTextureFolderLoader.h).
void LoadTexturesIntoRamp(OstrelGraphShaderNode& node);
// The object node's parameter menu, run on the object-shader proxy
// (shadernodes/OstrelObjectShaderProxy.h): the choice stored back into "param", "param_name"
// and "param_datatype" (the node's own values when the menu is dismissed).
struct ObjectParamChoice {
  Int32 param = 0;
  String name;
  Int32 dataType = 0;
};
ObjectParamChoice RunObjectParamMenu(const OstrelGraphShaderNode& node);
