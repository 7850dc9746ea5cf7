/*
 * Builds a titled fold bar and inserts text into an edit field at the cursor, both through the
 * dialog's own gadget calls.
 */
#include "plugin/dialog/DialogGadgets.h"

#include <string>

QuickTabCustomGui* AddSectionBar(GeDialog& dialog, Int32 id, const String& title, bool folded, bool subGroup) {
  BaseContainer settings;
  settings.SetInt32(QUICKTAB_BAR, 1);
  settings.SetString(QUICKTAB_BARTITLE, title);
  settings.SetBool(QUICKTAB_BARSUBGROUP, subGroup);
  auto* bar = static_cast<QuickTabCustomGui*>(
      dialog.AddCustomGui(id, CUSTOMGUI_QUICKTAB, String(), BFH_SCALEFIT | BFV_TOP, 100, 10, settings));
  if (!bar) return nullptr;
  // Entry 0 is the bar itself, and its selected state stands for unfolded, hence the negation.
  bar->Select(0, !folded);
  bar->DoLayoutChange();
  return bar;
}

void InsertTextAtCursor(GeDialog& dialog, Int32 id, const char* text) {
  BaseContainer query(BFM_EDITFIELD_GETCURSORPOS);
  query.SetBool(BFM_REQUIRERESULT, true);
  const Int32 position = dialog.SendMessage(id, query).GetInt32();
  String current;
  dialog.GetString(id, current);
  std::string value = current.GetUtf8();
  const std::string insert = text ? text : "";
  // The cursor counts characters: find the byte offset of that UTF-8 character.
  std::size_t offset = value.size();
  // Continuation bytes are skipped with their lead byte, so an insert never splits a character: in
  // "aéb", position 2 gives byte offset 3. A position past the end stops at the end.
  if (position >= 0) {
    Int32 seen = 0;
    offset = 0;
    while (offset < value.size() && seen < position) {
      ++offset;
      while (offset < value.size() && (static_cast<unsigned char>(value[offset]) & 0xC0) == 0x80) ++offset;
      ++seen;
    }
  }
  value.insert(offset, insert);
  dialog.SetString(id, String(value));
}
