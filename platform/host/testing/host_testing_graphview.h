// Test controls of graph-view networks.
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <vector>
#include "c4d_types.h"

class GvNode;
class GvNodeMaster;

namespace host_testing {

// Makes every node master refuse connections into ports of that main id (until undone).
void RefuseGvConnectionsInto(Int32 destinationPortId, bool refuse = true);
// Makes every node master refuse to make nodes of that operator (until undone).
void RefuseGvNodesOf(Int32 operatorId, bool refuse = true);

// The host reads a stored node written at that file level: the operator container is read
// back from the file, then the operator's Read runs with the level. Answers Read's result.
bool ReadGvNodeAtLevel(GvNode* node, Int32 level);
// The name of a registered operator class or group; empty when none is registered.
std::string GvOpClassName(Int32 classId);
std::string GvOpGroupName(Int32 groupId);

// The registered graph-view hooks: id, name and owner ("1034003 Ostrel GV Hook / Tamrik").
std::vector<std::string> GvHooks();
// The world reports an event about the node of the master to every hook; the number of
// hooks that answered true.
Int32 SendGvHookEvent(Int32 type, GvNodeMaster* master, GvNode* node);

}  // namespace host_testing
#pragma GCC visibility pop
