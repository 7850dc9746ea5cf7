// The steps that every UI conversion of the plug-in takes to show a port as a classic
// parameter: the parameter's id and starting settings, reading the port's attributes, and
// adding the parameter with the host's record of the port.
#pragma once
#include <vector>

#include "c4d.h"
#include "maxon/data.h"
#include "maxon/uiconversions.h"

// The attribute's value when it holds a T; null when absent or of another type.
template <class T>
const T* FindAttribute(const maxon::DataDictionary& description, const maxon::Id& key) {
  const maxon::Data* value = description.Find(key);
  return value ? value->GetTypedPtr<T>() : nullptr;
}

// A Bool or Int32 setting that a conversion copies from the port's UI description.
struct UiConversionSetting {
  Int32 entry;
  bool isInt32;  // else Bool
  const char* attribute;
  Int32 fallback;  // when the attribute is absent or of another type
};

// Writes the settings of the rows, each from the UI description or its fallback.
void WriteUiConversionSettings(BaseContainer& settings, const maxon::DataDictionary& uiDescription,
                               const std::vector<UiConversionSetting>& rows);

// The parameter's id (mainId followed by the level (1, classicType, 0)) and its settings:
// the host's defaults of the classic type, handed to the settings callback. The callback's
// error is the result.
maxon::Result<void> BeginPortParameter(const DescID& mainId, Int32 classicType,
                                       const maxon::UiConversionSettingsCallback& callback, DescID& parameterId,
                                       BaseContainer& settings);

// Adds the parameter to the description, in the port's group when the context knows it,
// else in the default group, then records the port under the parameter id (replacing an
// earlier record of it). A port without identifier stays in the description unrecorded and
// gives an error.
maxon::Result<void> AddPortParameter(Description& description, const DescID& parameterId, const BaseContainer& settings,
                                     const DescID& defaultGroup, const maxon::DataDictionary& dataDescription,
                                     const maxon::DataDictionary& uiDescription,
                                     const std::vector<maxon::Id>& parentPath, maxon::UiConversionContext& context);
