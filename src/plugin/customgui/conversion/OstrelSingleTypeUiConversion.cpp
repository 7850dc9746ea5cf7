/*
 * Builds the classic parameter of a port in a fixed order: BeginPortParameter makes the id and
 * starting settings, the subclass's DefaultValue and ConvertToC4D supply the default, and
 * AddPortParameter inserts and records the result. An error in an earlier step returns before the
 * parameter is added.
 */
#include "plugin/customgui/conversion/OstrelSingleTypeUiConversion.h"

maxon::Result<void> OstrelSingleTypeUiConversion::QuerySupportedDataTypes(std::vector<maxon::DataType>& types) const {
  types.push_back(NodeType());
  return maxon::OK;
}

maxon::Result<void> OstrelSingleTypeUiConversion::CreateC4DDescription(
    const maxon::DataType& dataType, Description& description, const maxon::DataDictionary& dataDescription,
    const maxon::DataDictionary& uiDescription, const DescID& mainId, const DescID& defaultGroup,
    const maxon::UiConversionSettingsCallback& settingsCallback, maxon::UiConversionContext& context,
    const std::vector<maxon::Id>& parentPath) const {
  DescID parameterId;
  BaseContainer settings;
  if (maxon::Result<void> begun = BeginPortParameter(mainId, _classicType, settingsCallback, parameterId, settings); !begun)
    return begun;
  const maxon::Result<maxon::Data> nodeDefault = DefaultValue(dataDescription);
  if (!nodeDefault) return nodeDefault.GetError();
  GeData classicDefault;
  if (maxon::Result<void> converted = ConvertToC4D(classicDefault, dataType, nodeDefault.GetValue()); !converted)
    return converted;
  // Written after the settings callback has run, so the default, the GUI id and the rows replace
  // whatever the callback put under the same entries.
  settings.SetData(DESC_DEFAULT, classicDefault);
  settings.SetInt32(DESC_CUSTOMGUI, _guiId);
  WriteUiConversionSettings(settings, uiDescription, _settings);
  return AddPortParameter(description, parameterId, settings, defaultGroup, dataDescription, uiDescription, parentPath,
                          context);
}
