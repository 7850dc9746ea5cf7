// Replaces renderer "standard_surface" shader nodes by equivalent "openpbr_surface" nodes,
// in legacy graph-view networks and node-material graphs alike.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/RendererIds.h"

class OstrelShaderNode;

// The new node takes the old one's outgoing connections, values and input connections
// (converted where the meaning changed); the old node is removed from its network, while
// its wrapper stays the caller's. The caller holds the transaction or undo step.
void ConvertStandardSurfaceToOpenPBR(OstrelShaderNode* node);

// Every "standard_surface" node of the listed shader-network and renderer node materials:
// one undo step for the legacy ones, one transaction per node material, a console line per
// node. Other materials are skipped.
void ConvertMaterialsToOpenPBR(BaseDocument* doc, const std::vector<BaseMaterial*>& materials);
