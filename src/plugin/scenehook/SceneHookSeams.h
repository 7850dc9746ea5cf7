// Calls of the scene hook into other areas of the plug-in, one function each, under the names
// their owners give them, so the scene hook includes none of their headers.
#pragma once
#include "c4d.h"

class BaseDrawHelp;

// Empties the procedural objects' cache of what they read from their scene files.
void ClearProceduralCache();
