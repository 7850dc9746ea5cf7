// Test controls of unique identifiers.
#pragma once
#pragma GCC visibility push(default)
#include <vector>
#include "c4d_types.h"

namespace host_testing {

// The next identifiers the host creates hash (GetHashCode) to these values, in order; then
// hashes are random again. An empty list drops what is still queued.
void QueueUuidHashes(const std::vector<UInt64>& hashes);

}  // namespace host_testing
#pragma GCC visibility pop
