// A UI conversion that serves one node data type and shows it through one classic custom
// GUI: the parameter's settings are the classic default value (16), the GUI id (21) and the
// conversion's own settings read from the port's UI description.
#pragma once
#include <utility>
#include <vector>

#include "plugin/customgui/conversion/UiConversionSteps.h"

class OstrelSingleTypeUiConversion : public maxon::UiConversionInterface {
public:
  OstrelSingleTypeUiConversion(Int32 classicType, Int32 guiId, std::vector<UiConversionSetting> settings)
      : _classicType(classicType), _guiId(guiId), _settings(std::move(settings)) {}

  maxon::Result<void> QuerySupportedDataTypes(std::vector<maxon::DataType>& types) const override;
  maxon::Result<void> CreateC4DDescription(const maxon::DataType& dataType, Description& description,
                                           const maxon::DataDictionary& dataDescription,
                                           const maxon::DataDictionary& uiDescription, const DescID& mainId,
                                           const DescID& defaultGroup,
                                           const maxon::UiConversionSettingsCallback& settings,
                                           maxon::UiConversionContext& context,
                                           const std::vector<maxon::Id>& parentPath) const override;

protected:
  // The node data type served.
  virtual maxon::DataType NodeType() const = 0;
  // The port's default as a node value of that type (the type's empty value when the
  // description has none of it); an error when no such value can be made.
  virtual maxon::Result<maxon::Data> DefaultValue(const maxon::DataDictionary& dataDescription) const = 0;

private:
  Int32 _classicType;
  Int32 _guiId;
  std::vector<UiConversionSetting> _settings;
};
