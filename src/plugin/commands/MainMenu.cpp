/*
 * Builds two menu containers from id tables and writes them into the host's menu resources, one
 * for the window layouts and one for the console. The preference is read once per build and picks
 * the placement for the layouts; the console ignores it. Each placement first looks for a menu of
 * the same title and refills it, and inserts a new one only when there is none.
 */
#include "plugin/commands/MainMenu.h"

#include <string>

#include "c4d.h"
#include "c4d_menus.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/host/ContainerSearch.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

// Both the title written into the menu and the key by which a rebuild finds it again, so the two
// cannot drift apart.
constexpr const char* kOstrelMenu = "Ostrel";
constexpr const char* kPluginsMenu = "IDS_EDITOR_PLUGINS";
constexpr const char* kPipelineMenu = "IDS_EDITOR_PIPELINE";
constexpr const char* kPluginList = "IDM_PLUGINS";

// Entries of the main menu: commands and the object types they create, in order.
constexpr Int32 kMainMenuEntries[] = {
    kCameraCommandId,  // camera (sub-menu)
    kLightCommandId,  // light (sub-menu)
    kOstrelSkyObjectId,  // sky object
    kOstrelProceduralObjectId,  // procedural object
    kOstrelVolumeObjectId,  // volume object
    kOstrelScatterObjectId,  // scatter object
    kDriverCommandId,  // driver (sub-menu)
    kOstrelTPObjectId,  // Thinking Particles object
    kOstrelOperatorObjectId,  // operator object
    kIprWindowId,  // IPR window
    kSceneExportDialogId,  // scene export dialog
    kTxManagerId,  // texture manager
    kUtilitiesCommandId,  // utilities (sub-menu)
    kHelpCommandId,  // help (sub-menu)
};
constexpr Int32 kConsoleMenuEntries[] = {kUtilitiesCommandId, kHelpCommandId};

constexpr const char* kEditorMenus[] = {"M_EDITOR",       "M_EDITOR_BP",    "M_EDITOR_USER1", "M_EDITOR_USER2",
                                        "M_EDITOR_USER3", "M_EDITOR_USER4", "M_EDITOR_USER5"};

// The array's length is part of its type, so both tables fit without a separate count.
template <size_t N>
BaseContainer OstrelMenu(const Int32 (&commands)[N]) {
  BaseContainer menu;
  menu.InsData(MENURESOURCE_STRING, GeData(String(kOstrelMenu)));
  // InsData appends even when the id is already present; SetData would overwrite, leaving only the
  // last command. Id 1040909 is stored as "PLUGIN_CMD_1040909".
  for (const Int32 id : commands) menu.InsData(MENURESOURCE_COMMAND, GeData(String(MENURESOURCE_PLUGIN_COMMAND_PREFIX + std::to_string(id))));
  return menu;
}

// Changes the container where it stands, so the menu keeps its position in the parent. Without the
// flush, each rebuild would append the entries again.
void Refill(BaseContainer* existing, const BaseContainer& menu) {
  existing->FlushAll();
  menu.CopyTo(existing);
}

// Inside the plug-ins menu, before its plug-in list.
void PlaceInside(BaseContainer* pluginsMenu, const BaseContainer& menu) {
  if (BaseContainer* existing = FindSubMenu(pluginsMenu, kOstrelMenu))
    Refill(existing, menu);
  else
    pluginsMenu->InsDataAfter(MENURESOURCE_SUBMENU, GeData(menu), FindEntryBeforeString(*pluginsMenu, kPluginList));
}

void PlaceInEditorMenu(BaseContainer* resource, const BaseContainer& menu, bool topLevel) {
  if (topLevel) {
    if (BaseContainer* existing = FindSubMenu(resource, kOstrelMenu)) {
      Refill(existing, menu);
      return;
    }
    // Serves only as the position to insert behind; with neither anchor present, the layout gets
    // no menu.
    const GeData* anchor = FindSubMenuEntry(resource, kPluginsMenu);
    if (!anchor) anchor = FindSubMenuEntry(resource, kPipelineMenu);
    if (anchor) resource->InsDataAfter(MENURESOURCE_SUBMENU, GeData(menu), anchor);
    return;
  }
  BaseContainer* plugins = FindSubMenu(resource, kPluginsMenu);
  if (!plugins) plugins = FindSubMenu(resource, kPipelineMenu);
  if (plugins) PlaceInside(plugins, menu);
}

// Inside the plug-ins menu is the default, also while there are no preferences to read.
bool MenuAtTopLevel() {
  const BaseContainer* preferences = GetOstrelPreferences();
  return preferences && preferences->GetBool(POSTREL_MAIN_MENU, false);
}

}  // namespace

void BuildMainMenu() {
  const BaseContainer editorMenu = OstrelMenu(kMainMenuEntries);
  const bool topLevel = MenuAtTopLevel();
  // A layout name that yields no resource is skipped, and the others are still filled.
  for (const char* name : kEditorMenus)
    if (BaseContainer* resource = GetMenuResource(String(name))) PlaceInEditorMenu(resource, editorMenu, topLevel);

  const BaseContainer consoleMenu = OstrelMenu(kConsoleMenuEntries);
  if (BaseContainer* console = GetMenuResource(String("M_CONSOLE"))) {
    // Searched at any depth, unlike in the layouts, since the console's plug-ins menu may sit
    // below another menu.
    BaseContainer* plugins = FindSubMenuDeep(console, kPluginsMenu);
    if (!plugins) plugins = FindSubMenuDeep(console, kPipelineMenu);
    if (plugins) PlaceInside(plugins, consoleMenu);
  }
}
