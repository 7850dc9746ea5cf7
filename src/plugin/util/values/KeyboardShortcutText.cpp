/*
 * Turns a command id into readable shortcut text from the first shortcut found, modifiers first
 * and the key last.
 */
#include "plugin/util/values/KeyboardShortcutText.h"

#include "c4d.h"

std::string KeyboardShortcutText(Int32 command) {
  Int32 index = 0;
  if (FindShortcutsFromID(command, &index, 1) < 1) return std::string();
  const BaseContainer shortcut = GetShortcut(index);
  const Int32 qualifier = shortcut.GetInt32(SHORTCUT_QUALIFIER);
  const Int32 key = shortcut.GetInt32(SHORTCUT_KEY);
  std::string text;
  if (qualifier & QCTRL) text += "Ctrl+";
  if (qualifier & QSHIFT) text += "Shift+";
  if (qualifier & QALT) text += "Alt+";
  // Keys outside 33 to 126 are written as numbers, so 32 gives "#32".
  if (key > 32 && key < 127) text += static_cast<char>(key);
  else text += "#" + std::to_string(key);
  return text;
}
