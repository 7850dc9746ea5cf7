// The entry point every plug-in module carries: it checks the host, counts the host's
// initialisation and end calls and forwards to the plug-in's start, message and end
// handlers.
#include <cstdint>

#include "c4d.h"
#include "module_state.h"

namespace {
// The host calls the entry on its main thread only.
Int32 g_initCount = 0;

Int32 InitSystem(void* folder, const void* hostVersion) {
  if (g_initCount > 0) {
    ++g_initCount;
    return 1;
  }
  if (!hostVersion || *static_cast<const Int32*>(hostVersion) < C4D_MINIMUM_HOST_VERSION)
    return C4DPL_ERROR_VERSION;
  module_state::SetFolder(static_cast<const char*>(folder));
  g_initCount = 1;
  return 1;
}

Int32 End() {
  if (g_initCount == 0) return 1;
  if (--g_initCount == 0) {
    PluginEnd();
    g_resource.Free();
    module_state::Release();
  }
  return 1;
}
}  // namespace

namespace hosttest {
void EndModule() {
  while (g_initCount > 0) End();
}
}  // namespace hosttest

extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3) {
  switch (action) {
    case C4DPL_INIT_SYS:
      return InitSystem(p1, p3);
    case C4DPL_INIT:
      if (g_initCount == 0) return C4DPL_ERROR_VERSION;
      return static_cast<Int32>(static_cast<UChar>(PluginStart()));
    case C4DPL_MESSAGE:
      if (g_initCount == 0) return C4DPL_ERROR_VERSION;
      return PluginMessage(static_cast<Int32>(reinterpret_cast<std::intptr_t>(p1)), p2) ? 1 : -1;
    case C4DPL_END:
      return End();
    default:
      return 0;
  }
}
