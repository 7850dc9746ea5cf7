/*
 * Copies a renderer node's parameter values onto a host shader node by one of two routes, chosen
 * by the node's kind. Graph-view nodes are filled in one call that writes into their data
 * container. Graph nodes are filled one parameter at a time: each value is read in the form its
 * GUI kind or type asks for, then set on the port derived from the parameter. Links are not made
 * here.
 */
#include "plugin/translators/materials/ShaderNodeParameterImport.h"

#include <string>

#include "plugin/colour/OstrelColorManager.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"
#include "plugin/translators/framework/TranslatorParamImport.h"
#include "plugin/translators/framework/TranslatorParamValues.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/core/ValueConversions.h"

void ImportShaderNodeParameters(const OtNode* node, OstrelShaderNode* shaderNode, TranslatorUtil* util,
                                OstrelColorManager* colorManager, Float unitScale) {
  if (!shaderNode) return;
  if (shaderNode->GetKind() == OSTREL_NODE_KIND_GRAPH) {
    const OtNodeEntry* entry = node ? OxNodeGetNodeEntry(node) : nullptr;
    // Without an entry or utility there is no parameter list, and the graph node keeps its
    // defaults.
    const C4DOxParamSet* params = entry && util ? util->GetEntryParameters(OxNodeEntryGetName(entry).c_str()) : nullptr;
    if (!params) return;
    // Parameters that are not shown are skipped before the import, so they cause none of its
    // warnings.
    for (const C4DOxParam* param : params->GetParams())
      if (util->IsParameterShown(param)) ImportGraphNodeParameter(node, shaderNode, param, colorManager, unitScale);
    return;
  }
  if (shaderNode->GetKind() != OSTREL_NODE_KIND_GV) return;
  BaseContainer* container = GetNodeDataContainer(static_cast<OstrelBaseShaderNode*>(shaderNode)->GetObject());
  if (!container || !node) return;
  // Mode 0 is used when there is no colour manager.
  const Int32 mode = colorManager ? colorManager->GetProfileConversionMode() : 0;
  ImportNodeParameters(node, container, util, colorManager, mode, unitScale);
}

// Converts one value and sets it on the matching port. Arrays, node links and node lists are
// refused with a warning that names the node, its entry and the parameter, and the port is left
// untouched.
void ImportGraphNodeParameter(const OtNode* node, OstrelShaderNode* shaderNode, const C4DOxParam* param,
                              OstrelColorManager* colorManager, Float unitScale) {
  if (!node || !shaderNode || !param) return;
  const std::string name = param->name.str();
  // The port is addressed by the id derived from the parameter, not by the plain name used in the
  // warnings.
  const OstrelShaderParam key(ParamPortId(param, std::string()).c_str());
  const char* nodeName = OxNodeGetName(node).c_str();
  const char* entryName = OxNodeEntryGetName(OxNodeGetNodeEntry(node)).c_str();
  // Tested before the link and list kinds, so an array parameter is reported as an array whatever
  // its GUI kind.
  if (param->type == OX_TYPE_ARRAY) {
    LogWarning("Import '%s' %s node parameter '%s' is ignored, array type parameter is not supported", nodeName, entryName,
               name.c_str());
    return;
  }
  if (param->guiKind == PARAM_GUI_SHADER_LINK || param->IsObjectLink()) {
    LogWarning("Import '%s' %s node parameter '%s' is ignored, node link type parameter is not supported", nodeName,
               entryName, name.c_str());
    return;
  }
  if (param->IsObjectList()) {
    LogWarning("Import '%s' %s node parameter '%s' is ignored, node list type parameter is not supported", nodeName,
               entryName, name.c_str());
    return;
  }

  GeData value;
  // The order of tests decides how a value is read: matrix by type, then checkbox and combo box by
  // GUI kind, and the rest by the parameter's own type. An integer shown as a checkbox is
  // therefore read as a checkbox value.
  if (param->type == OX_TYPE_MATRIX) {
    Matrix matrix;
    ConvertMatrixToC4D(OxNodeGetMatrix(node, param->name), matrix, true, unitScale);
    value = GeData(matrix);
  } else if (param->guiKind == PARAM_GUI_CHECKBOX) {
    value = GeData(GetCheckboxValue(node, param));
  } else if (param->guiKind == PARAM_GUI_COMBOBOX) {
    value = GeData(GetIntegerValue(node, param));
  } else {
    // The colour mode here is the host's OCIO flag, whereas the graph-view route above passes the
    // profile conversion mode; the two are not interchangeable.
    const Int32 mode = colorManager ? colorManager->GetHostOcioFlag() : 0;
    value = ImportValue(node, nullptr, 0, param, param->type, unitScale, colorManager, mode);
  }
  ConvertVColorData(shaderNode, key, value);
}
