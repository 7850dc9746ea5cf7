/*
 * Builds the main menu, registers the material browser commands, then builds the material manager
 * menu.
 */
#include "plugin/entry/PluginMenus.h"

#include "plugin/entry/MainMenu.h"
#include "plugin/entry/MaterialManagerMenu.h"
#include "plugin/entry/OstrelMaterialBrowserCommand.h"

void BuildPluginMenus() {
  BuildMainMenu();
  RegisterMaterialBrowserCommands();
  BuildMaterialManagerMenu();
}
