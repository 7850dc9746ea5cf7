// Menu resources held by the host, with the menus a plug-in anchors its own in.
#include "c4d_menus.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "c4d_basecontainer.h"
#include "c4d_commanddata.h"
#include "c4d_gedata.h"
#include "c4d_registry.h"
#include "host_testing_menus.h"
#include "hostapp/host.h"

namespace {

// A container holds a menu as an ordered list in which several entries share one id. InsData
// appends where a set would overwrite, so each command is kept under MENURESOURCE_COMMAND and the
// order of insertion is the order shown.
BaseContainer Menu(const char* title, std::initializer_list<const char*> commands) {
  BaseContainer menu;
  menu.InsData(MENURESOURCE_STRING, GeData(String(title)));
  for (const char* command : commands) menu.InsData(MENURESOURCE_COMMAND, GeData(String(command)));
  return menu;
}

// A main-window menu bar: File, Create, the plug-ins menu (or the pipeline menu of the
// layouts that have one in its place), Window.
BaseContainer EditorMenu(const char* pluginsTitle) {
  BaseContainer menu;
  // Sub-menus share one id too, so their place in the bar comes from the order of these four calls
  // alone.
  menu.InsData(MENURESOURCE_SUBMENU, GeData(Menu("IDS_EDITOR_FILE", {"IDM_NEU", "IDM_OEFFNE", "IDM_SPEICHERN"})));
  menu.InsData(MENURESOURCE_SUBMENU, GeData(Menu("IDS_EDITOR_CREATE", {"PLUGIN_CMD_5159", "PLUGIN_CMD_5103"})));
  menu.InsData(MENURESOURCE_SUBMENU, GeData(Menu(pluginsTitle, {"IDM_PLUGINMANAGER", "IDM_PLUGINS", "IDM_SCRIPTMANAGER"})));
  menu.InsData(MENURESOURCE_SUBMENU, GeData(Menu("IDS_EDITOR_WINDOW", {"IDM_CONSOLE"})));
  return menu;
}

// The console's menu: its plug-ins menu sits inside the Extras menu.
BaseContainer ConsoleMenu() {
  BaseContainer extras = Menu("IDS_CONSOLE_EXTRAS", {"IDM_CONSOLE_CLEAR"});
  extras.InsData(MENURESOURCE_SUBMENU, GeData(Menu("IDS_EDITOR_PLUGINS", {"IDM_PLUGINS"})));
  BaseContainer menu;
  menu.InsData(MENURESOURCE_SUBMENU, GeData(Menu("IDS_CONSOLE_FILE", {"IDM_CONSOLE_SAVE"})));
  // The sub-menu is complete before it is wrapped: GeData takes a copy of the container, so
  // entries added to extras after this line would not reach the menu.
  menu.InsData(MENURESOURCE_SUBMENU, GeData(extras));
  return menu;
}

// The material manager: its File menu holds the host's shader menu among its commands.
BaseContainer MaterialManagerMenu() {
  BaseContainer file = Menu("IDS_MATERIAL_MANAGER_FILE", {"IDM_MNEU"});
  file.InsData(MENURESOURCE_SUBMENU, GeData(Menu("IDS_SHADER", {"PLUGIN_CMD_5703"})));
  // Inserted after the shader sub-menu, so that sub-menu stands between two commands: IDM_MNEU,
  // [IDS_SHADER], IDM_MLOAD.
  file.InsData(MENURESOURCE_COMMAND, GeData(String("IDM_MLOAD")));
  BaseContainer menu;
  menu.InsData(MENURESOURCE_SUBMENU, GeData(file));
  menu.InsData(MENURESOURCE_SUBMENU, GeData(Menu("IDS_MATERIAL_MANAGER_EDIT", {"IDM_MCOPY"})));
  return menu;
}

// The mutex guards both the map and the counter. The map's nodes do not move when other menus are
// added, which keeps a pointer from GetMenuResource good until its own entry is erased.
struct Menus {
  std::mutex mutex;
  std::map<std::string, BaseContainer> resources;
  int updates = 0;
};

// Takes no lock itself: the caller holds the mutex, or runs inside the call_once of TheMenus.
// Clearing the map ends every pointer handed out before.
void FillDefaults(Menus& menus) {
  menus.resources.clear();
  for (const char* name : {"M_EDITOR", "M_EDITOR_USER1", "M_EDITOR_USER2", "M_EDITOR_USER3", "M_EDITOR_USER4",
                           "M_EDITOR_USER5"})
    menus.resources[name] = EditorMenu("IDS_EDITOR_PLUGINS");
  menus.resources["M_EDITOR_BP"] = EditorMenu("IDS_EDITOR_PIPELINE");
  menus.resources["M_CONSOLE"] = ConsoleMenu();
  menus.resources["M_MATERIAL_MANAGER"] = MaterialManagerMenu();
  menus.updates = 0;
}

// The defaults are filled on first use. A second thread arriving meanwhile waits in call_once, so
// nobody sees a half-filled map and the filling needs no mutex.
Menus& TheMenus() {
  static Menus menus;
  static std::once_flag filled;
  std::call_once(filled, [] { FillDefaults(menus); });
  return menus;
}

// Writes the stored menu as it is, without asking any plug-in. A sub-menu's title is printed by
// the level above it, so the title of the outermost menu does not appear. M_CONSOLE, for example,
// starts with "[IDS_CONSOLE_FILE]" and, indented by two spaces, "IDM_CONSOLE_SAVE".
void Dump(const BaseContainer& menu, int depth, std::string& text) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  // Entries are walked by index, since a lookup by id would find only the first of those sharing
  // it; the id -1 marks the end.
  for (Int index = 0; menu.GetIndexId(index) != -1; ++index) {
    const Int32 id = menu.GetIndexId(index);
    const GeData* entry = menu.GetIndexData(index);
    if (!entry) continue;
    if (entry->GetType() == DA_CONTAINER && entry->GetContainer()) {
      const BaseContainer& sub = *entry->GetContainer();
      text += indent + "[" + sub.GetString(MENURESOURCE_STRING).GetUtf8() + "]\n";
      Dump(sub, depth + 1, text);
    } else if (id == MENURESOURCE_COMMAND && entry->GetType() == DA_STRING) {
      text += indent + entry->GetString().GetUtf8() + "\n";
    } else if (id != MENURESOURCE_STRING) {
      // An entry of an unexpected kind stays visible with its id, and with "?" when its value is
      // not text.
      text += indent + std::to_string(id) + ": " + (entry->GetType() == DA_STRING ? entry->GetString().GetUtf8() : "?") + "\n";
    }
  }
}

