/*
 * Holds the table of root-port types and turns its rows into registered data types. Each row joins
 * an id, a symbol and a name with one of three conversion lists. The operator row must stay last,
 * because the two registration functions below split the table at that place.
 */
#include "plugin/customgui/OstrelNodeEditorRootPort.h"

#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Graph-view value types (host) and the plug-in's closure type. The displacement port takes
// no closures; the operator port only the four plain value types.
constexpr Int32 kConversionsA[] = {ID_GV_VALUE_TYPE_4, ID_GV_VALUE_TYPE_3, ID_GV_VALUE_TYPE_2,
                                   ID_GV_VALUE_TYPE_1, ID_GV_VALUE_TYPE_6, kClosureDataTypeId};
constexpr Int32 kConversionsB[] = {ID_GV_VALUE_TYPE_4, ID_GV_VALUE_TYPE_3, ID_GV_VALUE_TYPE_2, ID_GV_VALUE_TYPE_1,
                                   ID_GV_VALUE_TYPE_6};
constexpr Int32 kConversionsC[] = {ID_GV_VALUE_TYPE_4, ID_GV_VALUE_TYPE_3, ID_GV_VALUE_TYPE_2, ID_GV_VALUE_TYPE_1};

// The number closing each row must equal the length of its list, since a port type gets only a
// pointer and this count.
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
  // Stops one row early: with 5 rows, i runs from 0 to 3, which leaves the operator row to its own
  // call.
  for (Int32 i = 0; i + 1 < kRootPortRowCount; ++i) result = RegisterRootPortDataType(kRootPorts[i]);
  return result;
}

bool RegisterOperatorRootPortDataType() { return RegisterRootPortDataType(kRootPorts[kRootPortRowCount - 1]); }
