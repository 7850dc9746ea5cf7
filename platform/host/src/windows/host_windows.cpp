// The host's own commands (its windows', Reload Textures) and its own preference pages, registered once for the
// whole process: a test's reset of the plug-in registrations keeps them, as the host keeps its
// own.
#include "hostapp/host_windows.h"

#include "c4d_registry.h"
#include "host_testing_registry.h"
#include "host_windows_internal.h"

namespace hostapp {

void RegisterHostWindowCommands() {
  if (FindPlugin(kAssetBrowserCommand, PLUGINTYPE_COMMAND)) return;
  HostTestRegisterForProcess([] { return host_gui::RegisterAssetBrowserCommand() && host_gui::RegisterNodeEditorCommand() &&
                                     host_gui::RegisterTextureReloadCommand(); });
}

void RegisterHostPreferencePages() {
  if (FindPlugin(kNavigationPreferencesPage, PLUGINTYPE_PREFS)) return;
  HostTestRegisterForProcess([] { return host_gui::RegisterNavigationPreferences(); });
}

}  // namespace hostapp
