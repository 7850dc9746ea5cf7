// What the graph-view files share: which ports send and receive, the making of a node with
// its operator attached, the refusals the test controls set (host_testing_graphview.h) and
// the names of the registered operator classes and groups.
#pragma once
#include <string>
#include "c4d_graphview.h"

namespace host_graphview {

// Whether a port receives connections: an input, or a group node's port on its inside face.
bool Receives(const GvPort* port);
// Whether a port sends connections: an output, or a group node's port on its inside face.
bool Sends(const GvPort* port);
// A graph node of the operator with its plug-in object attached and initialised; null for
// an unknown operator or a failed initialisation.
GvNode* MakeNode(Int32 operatorId, Bool isCloneInit, GvNode* (*construct)(Int32));
// The refusals of the test controls: nodes of the operator, connections into ports of that
// main id.
bool IsOperatorRefused(Int32 operatorId);
bool IsConnectionRefused(Int32 destinationPortId);
// The name of a registered operator class or group; empty when none is registered.
std::string OpClassName(Int32 classId);
std::string OpGroupName(Int32 groupId);

}  // namespace host_graphview
