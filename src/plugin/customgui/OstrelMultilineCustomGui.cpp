/*
 * Edits one string in a host multi-line field, with text_ as the copy shared by all paths. Typing
 * and SetData write it, and each edit passes it on to the parent dialog. Height and style are read
 * from the settings once, in the constructor, so they are ready when CreateLayout builds the
 * field.
 */
#include "plugin/customgui/OstrelMultilineCustomGui.h"

namespace {

// Each flag setting and the style bit of the host's multi-line field it adds.
struct StyleFlag {
  Int32 setting;
  Int32 bit;
};
// The bits do not overlap, so flags combine freely: MULTILINE_MONOSPACED with MULTILINE_WORDWRAP
// gives 1 | 256 = 257.
constexpr StyleFlag kStyleFlags[] = {
    {MULTILINE_HIGHLIGHTLINE, 8}, {MULTILINE_MONOSPACED, 1}, {MULTILINE_PYTHON, 128}, {MULTILINE_READONLY, 16},
    {MULTILINE_STATUSBAR, 4},     {MULTILINE_SYNTAXCOLOR, 2}, {MULTILINE_WORDWRAP, 256},
};

}  // namespace

iOstrelMultilineCustomGui::iOstrelMultilineCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kMultilineCustomGuiId),
      height_(settings.GetInt32(MULTILINE_HEIGHT, 100)),
      style_(0) {
  for (const StyleFlag& flag : kStyleFlags)
    if (settings.GetBool(flag.setting)) style_ |= flag.bit;
}

Bool iOstrelMultilineCustomGui::CreateLayout() {
  AddMultiLineEditText(kSingleGadget, BFH_SCALEFIT | BFV_SCALEFIT, 100, height_, style_);
  return true;
}

Bool iOstrelMultilineCustomGui::InitValues() {
  SetString(kSingleGadget, text_);
  return true;
}

Bool iOstrelMultilineCustomGui::Command(Int32 id, const BaseContainer& msg) {
  if (id == kSingleGadget) {
    // text_ is refreshed before the message goes out, so GetData already answers with the new text
    // while the parent handles it.
    GetString(kSingleGadget, text_);
    SendParentMessage(CustomGuiAction(GetId(), GeData(text_)));
  }
  return iBaseCustomGui::Command(id, msg);
}

Bool iOstrelMultilineCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& value = tristate.GetValue();
  text_ = value.GetType() == DA_STRING ? value.GetString() : String();
  SetString(kSingleGadget, text_);
  return true;
}

CustomProperty* OstrelMultilineCustomGuiData::GetProperties() {
  // Static because the caller receives a pointer to the table; the CUSTOMTYPE_END row marks where
  // it stops.
  static CustomProperty properties[] = {
      {CUSTOMTYPE_LONG, MULTILINE_HEIGHT, "HEIGHT"},
      {CUSTOMTYPE_FLAG, MULTILINE_HIGHLIGHTLINE, "HIGHLIGHTLINE"},
      {CUSTOMTYPE_FLAG, MULTILINE_MONOSPACED, "MONOSPACED"},
      {CUSTOMTYPE_FLAG, MULTILINE_PYTHON, "PYTHON"},
      {CUSTOMTYPE_FLAG, MULTILINE_READONLY, "READONLY"},
      {CUSTOMTYPE_FLAG, MULTILINE_STATUSBAR, "STATUSBAR"},
      {CUSTOMTYPE_FLAG, MULTILINE_SYNTAXCOLOR, "SYNTAXCOLOR"},
      {CUSTOMTYPE_FLAG, MULTILINE_WORDWRAP, "WORDWRAP"},
      {CUSTOMTYPE_END, 0, nullptr},
  };
  return properties;
}
