/*
 * RunObjectParamMenu answers the three values the node already holds, so a caller that stores the
 * choice back leaves the node unchanged.
 */
#include "plugin/shader/node/NodeCommandServices.h"

#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/node/ShaderParamTable.h"

void LoadTexturesIntoRamp(OstrelGraphShaderNode&) {}

ObjectParamChoice RunObjectParamMenu(const OstrelGraphShaderNode& node) {
  return ObjectParamChoice{node.GetInt32(ShaderParamTable::object::PARAM), node.GetString(ShaderParamTable::object::PARAM_NAME),
                           node.GetInt32(ShaderParamTable::object::PARAM_DATATYPE)};
}
