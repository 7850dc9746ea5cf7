// Registrations of the host's own commands (its windows' and Reload Textures) and preference page (hostapp/host_windows.h).
#pragma once
#include "c4d_types.h"

namespace host_gui {

Bool RegisterAssetBrowserCommand();  // asset_browser.cpp
Bool RegisterNodeEditorCommand();    // node_editor_window.cpp
Bool RegisterTextureReloadCommand();  // texture_reload_command.cpp
Bool RegisterNavigationPreferences();  // navigation_preferences.cpp

}  // namespace host_gui
