/*
 * Builds the menus in a fixed order: the shader commands must be registered before the material
 * manager's menu lists them.
 */
#include "plugin/commands/PluginMenus.h"

#include "plugin/commands/MainMenu.h"
#include "plugin/commands/MaterialManagerMenu.h"
#include "plugin/commands/OstrelMaterialBrowserCommand.h"

void BuildPluginMenus() {
  BuildMainMenu();
  RegisterMaterialBrowserCommands();
  BuildMaterialManagerMenu();
}
