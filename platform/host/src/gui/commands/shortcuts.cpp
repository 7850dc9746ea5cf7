// The keyboard shortcut table.
#include "c4d_shortcuts.h"

#include <mutex>
#include <vector>

#include "host_testing_app.h"
#include "gui/userareas/user_input_internal.h"

namespace {

// Every function in this document that reads or changes the vector takes the mutex first. A
// shortcut is known by its position alone, so an index stays good only until an earlier row is
// removed.
struct ShortcutTable {
  std::mutex mutex;
  std::vector<BaseContainer> shortcuts;
};

ShortcutTable& Table() {
  static ShortcutTable table;
  return table;
}

}  // namespace

Int32 GetShortcutCount() {
  ShortcutTable& table = Table();
  const std::lock_guard lock(table.mutex);
  return static_cast<Int32>(table.shortcuts.size());
}

BaseContainer GetShortcut(Int32 index) {
  ShortcutTable& table = Table();
  const std::lock_guard lock(table.mutex);
  // A bad index gives an empty container, not an error.
  if (index < 0 || index >= static_cast<Int32>(table.shortcuts.size())) return BaseContainer();
  return table.shortcuts[static_cast<size_t>(index)];
}

Bool AddShortcut(const BaseContainer& bc) {
  // Both ids must be nonzero. Duplicates are not looked for, so the same shortcut can be added
  // twice.
  if (bc.GetInt32(SHORTCUT_PLUGINID) == 0 || bc.GetInt32(SHORTCUT_KEY) == 0) return false;
  ShortcutTable& table = Table();
  const std::lock_guard lock(table.mutex);
  table.shortcuts.push_back(bc);
  return true;
}

Bool RemoveShortcut(Int32 index) {
  ShortcutTable& table = Table();
  const std::lock_guard lock(table.mutex);
  if (index < 0 || index >= static_cast<Int32>(table.shortcuts.size())) return false;
  // Later rows move down by one: after removing index 1 of three, the old index 2 is index 1.
  table.shortcuts.erase(table.shortcuts.begin() + index);
  return true;
}

// The result never exceeds a positive maxCount: three matches with maxCount 2 return 2. A null
// indices only counts, up to that same limit.
Int32 FindShortcutsFromID(Int32 pluginid, Int32* indices, Int32 maxCount) {
  ShortcutTable& table = Table();
  const std::lock_guard lock(table.mutex);
  Int32 found = 0;
  for (size_t i = 0; i < table.shortcuts.size() && found < maxCount; ++i) {
    if (table.shortcuts[i].GetInt32(SHORTCUT_PLUGINID) != pluginid) continue;
    if (indices) indices[found] = static_cast<Int32>(i);
    ++found;
  }
  return found;
}

void hosttest::ResetShortcuts() {
  ShortcutTable& table = Table();
  const std::lock_guard lock(table.mutex);
  table.shortcuts.clear();
  host_gui::EndKeySequence();
}
