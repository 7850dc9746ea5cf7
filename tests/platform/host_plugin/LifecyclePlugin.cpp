// A plug-in that writes one console line for every call the host makes into it.
#include "c4d.h"

MAXON_MODULE_ID("com.example.lifecycle");

Bool PluginStart() {
  ApplicationOutput("lifecycle: start");
  // A plug-in message reaches every started plug-in, this one included.
  GePluginMessage(1060001, nullptr);
  return true;
}

Bool PluginMessage(Int32 id, void* data) {
  if (id == C4DPL_COMMANDLINEARGS && data) {
    const auto* args = static_cast<const C4DPL_CommandLineArgs*>(data);
    ApplicationOutput("lifecycle: message @ with @ arguments", id, args->argc);
    for (Int32 i = 0; i < args->argc; ++i)
      if (args->argv[i]) ApplicationOutput("lifecycle: argument @", args->argv[i]);
    return false;  // it runs no job of the command line
  }
  ApplicationOutput("lifecycle: message @", id);
  return id == 1060001;
}

void PluginEnd() { ApplicationOutput("lifecycle: end"); }
