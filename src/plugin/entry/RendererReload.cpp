#include "plugin/entry/RendererReload.h"

#include <mutex>

#include "c4d_menus.h"
#include "plugin/commands/PluginMenus.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/NodeEntryRegistries.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/core/RendererSession.h"

bool HandleRendererReloadRequest() {
  {
    std::lock_guard lock(RendererSessionMutex);
    RendererSessionState& state = RendererSessionState::GetLoaded();
    if (!state.PluginPathsChanged()) return false;
    if (state.useCount > 0) {
      state.noReloadPending = false;
      return false;
    }
    // One step with the check: from here no registry built before counts as built.
    state.ClearSearchPaths();
    RendererSessionState::MakeRegistriesStale();
    state.noReloadPending = true;
  }
  // The registries and entry records are reset outside the session mutex: a registry or
  // record being built holds its own lock while it begins a session. Their records stay
  // alive for readers that hold them.
  ResetNodeEntryRegistries();
  for (TranslatorUtil* util : AllTranslatorUtils()) util->ClearEntries();
  {
    std::lock_guard lock(RendererSessionMutex);
    RendererSessionState::GetLoaded();
  }
  // The AOVs the reloaded renderer plug-ins add are offered at once; the node-entry
  // registries build again on their next use.
  C4DOxAovs::GetInstance(true);
  // New renderer shaders bring their commands and material-manager entries.
  BuildPluginMenus();
  UpdateMenus();
  return true;
}