// A command's own sub-menu as the host shows it (CommandData::GetSubContainer): its entries
// "id: text", a separator as "---", a nested sub-menu as "id: [title]" with its entries below.
void ShowCommandSubMenu(const BaseContainer& menu, int depth, std::string& text) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (Int index = 0; menu.GetIndexId(index) != -1; ++index) {
    const Int32 id = menu.GetIndexId(index);
    const GeData* entry = menu.GetIndexData(index);
    // The title is an entry of the container itself; the caller has already printed it in
    // brackets.
    if (!entry || id == CMD_SUBMENU_TITLE) continue;
    if (entry->GetType() == DA_CONTAINER && entry->GetContainer()) {
      const std::string title = entry->GetContainer()->GetString(CMD_SUBMENU_TITLE).GetUtf8();
      text += indent + std::to_string(id) + ": [" + title + "]\n";
      ShowCommandSubMenu(*entry->GetContainer(), depth + 1, text);
    } else if (id == CMD_SUBMENU_SEPARATOR) {
      text += indent + "---\n";
    } else {
      text += indent + std::to_string(id) + ": " + entry->GetString().GetUtf8() + "\n";
    }
  }
}

// A menu entry "PLUGIN_CMD_<id>" as shown: the registered name, and the sub-menu the
// command fills, asked for as the host asks whenever it shows it.
void ShowCommandEntry(const std::string& entry, BaseDocument* doc, int depth, std::string& text) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  // The entry must begin with the prefix, as ShowMenu checks before calling; substr throws on a
  // text shorter than that.
  const std::string digits = entry.substr(std::string(MENURESOURCE_PLUGIN_COMMAND_PREFIX).size());
  char* end = nullptr;
  const long id = std::strtol(digits.c_str(), &end, 10);
  // The whole rest must be a number: "PLUGIN_CMD_5159" looks up 5159, while "PLUGIN_CMD_12x" stops
  // at the x and, like a bare prefix or an unregistered id, is shown as written.
  const BasePlugin* plugin = digits.empty() || *end != '\0' ? nullptr : FindPlugin(static_cast<Int32>(id));
  if (!plugin) {
    text += indent + entry + "\n";
    return;
  }
  // The structure pointer is untyped, so the plug-in type is checked before the cast. A plug-in of
  // another type is still shown by its name.
  auto* command = plugin->GetPluginType() == PLUGINTYPE_COMMAND
                      ? static_cast<CommandData*>(plugin->GetPluginStructure())
                      : nullptr;
  // The sub-menu found below points into this container, which therefore has to live until the
  // sub-menu is written.
  BaseContainer host;
  const BaseContainer* sub = nullptr;
  if (command && command->GetSubContainer(doc, host, nullptr)) sub = host.GetContainerInstance(CMD_SUBMENU_CONTAINER);
  if (!sub) {
    text += indent + entry + ": " + plugin->GetName().GetUtf8() + "\n";
    return;
  }
  text += indent + entry + ": [" + sub->GetString(CMD_SUBMENU_TITLE).GetUtf8() + "]\n";
  ShowCommandSubMenu(*sub, depth + 1, text);
}

