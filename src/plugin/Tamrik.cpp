// Start, message and end handlers called through the host entry point.
#include "c4d.h"

bool PluginStart() { return true; }
bool PluginMessage(Int32, void*) { return true; }
void PluginEnd() {}
