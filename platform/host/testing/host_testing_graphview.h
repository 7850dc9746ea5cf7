// Test controls of graph-view networks.
#pragma once
#include "c4d_types.h"

namespace host_testing {

// Makes every node master refuse connections into ports of that main id (until undone).
void RefuseGvConnectionsInto(Int32 destinationPortId, bool refuse = true);
// Makes every node master refuse to make nodes of that operator (until undone).
void RefuseGvNodesOf(Int32 operatorId, bool refuse = true);

}  // namespace host_testing
