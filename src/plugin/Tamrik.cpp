// Start, message and end handlers called through the host entry point.
#include "c4d.h"
#include "plugin/BuiltinModule.h"
#include "plugin/RendererReload.h"
#include "plugin/registry/ModuleManager.h"
#include "plugin/registry/OstrelFonts.h"
#include "plugin/util/RendererSession.h"

// The plug-in's module, declared to the host once when the library is loaded.
MAXON_MODULE_ID("com.quandrel.tamrik");

namespace {

constexpr Int32 kModulesEndMessage = 1059527;

}  // namespace

bool PluginStart() {
  RegisterBuiltinModule();
  // Folders collected before "main" existed lack its plug-ins and metadata.
  RendererSessionState& state = RendererSessionState::Get(false);
  if (state.loaded) state.Reset();
  return true;
}

bool PluginMessage(Int32 id, void*) {
  switch (id) {
    case kRendererReloadMessage:
      HandleRendererReloadRequest();
      return true;
    case C4DPL_ENDACTIVITY:
      GePluginMessage(kModulesEndMessage, nullptr);
      ModuleManager::GetInstance().Clear();
      return true;
    default:
      return false;
  }
}

void PluginEnd() {
  RendererSessionState::Get(false).Reset();
  OstrelFonts::GetInstance(false)->Clear();
}
