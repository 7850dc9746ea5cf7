// The node editor's side of the plug-in's value types: the vector-colour value a node port
// holds ("com.quandrel.ostrel.datatype.vcolor": Int32 "type", 1 a colour or 2 a vector, then
// the Vector "value") and the accessors through which other code reads and writes it in a
// host Data. The closure type ("com.quandrel.ostrel.datatype.closure") carries no value.
// The unit also registers, when the host initialises the module, both data types and the
// six UI conversions through which the node editor shows ports with the plug-in's GUIs:
// colour space, multi-line text, static text, directory, vector colour and preset popup.
#pragma once
#include "c4d.h"
#include "maxon/data.h"
#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"

// The module initialisation that registers the node data types and the UI conversions; the
// node space's, whose descriptions write vector colours, runs after it.
inline constexpr const char* kUiConversionsModuleId = "com.quandrel.ostrel.ui";

struct iOstrelVColorDataType {
  Int32 type = 1;
  Vector value;
  // Equal types and components (a NaN component is never equal).
  friend bool operator==(const iOstrelVColorDataType& a, const iOstrelVColorDataType& b) {
    return a.type == b.type && a.value == b.value;
  }
};

// The vector-colour value of a struct value of the node type (defaults for missing members).
iOstrelVColorDataType VColorFromStruct(const maxon::StructValue& value);
// Order by type, then x, y and z: EQUAL exactly when the values are equal. A NaN component
// orders after every number; two NaNs at the first differing place are INCOMPARABLE.
maxon::COMPARERESULT CompareVColor(const iOstrelVColorDataType& a, const iOstrelVColorDataType& b);
// The hash over type, x, y and z (components by their bit patterns).
UInt64 HashVColor(const iOstrelVColorDataType& value);

// The registered vector-colour data type; an error when it is not registered.
maxon::Result<maxon::DataType> GetVColorDataType();
// The value and type of a Data holding a vector colour; an error (outputs untouched) for a
// Data of another type or an empty one.
maxon::Result<void> GetVColorFromData(const maxon::Data& data, Vector& value, Int32& type);
// Makes the Data hold the vector colour (whatever it held before); an error, Data unchanged,
// when the type is not registered.
maxon::Result<void> SetVColorData(maxon::Data& data, const Vector& value, Int32 type);
