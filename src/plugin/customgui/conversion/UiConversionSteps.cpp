/*
 * Supplies the steps a conversion runs around its own value conversion. BeginPortParameter comes
 * first, because it replaces the settings container as a whole; the setting rows are written into
 * that container, and AddPortParameter takes it last. The id made in the first step is also the
 * key of the port's record in the context, so it must be passed on unchanged.
 */
#include "plugin/customgui/conversion/UiConversionSteps.h"

#include <utility>

void WriteUiConversionSettings(BaseContainer& settings, const maxon::DataDictionary& uiDescription,
                               const std::vector<UiConversionSetting>& rows) {
  for (const UiConversionSetting& row : rows) {
    const maxon::Id key(row.attribute);
    if (row.isInt32) {
      const Int32* value = FindAttribute<Int32>(uiDescription, key);
      settings.SetInt32(row.entry, value ? *value : row.fallback);
    } else {
      const bool* value = FindAttribute<bool>(uiDescription, key);
      // The comparison binds tighter than the conditional, so only the fallback is turned into a
      // Bool: 0 gives false and 100 would give true.
      settings.SetBool(row.entry, value ? *value : row.fallback != 0);
    }
  }
}

maxon::Result<void> BeginPortParameter(const DescID& mainId, Int32 classicType,
                                       const maxon::UiConversionSettingsCallback& callback, DescID& parameterId,
                                       BaseContainer& settings) {
  parameterId = mainId;
  parameterId.PushId(DescLevel(1, classicType, 0));
  settings = GetCustomDataTypeDefault(classicType);
  // The callback runs on the filled defaults, so it can change them; without a callback they stand
  // as they are.
  if (callback) return callback(settings);
  return maxon::OK;
}

maxon::Result<void> AddPortParameter(Description& description, const DescID& parameterId, const BaseContainer& settings,
                                     const DescID& defaultGroup, const maxon::DataDictionary& dataDescription,
                                     const maxon::DataDictionary& uiDescription,
                                     const std::vector<maxon::Id>& parentPath, maxon::UiConversionContext& context) {
  DescID group = defaultGroup;
  if (const maxon::Id* groupId = FindAttribute<maxon::Id>(uiDescription, maxon::DESCRIPTION_UI_BASE_GROUPID)) {
    const auto known = context.groups.find(*groupId);
    if (known != context.groups.end()) group = known->second;
  }
  description.SetParameter(parameterId, settings, group);

  const maxon::Id* identifier = FindAttribute<maxon::Id>(uiDescription, maxon::DESCRIPTION_BASE_IDENTIFIER);
  if (!identifier) return maxon::Error(maxon::String("The port has no identifier"));
  const bool* variadic = FindAttribute<bool>(uiDescription, maxon::DESCRIPTION_DATA_BASE_ISVARIADIC);
  maxon::UiConversionPortRecord record;
  record.path = parentPath;
  // A variadic port is recorded under its parent's path alone. With parent path {a, b} and
  // identifier c, an ordinary port records {a, b, c} and a variadic one {a, b}.
  if (!(variadic && *variadic)) record.path.push_back(*identifier);
  if (const maxon::Id* guiType = FindAttribute<maxon::Id>(uiDescription, maxon::DESCRIPTION_UI_BASE_GUITYPEID))
    record.guiType = *guiType;
  if (const maxon::Id* dataType = FindAttribute<maxon::Id>(dataDescription, maxon::DESCRIPTION_DATA_BASE_DATATYPE))
    record.dataType = *dataType;
  record.dataDescription = dataDescription;
  record.uiDescription = uiDescription;
  context.parameters[parameterId] = std::move(record);
  return maxon::OK;
}
