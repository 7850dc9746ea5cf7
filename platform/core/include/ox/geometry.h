#pragma once
// The final geometry of shapes as a render would see it, for tools that write geometry out.
#pragma GCC visibility push(default)
#include "ox/types.h"

// Expands a procedural shape in place: the shapes of its scene file ("filename") join the
// procedural's universe under the procedural's matrix, and the procedural node is destroyed.
// False, with an error message, when the file cannot be read; the node then stays.
bool OxProceduralExpand(OtNode* procedural, const OtParamValueMap* params = nullptr);

// A "polymesh" in `target` holding the processed geometry of a "polymesh" node, or of the
// mesh a "ginstance" shows, in world space (its parents' and the instance's matrices are in
// its own "matrix"). The stand-in does not subdivide or displace. Null for any other node.
OtNode* OxNodeGetProcessedGeometry(const OtNode* node, OtUniverse* target);
#pragma GCC visibility pop
