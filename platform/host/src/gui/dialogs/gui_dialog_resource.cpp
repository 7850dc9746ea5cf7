// Dialog resources: "<res>/dialogs/<id>.dlg", a layout in the host's text format (README,
// "Dialog resources"), built into a dialog as its Add calls would.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "c4d_gedialog.h"

namespace {

// Splits a line into words; a text in double quotes is one word (without the quotes).
bool Tokenize(const std::string& line, std::vector<std::string>& words) {
  // Words from an earlier line are dropped first, since the caller reuses one vector. A blank or
  // comment-only line therefore succeeds with no words.
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '#') {
      // A # starts a comment only where a word would begin: a#b stays one word, and inside quotes
      // it is plain text.
      break;
    } else if (line[i] == '"') {
      const std::size_t end = line.find('"', i + 1);
      // A quoted text must close on its own line, or the line is refused.
      if (end == std::string::npos) return false;
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      const std::size_t end = line.find_first_of(" \t\r", i);
      words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return true;
}

// std::stol throws when there is no number or it does not fit a long, and the catch turns that
// into false. The count of characters used refuses trailing text: "12px" uses 2 of 4. On failure
// value keeps what it had.
bool ToInt(const std::string& text, Int32& value) {
  try {
    std::size_t used = 0;
    const long parsed = std::stol(text, &used);
    if (used != text.size()) return false;
    value = static_cast<Int32>(parsed);
    return true;
  } catch (...) {
    return false;
  }
}

// One line of the layout, held until the whole file has passed. The initial values stand for keys
// the line leaves out, so a GROUP without COLUMNS gets one column.
struct Item {
  std::string kind;
  Int32 id = 0, flags = 0, width = 0, height = 0, columns = 1, rows = 0, style = 0, gui = 0;
  Int32 border[4] = {0, 0, 0, 0};
  bool hasBorder = false;
  std::string name;
};

// Expects a kind, an id, then keys with their values in any order; a repeated key overwrites the
// earlier value. The caller must pass at least one word. After a failure item may be half filled,
// so it must be discarded.
bool ParseItem(const std::vector<std::string>& words, Item& item) {
  static const char* const kinds[] = {"GROUP",  "STATIC",   "EDIT",  "MULTILINE", "NUMBER",
                                      "BUTTON", "CHECKBOX", "COMBO", "USERAREA",  "SEPARATOR", "CUSTOMGUI"};
  item.kind = words[0];
  if (std::find(std::begin(kinds), std::end(kinds), item.kind) == std::end(kinds)) return false;
  if (words.size() < 2 || !ToInt(words[1], item.id)) return false;
  for (std::size_t i = 2; i < words.size(); i += 2) {
    const std::string& key = words[i];
    if (i + 1 >= words.size()) return false;
    if (key == "NAME") {
      item.name = words[i + 1];
      continue;
    }
    if (key == "BORDER") {
      // BORDER takes four numbers where the other keys take one value, so the word at i + 4 must
      // exist.
      if (i + 4 >= words.size()) return false;
      for (int k = 0; k < 4; ++k)
        if (!ToInt(words[i + 1 + k], item.border[k])) return false;
      item.hasBorder = true;
      // Together with the loop's own step of 2 this skips five words: with BORDER at 2, the
      // numbers are words 3 to 6, i becomes 5 and the next key is read at 7.
      i += 3;
      continue;
    }
    Int32* target = key == "FLAGS"     ? &item.flags
                    : key == "WIDTH"   ? &item.width
                    : key == "HEIGHT"  ? &item.height
                    : key == "COLUMNS" ? &item.columns
                    : key == "ROWS"    ? &item.rows
                    : key == "STYLE"   ? &item.style
                    : key == "GUI"     ? &item.gui
                                       : nullptr;
    // An unknown key leaves target null and fails the line instead of being skipped.
    if (!target || !ToInt(words[i + 1], *target)) return false;
  }
  return true;
}

// Makes the dialog call that matches the kind. Keys the kind has no use for are parsed but
// dropped, such as NAME on an EDIT. A group counts as added without a check; the other kinds pass
// on the dialog's answer.
bool AddItem(GeDialog& dialog, const Item& item) {
  const String name(item.name);
  if (item.kind == "GROUP") {
    dialog.GroupBegin(item.id, item.flags, item.columns, item.rows, name, 0, item.width, item.height);
    // The border space applies to the group just begun, so this must follow GroupBegin. Without a
    // BORDER key the call is left out, and the group keeps its default spacing.
    if (item.hasBorder) dialog.GroupBorderSpace(item.border[0], item.border[1], item.border[2], item.border[3]);
    return true;
  }
  if (item.kind == "STATIC") return dialog.AddStaticText(item.id, item.flags, item.width, item.height, name, item.style);
  if (item.kind == "EDIT") return dialog.AddEditText(item.id, item.flags, item.width, item.height, item.style);
  if (item.kind == "MULTILINE")
    return dialog.AddMultiLineEditText(item.id, item.flags, item.width, item.height, item.style);
  if (item.kind == "NUMBER") return dialog.AddEditNumberArrows(item.id, item.flags, item.width, item.height);
  if (item.kind == "BUTTON") return dialog.AddButton(item.id, item.flags, item.width, item.height, name);
  if (item.kind == "CHECKBOX") return dialog.AddCheckbox(item.id, item.flags, item.width, item.height, name);
  if (item.kind == "COMBO") return dialog.AddComboBox(item.id, item.flags, item.width, item.height);
  if (item.kind == "USERAREA") return dialog.AddUserArea(item.id, item.flags, item.width, item.height);
  // A separator uses only its width and flags, yet its line still needs an id to get through
  // ParseItem.
  if (item.kind == "SEPARATOR") return dialog.AddSeparatorH(item.width, item.flags);
  if (item.kind == "CUSTOMGUI")
    return dialog.AddCustomGui(item.id, item.gui, name, item.flags, item.width, item.height, BaseContainer());
  return false;
}

}  // namespace