// Unlike Dump, this resolves plug-in commands to their names and sub-menus, and leaves out entries
// that are neither text nor a container.
void ShowMenu(const BaseContainer& menu, BaseDocument* doc, int depth, std::string& text) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (Int index = 0; menu.GetIndexId(index) != -1; ++index) {
    const Int32 id = menu.GetIndexId(index);
    const GeData* entry = menu.GetIndexData(index);
    if (!entry || id == MENURESOURCE_STRING) continue;
    if (entry->GetType() == DA_CONTAINER && entry->GetContainer()) {
      text += indent + "[" + entry->GetContainer()->GetString(MENURESOURCE_STRING).GetUtf8() + "]\n";
      ShowMenu(*entry->GetContainer(), doc, depth + 1, text);
    } else if (entry->GetType() == DA_STRING && entry->GetString().GetUtf8().rfind(MENURESOURCE_PLUGIN_COMMAND_PREFIX, 0) == 0) {
      ShowCommandEntry(entry->GetString().GetUtf8(), doc, depth, text);
    } else if (entry->GetType() == DA_STRING) {
      text += indent + entry->GetString().GetUtf8() + "\n";
    }
  }
}

}  // namespace

// Returns the stored menu itself, so a change made through the pointer shows in later calls. The
// pointer ends with ResetMenus, or when SetMenuResource removes that name.
BaseContainer* GetMenuResource(const String& name) {
  Menus& menus = TheMenus();
  const std::lock_guard lock(menus.mutex);
  const auto found = menus.resources.find(name.GetUtf8());
  return found == menus.resources.end() ? nullptr : &found->second;
}

// Only counts the call: ShownMenus reads the resources anew each time, so there is nothing to
// rebuild.
void UpdateMenus() {
  Menus& menus = TheMenus();
  const std::lock_guard lock(menus.mutex);
  ++menus.updates;
}

namespace hostapp {

std::string ShownMenus(BaseDocument* doc) {
  std::string text;
  for (const char* name : {"M_EDITOR", "M_CONSOLE", "M_MATERIAL_MANAGER"}) {
    // A copy: the commands asked for their sub-menus may look at the menus themselves.
    BaseContainer menu;
    {
      Menus& menus = TheMenus();
      // Held for the copy only. The mutex is not recursive, so a command calling GetMenuResource
      // while its sub-menu is asked for would block if it were still locked.
      const std::lock_guard lock(menus.mutex);
      const auto found = menus.resources.find(name);
      // A removed menu leaves no heading either.
      if (found == menus.resources.end()) continue;
      menu = found->second;
    }
    text += std::string(name) + "\n";
    ShowMenu(menu, doc, 1, text);
  }
  return text;
}

}  // namespace hostapp

namespace hosttest {

void ResetMenus() {
  Menus& menus = TheMenus();
  const std::lock_guard lock(menus.mutex);
  FillDefaults(menus);
}

// An existing menu is overwritten in place, so pointers to it now see the new content; null
// removes the entry.
void SetMenuResource(const std::string& name, const BaseContainer* menu) {
  Menus& menus = TheMenus();
  const std::lock_guard lock(menus.mutex);
  if (menu)
    menus.resources[name] = *menu;
  else
    menus.resources.erase(name);
}

int MenuUpdates() {
  Menus& menus = TheMenus();
  const std::lock_guard lock(menus.mutex);
  return menus.updates;
}

std::string MenuText(const std::string& name) {
  Menus& menus = TheMenus();
  const std::lock_guard lock(menus.mutex);
  const auto found = menus.resources.find(name);
  std::string text;
  // Dump calls no plug-in, so it can run under the lock. An unknown name gives an empty text, as
  // does a menu without entries.
  if (found != menus.resources.end()) Dump(found->second, 0, text);
  return text;
}

}  // namespace hosttest
