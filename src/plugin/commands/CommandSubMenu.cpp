#include "plugin/commands/CommandSubMenu.h"

namespace {
constexpr Int32 kTitle = 1;
}

CommandSubMenu::CommandSubMenu(const char* title) { _menu.SetString(kTitle, String(title)); }

void CommandSubMenu::Add(Int32 id, const String& text) { _menu.InsData(id, GeData(text)); }

void CommandSubMenu::AddSeparator() { _menu.InsData(0, GeData(String())); }

void CommandSubMenu::AddSubMenu(Int32 id, const CommandSubMenu& sub) { _menu.InsData(id, GeData(sub._menu)); }

void CommandSubMenu::AddChoices(const BaseContainer& choices) {
  for (Int index = 0; choices.GetIndexId(index) != -1; ++index)
    if (const GeData* entry = choices.GetIndexData(index)) _menu.InsData(choices.GetIndexId(index), *entry);
}

Bool CommandSubMenu::InsertInto(BaseContainer& hostSubMenu) const {
  hostSubMenu.InsData(0, GeData(_menu));
  return true;
}
