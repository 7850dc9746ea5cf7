// Stable ids of the nodes of a shader network: Int32 1041639 of a node's operator container
// picks the node as a mask (the material's parameter 213) and survives reordering and
// saving. 0 means not assigned yet; 1 means the id is the number written in the node's
// unique-id record (application 1041376).
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/PluginSharedIds.h"

class GvNode;

// The node's id; a 1 whose unique-id text is missing or no number counts as unassigned (0).
Int32 GetGvNodeId(const GvNode* node);
// Gives every node without an id (0, or a 1 without a readable number) a new one drawn from
// a host unique id's hash, drawn again while it is 0, 1 or another node's id; a readable
// number behind a 1 is stored in its place. Reference nodes have no ids.
void AssignGvNodeIds(const std::vector<GvNode*>& nodes);
