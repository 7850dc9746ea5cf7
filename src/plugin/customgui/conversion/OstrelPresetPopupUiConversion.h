// The UI conversion of numeric and colour ports with named presets: Int64, Float64, RGB and
// RGBA colour and vector ports shown through the preset popup 1063953 (colours through the
// colour preset popup 1064120) with the port's bounds, unit and preset lists. Int64 values
// beyond the classic Int32 range are clamped to it.
#pragma once
#include <vector>

#include "plugin/customgui/conversion/UiConversionSteps.h"

class OstrelPresetPopupUiConversion final : public maxon::UiConversionInterface {
public:
  // Int64, Float64, RGB colour, RGBA colour and vector, in this order.
  maxon::Result<void> QuerySupportedDataTypes(std::vector<maxon::DataType>& types) const override;
  // A port of another type gets no parameter and succeeds.
  maxon::Result<void> CreateC4DDescription(const maxon::DataType& dataType, Description& description,
                                           const maxon::DataDictionary& dataDescription,
                                           const maxon::DataDictionary& uiDescription, const DescID& mainId,
                                           const DescID& defaultGroup,
                                           const maxon::UiConversionSettingsCallback& settings,
                                           maxon::UiConversionContext& context,
                                           const std::vector<maxon::Id>& parentPath) const override;
  // By the given type: an error when the value is not of it; another type leaves classic alone.
  maxon::Result<void> ConvertToC4D(GeData& classic, const maxon::DataType& dataType,
                                   const maxon::Data& value) const override;
  // A node value of the given type (colours with alpha 1); for another type Float64 0.
  maxon::Result<maxon::Data> ConvertToCore(const maxon::DataType& dataType, const GeData& classic) const override;
};
