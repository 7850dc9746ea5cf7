// Host jobs: a closure job and the main-thread queue. A job enqueued on the main-thread queue
// is kept by the queue until it has run there, in queue order (host_testing::RunMainThreadJobs
// plays the host's main loop). The queue takes no job while it refuses (host_testing).
#pragma once
#pragma GCC visibility push(default)
#include <functional>

#include "maxon/result.h"

namespace maxon {

using ClosureJob = std::function<Result<void>()>;

class JobQueueRef {
public:
  // Keeps the job until the main loop runs it; an error for an empty job or a refusing queue.
  Result<void> Enqueue(ClosureJob job) const;
};

JobQueueRef GetMainThreadQueue();

}  // namespace maxon
#pragma GCC visibility pop
