// Test controls of node systems (maxon/nodesystemmanager.h) and of the main-thread job queue
// (maxon/jobs.h).
#pragma once
#pragma GCC visibility push(default)
#include <vector>

#include "maxon/graph.h"

namespace host_testing {

// Destroys the graph's node system manager now (its ObserverDestroyed observers run); a later
// GetManager makes a new one, as a new graph at the same address would have.
void DestroyNodeSystemManager(const maxon::GraphModelRef& graph);
// Makes maxon::GetModificationsSince fail until undone.
void RefuseModificationListing(bool refuse = true);
// The undo modes of the transactions begun with settings since the last take (-1: none given).
std::vector<Int64> TakeTransactionUndoModes();

// Runs the queued main-thread jobs in order, also those they enqueue, on this thread;
// answers how many ran.
maxon::Int RunMainThreadJobs();
maxon::Int GetPendingMainThreadJobCount();
// Drops the queued jobs without running them.
void DiscardMainThreadJobs();
// Makes Enqueue fail until undone.
void RefuseMainThreadJobs(bool refuse = true);

}  // namespace host_testing
#pragma GCC visibility pop
