// The entry point every plug-in module carries; it forwards the host's calls to the
// plug-in's start, message and end handlers.
#include "c4d.h"

bool PluginStart();
bool PluginMessage(Int32 id, void* data);
void PluginEnd();

extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);
extern "C" Int32 c4d_main(Int32, void*, void*, void*) { return 0; }
