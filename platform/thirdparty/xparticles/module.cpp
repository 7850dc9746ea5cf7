// The particle plug-in's entry points: it registers its element types and installs its
// libraries as it starts.
#include "c4d.h"
#include "libraries.h"
#include "registrations.h"

MAXON_MODULE_ID("com.example.xparticles");

Bool PluginStart() { return xparticles::RegisterElementTypes() && xparticles::InstallLibraries(); }

// Its resources (descriptions) are read as the host initialises the plug-ins.
Bool PluginMessage(Int32 id, void*) { return id == C4DPL_INIT_SYS ? g_resource.Init() : false; }

void PluginEnd() {}
