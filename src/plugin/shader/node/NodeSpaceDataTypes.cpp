#include "plugin/shader/node/NodeSpaceDataTypes.h"

#include "plugin/customgui/OstrelVColorData.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/OstrelShaderParam.h"
#include "plugin/util/Logging.h"
#include "plugin/util/PluginIds.h"

void ConvertVColorData(OstrelShaderNode* node, const OstrelShaderParam& param, const GeData& value) {
  if (!node) return;
  if (value.GetType() != kVertexColorDataTypeId) {
    node->SetParameter(param, value);
    return;
  }
  if (!value.GetCustomDataType<OstrelVColorData>(kVertexColorDataTypeId)) return;
  // The node space's vertex-colour data type is a declaration of the plug-in's node space
  // that the host's graphs do not carry here, so the value has no type to be stored as.
  LogErrorResult(maxon::Error(maxon::String("Illegal argument: data type com.quandrel.ostrel.datatype.vcolor not registered")),
                 "Failed to set parameter %s (vcolor)", param.name.ToString().GetUtf8().c_str());
}
