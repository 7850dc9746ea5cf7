/*
 * Three conversions share one pair of String converters and one default lookup, and differ in the
 * GUI id and setting rows their constructors hand to the base class. The base class calls
 * DefaultValue, passes its result to ConvertToC4D, and then writes the rows from the port's UI
 * description. Text crosses between the two String classes as UTF-8 in both directions.
 */
#include "plugin/customgui/conversion/OstrelStringUiConversions.h"

#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/customgui/OstrelMultilineCustomGui.h"
#include "plugin/customgui/OstrelStaticTextCustomGui.h"
#include "plugin/shader/graph/NodeSpaceUiAttributes.h"

namespace ua = NodeSpaceUiAttributes;

maxon::Result<void> OstrelStringUiConversion::ConvertToC4D(GeData& classic, const maxon::DataType&,
                                                           const maxon::Data& value) const {
  const maxon::Result<maxon::String> text = value.Get<maxon::String>();
  if (!text) return text.GetError();
  classic = GeData(String(text.GetValue().GetUtf8().c_str()));
  return maxon::OK;
}

maxon::Result<maxon::Data> OstrelStringUiConversion::ConvertToCore(const maxon::DataType&, const GeData& classic) const {
  return maxon::Data(maxon::String(classic.GetString().GetUtf8()));
}

maxon::DataType OstrelStringUiConversion::NodeType() const { return maxon::GetDataType<maxon::String>(); }

maxon::Result<maxon::Data> OstrelStringUiConversion::DefaultValue(const maxon::DataDictionary& dataDescription) const {
  // A default that is absent or of another type comes back as null and ends as an empty String, so
  // ConvertToC4D receives a String from here in every case.
  const maxon::String* text = FindAttribute<maxon::String>(dataDescription, maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE);
  return maxon::Data(text ? *text : maxon::String(""));
}

// All four rows are Bools with fallback 0, so a port that lacks one of the attributes gets that
// flag as false.
OstrelColorSpaceUiConversion::OstrelColorSpaceUiConversion()
    : OstrelStringUiConversion(DA_STRING, kColorSpaceCustomGuiId,
                               {{COLORSPACE_HIDE_AUTO, false, ua::kColorSpaceHideAuto, 0},
                                {COLORSPACE_HIDE_RAW, false, ua::kColorSpaceHideRaw, 0},
                                {COLORSPACE_HIDE_SRGB, false, ua::kColorSpaceHideSrgb, 0},
                                {COLORSPACE_HIDE_LINEAR, false, ua::kColorSpaceHideLinear, 0}}) {}

const std::vector<UiConversionSetting>& MultilineUiSettings() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Height is the one Int32 row.
  static const std::vector<UiConversionSetting> rows = {{MULTILINE_HEIGHT, true, ua::kMultilineHeight, 100},
                                                        {MULTILINE_HIGHLIGHTLINE, false, ua::kMultilineHighlightLine, 0},
                                                        {MULTILINE_MONOSPACED, false, ua::kMultilineMonospaced, 0},
                                                        {MULTILINE_PYTHON, false, ua::kMultilinePython, 0},
                                                        {MULTILINE_READONLY, false, ua::kMultilineReadOnly, 0},
                                                        {MULTILINE_STATUSBAR, false, ua::kMultilineStatusBar, 0},
                                                        {MULTILINE_SYNTAXCOLOR, false, ua::kMultilineSyntaxColor, 0},
                                                        {MULTILINE_WORDWRAP, false, ua::kMultilineWordWrap, 0}};
  return rows;
}

OstrelMultilineUiConversion::OstrelMultilineUiConversion()
    : OstrelStringUiConversion(DA_STRING, kMultilineCustomGuiId, MultilineUiSettings()) {}

// A width stored as anything but an Int32 counts as missing and gives 100.
OstrelStaticTextUiConversion::OstrelStaticTextUiConversion()
    : OstrelStringUiConversion(DA_STRING, kStaticTextCustomGuiId,
                               {{STATICTEXT_WIDTH, true, ua::kMultilineWidth, 100}}) {}
