/*
 * Carries folder values between a port's Url and the classic Filename, in both directions, and
 * supplies the port's default. The base class gets the classic type and the GUI id through the
 * constructor.
 */
#include "plugin/customgui/conversion/OstrelDirectoryUiConversion.h"

#include "plugin/customgui/OstrelDirectoryCustomGui.h"
#include "plugin/util/host/HostConversions.h"

OstrelDirectoryUiConversion::OstrelDirectoryUiConversion()
    : OstrelSingleTypeUiConversion(DA_FILENAME, kDirectoryCustomGuiId, {}) {}

maxon::Result<void> OstrelDirectoryUiConversion::ConvertToC4D(GeData& classic, const maxon::DataType&,
                                                              const maxon::Data& value) const {
  // The error leaves before the assignment, so classic keeps its old value.
  const maxon::Result<maxon::Url> url = value.Get<maxon::Url>();
  if (!url) return url.GetError();
  classic = GeData(UrlToFilename(url.GetValue()));
  return maxon::OK;
}

maxon::Result<maxon::Data> OstrelDirectoryUiConversion::ConvertToCore(const maxon::DataType&,
                                                                      const GeData& classic) const {
  // The path travels as UTF-8 text between the two string classes.
  return maxon::Data(maxon::Url(maxon::String(classic.GetFilename().GetString().GetUtf8())));
}

// Without a default in the description the port starts with an empty Url.
maxon::Result<maxon::Data> OstrelDirectoryUiConversion::DefaultValue(const maxon::DataDictionary& dataDescription) const {
  const maxon::Url* url = FindAttribute<maxon::Url>(dataDescription, maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE);
  return maxon::Data(url ? *url : maxon::Url());
}
