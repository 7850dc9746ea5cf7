// The fluid plug-in's entry points: it registers its container object and installs its
// library as it starts.
#include "c4d.h"
#include "container.h"
#include "library.h"
#include "turbulencefd_ids.h"

MAXON_MODULE_ID("com.example.turbulencefd");

Bool PluginStart() {
  return RegisterObjectPlugin(turbulencefd::kContainerId, String("Fluid Container"), 0, &turbulencefd::ContainerData::Alloc,
                              String("Otfdcontainer"), nullptr, 0) &&
         turbulencefd::InstallLibrary();
}

// Its resources (descriptions) are read as the host initialises the plug-ins.
Bool PluginMessage(Int32 id, void*) { return id == C4DPL_INIT_SYS ? g_resource.Init() : false; }

void PluginEnd() {}
