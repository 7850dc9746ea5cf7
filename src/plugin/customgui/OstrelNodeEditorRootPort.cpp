#include "plugin/customgui/OstrelNodeEditorRootPort.h"

#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Graph-view value types (host) and the plug-in's closure type. The displacement port takes
// no closures; the operator port only the four plain value types.
constexpr Int32 kConversionsA[] = {400007004, 400007003, 400007002, 400007001, 400007006, kClosureDataTypeId};
constexpr Int32 kConversionsB[] = {400007004, 400007003, 400007002, 400007001, 400007006};
constexpr Int32 kConversionsC[] = {400007004, 400007003, 400007002, 400007001};

constexpr RootPortRow kRootPorts[kRootPortRowCount] = {
    {kRootPortShaderType, "OSTREL_SHADER_GV", "Ostrel Shader", kConversionsA, 6},
    {kRootPortDisplacementType, "OSTREL_DISPLACEMENT_GV", "Ostrel Displacement", kConversionsB, 5},
    {kRootPortViewportType, "OSTREL_VIEWPORT_GV", "Ostrel Viewport", kConversionsA, 6},
    {kRootPortHistogramType, "OSTREL_HISTOGRAM_GV", "Ostrel Histogram", kConversionsA, 6},
    {kRootPortOperatorType, "OSTREL_OPERATOR_GV", "Ostrel Operator", kConversionsC, 4},
};

}  // namespace

const RootPortRow* RootPortRows() { return kRootPorts; }

bool RegisterRootPortDataType(const RootPortRow& row) {
  return RegisterCustomDataTypePlugin(
      String(row.name), 0,
      HandToHost<OstrelNodeEditorRootPort>(row.id, row.symbol, row.conversions, row.conversionCount), kTamrikDataLevel);
}

bool RegisterRootPortDataTypes() {
  bool result = false;
  for (Int32 i = 0; i + 1 < kRootPortRowCount; ++i) result = RegisterRootPortDataType(kRootPorts[i]);
  return result;
}

bool RegisterOperatorRootPortDataType() { return RegisterRootPortDataType(kRootPorts[kRootPortRowCount - 1]); }
