// Ramp nodes imported from a renderer scene: their knot links.
#pragma once
#include "ox/ox.h"
#include "plugin/translators/materials/ShaderNodeImport.h"

class OstrelShaderNode;

// The import direction: the links into the array elements of an imported ramp node become
// connections into the knot ports of its shader node (graph-view ports 10100 + i, 10200 + i,
// 10300 + i; node-material child ports "spline/points/_i/positionx" ... or
// "gradient/_i/position" ...), from the shader nodes the map holds for the sources. Links
// from nodes the map has no shader node for are skipped.
void ImportRampFloatLinks(const OtNode* source, OstrelShaderNode* target, const ImportedShaderNodeMap& nodes);
void ImportRampRgbLinks(const OtNode* source, OstrelShaderNode* target, const ImportedShaderNodeMap& nodes);
