#pragma once
// Procedural expansion: a "procedural" node names a scene file (".osc", ".osc.gz" or USD
// text, ".usda"/".usd"), a "usd" node a USD text file; the file's nodes stand in its place.
// A render expands every procedural of its universe before it reads the shapes (each once per universe and file; the procedural's matrix placed on top
// of every loaded shape; nested procedurals expanded up to a fixed depth). Viewports expand
// one procedural on demand into a universe of their own.
#pragma GCC visibility push(default)
#include "ox/types.h"

// Modes of OxProceduralViewport.
constexpr int OX_PROCEDURAL_VIEWPORT_BOXES = 0;
constexpr int OX_PROCEDURAL_VIEWPORT_POINTS = 1;
constexpr int OX_PROCEDURAL_VIEWPORT_POLYGONS = 2;

// Loads the nodes of the procedural's file into `view` (names kept; options, cameras,
// drivers and filters of the file left out; nested procedurals left as nodes) with the
// procedural's matrix placed on top of each loaded shape. `params` may hold a FLOAT "time"
// (taken, not used: a scene file holds one frame). 0 on success; non-zero with an error
// message for a null argument, a procedural without a readable scene file, and the entries
// whose readers are not packaged ("alembic"; binary USD).
int OxProceduralViewport(const OtNode* procedural, OtUniverse* view, int mode, const OtParamValueMap* params);
#pragma GCC visibility pop
