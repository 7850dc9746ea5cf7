// The host's menu resources: the menus of its main window, managers and console, as
// containers a plug-in edits when the host asks it to build its menus (C4DPL_BUILDMENU).
// Entries, in order: MENURESOURCE_COMMAND a command ("PLUGIN_CMD_<id>" or a host command
// symbol), MENURESOURCE_STRING the title of the menu, MENURESOURCE_SUBMENU a sub-menu (a
// container of the same form).
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"
#include "c4d_types.h"

class BaseContainer;

enum : Int32 { MENURESOURCE_COMMAND = 3, MENURESOURCE_STRING = 4, MENURESOURCE_SUBMENU = 5 };
// A plug-in command's MENURESOURCE_COMMAND text: this prefix, then the command's id.
inline constexpr char MENURESOURCE_PLUGIN_COMMAND_PREFIX[] = "PLUGIN_CMD_";

// The menu resource of a name ("M_EDITOR", "M_CONSOLE", "M_MATERIAL_MANAGER", ...), held by
// the host; null when the host has no menu of that name.
BaseContainer* GetMenuResource(const String& name);
// Makes the host rebuild its menus from the resources.
void UpdateMenus();
#pragma GCC visibility pop
