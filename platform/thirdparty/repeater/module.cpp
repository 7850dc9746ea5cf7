// The repeater plug-in's entry points: it registers its object as it starts.
#include "c4d.h"
#include "repeater.h"
#include "repeater_ids.h"

MAXON_MODULE_ID("com.example.repeater");

Bool PluginStart() {
  return RegisterObjectPlugin(repeater::kRepeaterId, String("Repeater"), OBJECT_GENERATOR, &repeater::RepeaterData::Alloc,
                              String("Orepeater"), nullptr, 0);
}

// Its resources (descriptions) are read as the host initialises the plug-ins.
Bool PluginMessage(Int32 id, void*) { return id == C4DPL_INIT_SYS ? g_resource.Init() : false; }

void PluginEnd() {}
