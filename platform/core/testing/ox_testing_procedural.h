#pragma once
// Test-only view of the core's procedural expansion. OxTestingReset sets the count to 0.
// The plug-in never includes this header.
#pragma GCC visibility push(default)

// Procedural files loaded since the last reset, by renders and by OxProceduralViewport.
int OxTestingProceduralExpansionCount();
#pragma GCC visibility pop
