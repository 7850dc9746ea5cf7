// Commands of the layer shaders ("layer_rgba", "layer_float", "layer_shader"), whose eight
// numbered layers are parameter sets named by prefix and layer number (enable3, input3, ...):
// switching a layer on when its input gets connected, moving a layer to another position
// and exchanging the inputs of two layers. One implementation serves graph-view and
// node-material nodes.
#pragma once
#include <vector>

#include "c4d.h"

class OstrelShaderNode;
class OstrelShaderParam;

// The numbered layers of each layer shader.
inline constexpr Int32 kLayerShaderLayers = 8;
// The entry names of the layer shaders.
std::vector<const char*> LayerShaderEntries();
// The prefixes of a layer's switch ("enable<n>") and input ("input<n>").
inline constexpr char kLayerEnablePrefix[] = "enable";
inline constexpr char kLayerInputPrefix[] = "input";
// The per-layer prefixes of the layer shader of that entry, the switch's first, in the order a
// move exchanges them; none for another entry.
const std::vector<const char*>& LayerShaderPrefixes(const char* entry);

// The popup menu of the other layers, 8 down to 1 without the current one: ids 2000 + N.
BaseContainer OtherLayersMenu(Int32 current);
// The key of one layer parameter: by id ("<entry>.<prefix><layer>") for a graph-view node,
// by name ("<prefix><layer>") for any other.
OstrelShaderParam LayerParam(const OstrelShaderNode& node, const char* entry, const char* prefix, Int32 layer);

void EnableLayerOfInput(OstrelShaderNode& node, const OstrelShaderParam& input);
// Exchanges every listed parameter of the layer with the next or the previous layer.
void SwapLayers(OstrelShaderNode& node, const char* entry, const std::vector<const char*>& prefixes, Int32 layer,
                bool towardsNext);
// The pressed button's layer is pressedId - firstId + 1.
void MoveLayer(OstrelShaderNode& node, const char* entry, Int32 pressedId, Int32 firstId);
void SwapLayerInputs(OstrelShaderNode& node, const char* entry, Int32 pressedId, Int32 firstId);
