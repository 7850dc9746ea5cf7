// The UI conversion of folder ports: a Url port shown as a Filename parameter through the
// directory GUI 1059186.
#pragma once
#include "plugin/customgui/conversion/OstrelSingleTypeUiConversion.h"

class OstrelDirectoryUiConversion final : public OstrelSingleTypeUiConversion {
public:
  OstrelDirectoryUiConversion();
  // A Url node value becomes the Filename of its local file; any other value is an error.
  maxon::Result<void> ConvertToC4D(GeData& classic, const maxon::DataType& dataType,
                                   const maxon::Data& value) const override;
  // A Url of the classic Filename's path.
  maxon::Result<maxon::Data> ConvertToCore(const maxon::DataType& dataType, const GeData& classic) const override;

protected:
  maxon::DataType NodeType() const override { return maxon::GetDataType<maxon::Url>(); }
  maxon::Result<maxon::Data> DefaultValue(const maxon::DataDictionary& dataDescription) const override;
};
