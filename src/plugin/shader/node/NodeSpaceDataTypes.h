// Values of the node space's own data types written from classic host values. The
// vertex-colour value (classic custom data type 1035785) is stored on graph ports as the
// node space's vertex-colour data type "com.quandrel.ostrel.datatype.vcolor" when the host
// has it registered; every other value goes through the node's generic parameter write.
#pragma once
#include "c4d.h"

class OstrelShaderNode;
class OstrelShaderParam;

// Writes one classic value to a shader node's parameter. A vertex-colour value without
// payload is ignored; one whose node-space type the host does not know is reported
// ("Failed to set parameter %s (vcolor)") and not written.
void ConvertVColorData(OstrelShaderNode* node, const OstrelShaderParam& param, const GeData& value);
