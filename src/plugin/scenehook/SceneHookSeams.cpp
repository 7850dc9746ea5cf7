/*
 * Forwards the scene hook's clear call to the cache GetProceduralCache returns.
 */
#include "plugin/scenehook/SceneHookSeams.h"

#include "plugin/procedural/ProceduralCache.h"

void ClearProceduralCache() { GetProceduralCache().Clear(); }
