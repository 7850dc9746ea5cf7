// Renderer ramp nodes back to host curves: a "ramp_float" node's arrays become the host
// spline, a "ramp_rgb" node's arrays the host colour gradient of a shader-network node (key
// RAMP_CURVE, "spline" / "gradient"). The inverse of the ramp translators' export; used
// when a renderer node is rebuilt as host data. A null node or wrapper, or an empty
// "position" array, leaves the curve unchanged.
#pragma once

#include "ox/ox.h"

class OstrelColorManager;
class OstrelShaderNode;

void SetSplineFromRampArrays(const OtNode* node, OstrelShaderNode* shaderNode);
void SetGradientFromRampArrays(const OtNode* node, OstrelShaderNode* shaderNode, OstrelColorManager& colorManager);
