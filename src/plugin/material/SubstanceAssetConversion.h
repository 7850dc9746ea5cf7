// Substance assets as shader-network materials: a "standard_surface" fed by one Substance
// shader node per output channel of the asset, with bump, normal-map and displacement nodes
// where the asset has those channels.
#pragma once
#include "c4d.h"

class OstrelShaderNode;
class OstrelShaderParam;
class OstrelMaterialGraph;

// A new shader-network material (in no document) named like the asset; null without an
// asset or a document, or when no material can be made. Nodes that cannot be made are
// logged and left out.
BaseMaterial* ConvertSubstanceAsset(BaseList2D* asset, BaseDocument* doc);

// A Substance shader node at (x, y) reading the asset's output uid, in the colour space
// "raw" or "auto", feeding target's input when a target is given.
void AddSubstanceChannelNode(const OstrelMaterialGraph& graph, BaseList2D* asset, Int32 uid, const String& name,
                             Int32 x, Int32 y, OstrelShaderNode* target, const OstrelShaderParam& input, Bool raw);
