// The host's keyboard shortcut table. Each shortcut is a container: the command it runs, the
// manager it belongs to (absent for a global shortcut), the qualifier and key of the first
// key, and for a two-key sequence the second key.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basecontainer.h"

enum : Int32 {
  SHORTCUT_QUALIFIER = 0,     // Int32 qualifier code of the first key
  SHORTCUT_KEY = 1,           // Int32 key code of the first key
  SHORTCUT_SECOND_KEY = 11,   // Int32 key code of the second key; absent for a single key
  SHORTCUT_PLUGINID = 1000,   // Int32 id of the command
  SHORTCUT_ADDRESS = 1001,    // Int32 id of the manager; absent for a global shortcut
};

// Number of shortcuts in the table.
Int32 GetShortcutCount();
// The shortcut at index; an empty container outside the table.
BaseContainer GetShortcut(Int32 index);
// Appends a shortcut; false when it names no command or no key.
Bool AddShortcut(const BaseContainer& bc);
// Removes the shortcut at index (later ones move up); false outside the table.
Bool RemoveShortcut(Int32 index);
// Writes the table indices of the command's shortcuts into indices, at most maxCount of them,
// in table order, and returns how many were written.
Int32 FindShortcutsFromID(Int32 pluginid, Int32* indices, Int32 maxCount);
#pragma GCC visibility pop
