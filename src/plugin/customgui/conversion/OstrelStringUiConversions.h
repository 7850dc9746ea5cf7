// The UI conversions of String ports: the colour-space chooser, the multi-line text and the
// static text. They share the value conversions and differ in GUI and settings.
#pragma once
#include <vector>

#include "plugin/customgui/conversion/OstrelSingleTypeUiConversion.h"

// The multi-line text's settings, each with the UI attribute it is read from (the port
// descriptions write the host's multi-line settings by the same rows).
const std::vector<UiConversionSetting>& MultilineUiSettings();

class OstrelStringUiConversion : public OstrelSingleTypeUiConversion {
public:
  using OstrelSingleTypeUiConversion::OstrelSingleTypeUiConversion;
  // A String node value becomes the classic String; any other value is an error.
  maxon::Result<void> ConvertToC4D(GeData& classic, const maxon::DataType& dataType,
                                   const maxon::Data& value) const override;
  // The classic value's String.
  maxon::Result<maxon::Data> ConvertToCore(const maxon::DataType& dataType, const GeData& classic) const override;

protected:
  maxon::DataType NodeType() const override;
  maxon::Result<maxon::Data> DefaultValue(const maxon::DataDictionary& dataDescription) const override;
};

// Colour-space chooser 1038998 with its four hide flags (the "linear sRGB" entry stays).
class OstrelColorSpaceUiConversion final : public OstrelStringUiConversion {
public:
  OstrelColorSpaceUiConversion();
};

// Multi-line text 1050985 with its height and seven flags.
class OstrelMultilineUiConversion final : public OstrelStringUiConversion {
public:
  OstrelMultilineUiConversion();
};

// Static text (kStaticTextCustomGuiId) with its width (read from the multi-line width attribute).
class OstrelStaticTextUiConversion final : public OstrelStringUiConversion {
public:
  OstrelStaticTextUiConversion();
};