Bool GeDialog::LoadDialogResourceFrom(Int32 id, const GeResource& resource, Int32) {
  const std::string folder = resource.GetResourceFolder().GetString().GetUtf8();
  if (folder.empty()) return false;
  std::ifstream file(folder + "/dialogs/" + std::to_string(id) + ".dlg");
  if (!file) return false;
  // The whole file is checked before anything is added.
  std::vector<Item> items;
  std::string title;
  bool hasTitle = false;
  int depth = 0;
  std::string line;
  std::vector<std::string> words;
  while (std::getline(file, line)) {
    if (!Tokenize(line, words)) return false;
    if (words.empty()) continue;
    // The title is only remembered here. DIALOG may stand on any line, and the last one wins.
    if (words[0] == "DIALOG") {
      if (words.size() != 2) return false;
      title = words[1];
      hasTitle = true;
      continue;
    }
    Item item;
    if (words[0] == "END") {
      // Checking at each END refuses one that comes before its GROUP, even if the totals would
      // balance later.
      if (words.size() != 1 || --depth < 0) return false;
      // END is stored like an item so that the second pass closes groups at the same places as the
      // file.
      item.kind = "END";
    } else if (!ParseItem(words, item)) {
      return false;
    } else if (item.kind == "GROUP") {
      ++depth;
    }
    items.push_back(item);
  }
  // A depth above zero means a group was never closed.
  if (depth != 0) return false;
  if (hasTitle) SetTitle(String(title));
  for (const Item& item : items) {
    if (item.kind == "END") {
      GroupEnd();
    } else if (!AddItem(*this, item)) {
      // The dialog can still refuse an item whose text was valid; the title and the items before
      // it then stay.
      return false;
    }
  }
  return true;
}
