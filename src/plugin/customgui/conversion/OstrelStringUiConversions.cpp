#include "plugin/customgui/conversion/OstrelStringUiConversions.h"

#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/customgui/OstrelMultilineCustomGui.h"
#include "plugin/customgui/OstrelStaticTextCustomGui.h"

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
  const maxon::String* text = FindAttribute<maxon::String>(dataDescription, maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE);
  return maxon::Data(text ? *text : maxon::String(""));
}

OstrelColorSpaceUiConversion::OstrelColorSpaceUiConversion()
    : OstrelStringUiConversion(DA_STRING, kColorSpaceCustomGuiId,
                               {{COLORSPACE_HIDE_AUTO, false, "com.quandrel.ostrel.ui.color_space.hide_auto", 0},
                                {COLORSPACE_HIDE_RAW, false, "com.quandrel.ostrel.ui.color_space.hide_raw", 0},
                                {COLORSPACE_HIDE_SRGB, false, "com.quandrel.ostrel.ui.color_space.hide_srgb", 0},
                                {COLORSPACE_HIDE_LINEAR, false, "com.quandrel.ostrel.ui.color_space.hide_linear", 0}}) {}

OstrelMultilineUiConversion::OstrelMultilineUiConversion()
    : OstrelStringUiConversion(DA_STRING, kMultilineCustomGuiId,
                               {{MULTILINE_HEIGHT, true, "com.quandrel.ostrel.ui.multiline.height", 100},
                                {MULTILINE_HIGHLIGHTLINE, false, "com.quandrel.ostrel.ui.multiline.hightlightline", 0},
                                {MULTILINE_MONOSPACED, false, "com.quandrel.ostrel.ui.multiline.monospaced", 0},
                                {MULTILINE_PYTHON, false, "com.quandrel.ostrel.ui.multiline.python", 0},
                                {MULTILINE_READONLY, false, "com.quandrel.ostrel.ui.multiline.readonly", 0},
                                {MULTILINE_STATUSBAR, false, "com.quandrel.ostrel.ui.multiline.statusbar", 0},
                                {MULTILINE_SYNTAXCOLOR, false, "com.quandrel.ostrel.ui.multiline.syntaxcolor", 0},
                                {MULTILINE_WORDWRAP, false, "com.quandrel.ostrel.ui.multiline.wordwrap", 0}}) {}

OstrelStaticTextUiConversion::OstrelStaticTextUiConversion()
    : OstrelStringUiConversion(DA_STRING, kStaticTextCustomGuiId,
                               {{STATICTEXT_WIDTH, true, "com.quandrel.ostrel.ui.multiline.width", 100}}) {}
