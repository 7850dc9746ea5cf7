/*
 * Converts between the node struct of a vector colour and the classic custom data value, leaving
 * the struct's layout to the GetVColorFromData, SetVColorData and VColorFromStruct helpers.
 * DefaultValue yields a node value, which the base class then passes through ConvertToC4D like any
 * other.
 */
#include "plugin/customgui/conversion/OstrelVColorUiConversion.h"

#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/customgui/OstrelVColorCustomGui.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/NodeSpaceUiAttributes.h"

OstrelVColorUiConversion::OstrelVColorUiConversion()
    : OstrelSingleTypeUiConversion(kVertexColorDataTypeId, kVColorCustomGuiId,
                                   {{VCOLOR_LINEAR, false, NodeSpaceUiAttributes::kVColorLinear, 0}}) {}

maxon::DataType OstrelVColorUiConversion::NodeType() const { return maxon::DataType(NodeSpaceIds::DATATYPE_VCOLOR); }

maxon::Result<void> OstrelVColorUiConversion::ConvertToC4D(GeData& classic, const maxon::DataType&,
                                                           const maxon::Data& value) const {
  Vector color;
  Int32 type = 0;
  // The read comes before any assignment, so a failure leaves the classic value as the caller
  // passed it.
  if (maxon::Result<void> read = GetVColorFromData(value, color, type); !read) return read;
  OstrelVColorData converted;
  // The node side's type is the classic side's mode; ConvertToCore passes mode back in the same
  // position, so the number survives a round trip.
  converted.mode = type;
  converted.color = color;
  classic = GeData(kVertexColorDataTypeId, converted);
  return maxon::OK;
}

maxon::Result<maxon::Data> OstrelVColorUiConversion::ConvertToCore(const maxon::DataType&, const GeData& classic) const {
  const auto* value = classic.GetCustomDataType<OstrelVColorData>(kVertexColorDataTypeId);
  if (!value) return maxon::Error(maxon::String("The value is not a vector colour"));
  maxon::Data converted;
  if (maxon::Result<void> set = SetVColorData(converted, value->color, value->mode); !set) return set.GetError();
  return converted;
}

maxon::Result<maxon::Data> OstrelVColorUiConversion::DefaultValue(const maxon::DataDictionary& dataDescription) const {
  iOstrelVColorDataType value;
  if (const maxon::Data* given = dataDescription.Find(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE)) {
    // Holding a StructValue is not enough, since other struct types use the same class; the type
    // id must match too. Otherwise the default-constructed value stays.
    if (const auto* stored = given->GetTypedPtr<maxon::StructValue>(); stored && stored->type == NodeSpaceIds::DATATYPE_VCOLOR)
      value = VColorFromStruct(*stored);
  }
  maxon::Data made;
  if (maxon::Result<void> set = SetVColorData(made, value.value, value.type); !set) return set.GetError();
  return made;
}
