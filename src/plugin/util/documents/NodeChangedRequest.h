// Tells the owner of a graph-view node's network (its material) that the node changed, so
// the material marks itself dirty and passes the change on to the materials that use it.
#pragma once

class GvNode;

void SendNodeChanged(GvNode* node);
