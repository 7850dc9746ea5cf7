// The sub-menu a command hands to the host (`CommandData::GetSubContainer`, ids CMD_SUBMENU_*):
// the title, then the entries' texts under their ids in insertion order and the separators; a
// nested sub-menu is a container of the same form under its own id.
#pragma once
#include "c4d.h"

class CommandSubMenu {
public:
  explicit CommandSubMenu(const char* title);
  void Add(Int32 id, const String& text);
  void AddSeparator();
  void AddSubMenu(Int32 id, const CommandSubMenu& sub);
  // Appends the entries of a host choice list in its order (separators included).
  void AddChoices(const BaseContainer& choices);
  // Inserts the menu into the host's sub-menu container; true.
  Bool InsertInto(BaseContainer& hostSubMenu) const;
  const BaseContainer& GetContainer() const { return _menu; }

private:
  BaseContainer _menu;
};
