// Calls of the scene hook into parts of the plug-in that this build does not have yet, one
// function each, under the names their owners give them. Each does what the missing part
// would do on an empty state (no cache holds anything, no document of this build stores
// the legacy data they convert), so a caller sees no effect; the owner replaces the body.
#pragma once
#include "c4d.h"

class BaseDrawHelp;

// Empties the procedural objects' cache of what they read from their scene files.
void ClearProceduralCache();
