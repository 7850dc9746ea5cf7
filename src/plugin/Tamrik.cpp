// Start, message and end handlers called through the host entry point.
#include "c4d.h"

// The plug-in's module, declared to the host once when the library is loaded.
MAXON_MODULE_ID("com.quandrel.tamrik");

bool PluginStart() { return true; }
bool PluginMessage(Int32, void*) { return true; }
void PluginEnd() {}
