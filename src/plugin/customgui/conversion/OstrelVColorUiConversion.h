// The UI conversion of vector-colour ports: the node value shown as the classic
// vector-colour value (1035785) through its GUI 1035786, which may show the colour linear.
#pragma once
#include "plugin/customgui/conversion/OstrelSingleTypeUiConversion.h"

class OstrelVColorUiConversion final : public OstrelSingleTypeUiConversion {
public:
  OstrelVColorUiConversion();
  // A vector-colour node value becomes the classic value with the same type and components;
  // any other value is an error.
  maxon::Result<void> ConvertToC4D(GeData& classic, const maxon::DataType& dataType,
                                   const maxon::Data& value) const override;
  // The node value of a classic vector colour; an error for a classic value of another type.
  maxon::Result<maxon::Data> ConvertToCore(const maxon::DataType& dataType, const GeData& classic) const override;

protected:
  maxon::DataType NodeType() const override;
  maxon::Result<maxon::Data> DefaultValue(const maxon::DataDictionary& dataDescription) const override;
};
