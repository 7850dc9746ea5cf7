// Test-only controls of the host's menu resources. Plug-in code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <string>

class BaseContainer;

namespace hosttest {

// Back to the host's own menus (the nine resources the plug-in edits); forgets UpdateMenus calls.
void ResetMenus();
// Replaces a menu resource by a copy of menu; null removes it (GetMenuResource answers null).
void SetMenuResource(const std::string& name, const BaseContainer* menu);
// UpdateMenus calls since the last reset.
int MenuUpdates();
// A menu resource as text: a sub-menu is its title in brackets with its entries indented by
// two spaces below; a command entry (id 3) is its text; any other entry "id: text" (a
// separator "0: "). Empty for a missing resource.
std::string MenuText(const std::string& name);

}  // namespace hosttest
#pragma GCC visibility pop
