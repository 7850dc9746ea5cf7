/*
 * Collects a sub-menu's entries in one container, in the order of the calls, and then puts it into
 * the host's container. Entries are appended with InsData, which does not replace an equal id, so
 * several separators can stand side by side.
 */
#include "plugin/commands/CommandSubMenu.h"

CommandSubMenu::CommandSubMenu(const char* title) { _menu.SetString(CMD_SUBMENU_TITLE, String(title)); }

void CommandSubMenu::Add(Int32 id, const String& text) { _menu.InsData(id, GeData(text)); }

void CommandSubMenu::AddSeparator() { _menu.InsData(CMD_SUBMENU_SEPARATOR, GeData(String())); }

void CommandSubMenu::AddSubMenu(Int32 id, const CommandSubMenu& sub) { _menu.InsData(id, GeData(sub._menu)); }

void CommandSubMenu::AddChoices(const BaseContainer& choices) {
  // Walking by index keeps the order and repeated ids, which a lookup by id would lose; an id of
  // -1 marks the end.
  for (Int index = 0; choices.GetIndexId(index) != -1; ++index)
    if (const GeData* entry = choices.GetIndexData(index)) _menu.InsData(choices.GetIndexId(index), *entry);
}

Bool CommandSubMenu::InsertInto(BaseContainer& hostSubMenu) const {
  hostSubMenu.InsData(CMD_SUBMENU_CONTAINER, GeData(_menu));
  return true;
}
