#include "plugin/util/text/KeyboardShortcutText.h"

#include "c4d.h"

namespace {

// Keys that have a name rather than a character.
struct NamedKey {
  Int32 key;
  const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {KEY_TAB, "Tab"},   {KEY_ENTER, "Enter"},     {KEY_DELETE, "Delete"},       {KEY_UP, "Up"},
    {KEY_DOWN, "Down"}, {KEY_PGUP, "Page Up"}, {KEY_PGDOWN, "Page Down"},
};

std::string KeyText(Int32 key) {
  if (key > 32 && key < 127) return std::string(1, static_cast<char>(key));
  for (const NamedKey& named : kNamedKeys)
    if (named.key == key) return named.name;
  return "#" + std::to_string(key);
}

}  // namespace

std::string KeyboardShortcutText(Int32 command) {
  Int32 index = 0;
  if (FindShortcutsFromID(command, &index, 1) < 1) return std::string();
  const BaseContainer shortcut = GetShortcut(index);
  const Int32 qualifier = shortcut.GetInt32(SHORTCUT_QUALIFIER);
  std::string text;
  if (qualifier & QCTRL) text += "Ctrl+";
  if (qualifier & QSHIFT) text += "Shift+";
  if (qualifier & QALT) text += "Alt+";
  text += KeyText(shortcut.GetInt32(SHORTCUT_KEY));
  // A two-key shortcut: the key pressed after the first one tells the commands of one first
  // key apart.
  if (shortcut.GetType(SHORTCUT_SECOND_KEY) == DA_LONG) text += ", " + KeyText(shortcut.GetInt32(SHORTCUT_SECOND_KEY));
  return text;
}
