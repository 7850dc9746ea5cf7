/*
 * Shows a save path as a mode combo box plus, for the custom modes, a path row, and keeps the
 * value in _mode and _path. SetData and Command change those two members; InitValues copies them
 * back to the gadgets, and GetData packs them into a new value. The path row exists only in some
 * modes, so a mode change flushes and rebuilds the outer group, which needs CreateLayout to have
 * run first.
 */
#include "plugin/customgui/OstrelSavePathCustomGui.h"

#include <limits>

#include "plugin/registry/AbstractOxNodeEntries.h"

namespace {

// The index of a name is the mode it selects: BuildControls adds entries 0 to 3 with it, so the
// order is part of the stored value.
constexpr const char* kModeNames[] = {"custom", "custom (Name based on render settings)", "render settings (regular)",
                                      "render settings (multipass)"};

struct TokenRow {
  const char* name;
  const char* description;
};
constexpr TokenRow kTokens[] = {
    {"AOV", "AOV name (e.g. direct_diffuse)"},
    {"STEREO", "Stereo camera postfix (e.g. left)"},
    {"STREAM", "Stereo camera stream (e.g. Stream Left)"},
};

// The byte offset of a character index in UTF-8 text (the end when the text is shorter):
// the field counts characters, and a cut inside one would break the text.
size_t ByteOffsetOfCharacter(const std::string& text, Int32 index) {
  // In "aé$b", index 2 gives offset 3: "a" starts at byte 0, "é" at byte 1, its second byte is
  // skipped without being counted, and "$" starts at byte 3.
  size_t offset = 0;
  for (Int32 seen = 0; offset < text.size(); ++offset) {
    const bool leadByte = (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
    if (leadByte && seen++ == index) return offset;
  }
  return text.size();
}

}  // namespace

iOstrelSavePathCustomGui::iOstrelSavePathCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kSavePathCustomGuiId) {
  // An empty token list later means a path row of two columns and no popup.
  if (!settings.GetBool(kSavePathShowTokens)) return;
  for (const TokenRow& row : kTokens) _tokens.push_back({ParamIdHash(row.name), row.name, row.description});
}

Bool iOstrelSavePathCustomGui::CreateLayout() {
  GroupBegin(SAVEPATH_GROUP, BFH_SCALEFIT | BFV_FIT, 1, 1, String(), 0);
  BuildControls();
  GroupEnd();
  _layoutBuilt = true;
  return true;
}

// Adds to the group that is open or was just flushed. The mode is compared as unsigned, so a
// negative one turns into a huge number and gets no path row either.
void iOstrelSavePathCustomGui::BuildControls() {
  GroupSpace(4, 0);
  AddComboBox(SAVEPATH_MODE, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10);
  for (Int32 mode = 0; mode < 4; ++mode) AddChild(SAVEPATH_MODE, mode, String(kModeNames[mode]));
  // The render-settings modes (and unknown ones) show no path.
  if (static_cast<UInt32>(_mode) > kSavePathCustomNamed) return;
  GroupBegin(SAVEPATH_ROW, BFH_SCALEFIT | BFV_FIT, _tokens.empty() ? 2 : 3, 1, String(), 0);
  AddEditText(SAVEPATH_PATH, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10);
  AddButton(SAVEPATH_BROWSE, BFH_LEFT, 20, 10, String("..."));
  if (!_tokens.empty()) {
    AddPopupButton(SAVEPATH_TOKENS, BFH_LEFT);
    BaseContainer menu;
    // The entry id comes back in Command as the action value, where InsertToken looks it up.
    for (const SavePathToken& token : _tokens)
      menu.InsData(token.id, GeData(String(("$" + token.name + " - " + token.description).c_str())));
    SetPopup(SAVEPATH_TOKENS, menu);
  }
  GroupEnd();
}

void iOstrelSavePathCustomGui::RebuildControls() {
  if (!_layoutBuilt) return;
  LayoutFlushGroup(SAVEPATH_GROUP);
  BuildControls();
  LayoutChanged(SAVEPATH_GROUP);
}

Bool iOstrelSavePathCustomGui::InitValues() {
  SetInt32(SAVEPATH_MODE, _mode, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max(), 1);
  // The path is kept while a render-settings mode hides its field, so it shows again when the user
  // returns to a custom mode.
  SetString(SAVEPATH_PATH, _path.GetString());
  return true;
}

OstrelSavePathData iOstrelSavePathCustomGui::Value() const {
  OstrelSavePathData value;
  value.mode = _mode;
  value.path = _path;
  return value;
}

Bool iOstrelSavePathCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& data = tristate.GetValue();
  if (const auto* value = static_cast<const OstrelSavePathData*>(data.GetCustomDataType(kOstrelSavePathDataType))) {
    // Compared before _mode is overwritten; an equal mode keeps the existing gadgets.
    const bool rebuild = value->mode != _mode;
    _mode = value->mode;
    _path = value->path;
    // The host may lay the gadget out before it hands in the value: the row follows the mode.
    if (rebuild) RebuildControls();
  }
  InitValues();
  return true;
}

GeData iOstrelSavePathCustomGui::GetData() { return GeData(kOstrelSavePathDataType, Value()); }

void iOstrelSavePathCustomGui::InsertToken(Int32 tokenId) {
  for (const SavePathToken& token : _tokens) {
    if (token.id != tokenId) continue;
    const std::string insert = "$" + token.name;
    std::string text = _path.GetString().GetUtf8();
    const GeData cursor = SendMessage(SAVEPATH_PATH, BaseContainer(BFM_EDITFIELD_GETCURSORPOS));
    // Without a usable cursor position the token goes to the end of the path.
    const Int32 position = cursor.GetType() == DA_LONG ? cursor.GetInt32() : -1;
    if (position < 0) text += insert;
    else text.insert(ByteOffsetOfCharacter(text, position), insert);
    _path = Filename(String(text.c_str()));
    return;
  }
}

Bool iOstrelSavePathCustomGui::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case SAVEPATH_MODE:
      // The mode must be stored first, since the rebuild reads it to choose the controls.
      _mode = msg.GetInt32(BFM_ACTION_VALUE);
      RebuildControls();
      break;
    case SAVEPATH_PATH:
      _path = Filename(msg.GetString(BFM_ACTION_VALUE));
      break;
    case SAVEPATH_BROWSE: {
      // The selector works on a copy, so cancelling leaves the path as it was.
      Filename chosen = _path;
      if (FileSelect(chosen, FILESELECTTYPE_IMAGES, FILESELECT_SAVE, String("Ostrel driver output"))) _path = chosen;
      break;
    }
    case SAVEPATH_TOKENS:
      InsertToken(msg.GetInt32(BFM_ACTION_VALUE));
      break;
    default:
      break;
  }
  InitValues();
  SendParentMessage(CustomGuiAction(GetId(), GetData()));
  return iBaseCustomGui::Command(id, msg);
}
