// The main-thread job queue: jobs wait in order until the main loop (here the tests) runs them.
#include <deque>
#include <mutex>
#include <utility>

#include "host_testing_nodesystem.h"
#include "maxon/jobs.h"

namespace {

// The mutex guards both the jobs and the refusal flag, which is why each access below takes it
// first.
struct MainThreadQueue {
  std::mutex mutex;
  std::deque<maxon::ClosureJob> jobs;
  bool refused = false;
};

MainThreadQueue& TheQueue() {
  static MainThreadQueue queue;
  return queue;
}

}  // namespace

namespace maxon {

Result<void> JobQueueRef::Enqueue(ClosureJob job) const {
  if (!job) return Error(String("NullptrError: no job to enqueue. "));
  MainThreadQueue& queue = TheQueue();
  std::lock_guard lock(queue.mutex);
  // Refusing affects new jobs only; those already queued stay and can still be run.
  if (queue.refused) return Error(String("The main-thread queue takes no jobs now. "));
  queue.jobs.push_back(std::move(job));
  return OK;
}

// The handle needs no setup, as Enqueue goes to the one static queue whichever handle it is called
// on.
JobQueueRef GetMainThreadQueue() { return JobQueueRef(); }

}  // namespace maxon

namespace host_testing {

// Takes one job at a time and runs it with the mutex released, since a job may itself enqueue and
// std::mutex cannot be locked twice by one thread. Jobs added that way run in the same call, so a
// job that keeps enqueuing itself keeps this loop from returning.
maxon::Int RunMainThreadJobs() {
  MainThreadQueue& queue = TheQueue();
  maxon::Int ran = 0;
  for (;;) {
    maxon::ClosureJob job;
    {
      std::lock_guard lock(queue.mutex);
      if (queue.jobs.empty()) return ran;
      job = std::move(queue.jobs.front());
      queue.jobs.pop_front();
    }
    (void)job();  // a job's result goes nowhere, as on the host
    ++ran;
  }
}

maxon::Int GetPendingMainThreadJobCount() {
  MainThreadQueue& queue = TheQueue();
  std::lock_guard lock(queue.mutex);
  return static_cast<maxon::Int>(queue.jobs.size());
}

void DiscardMainThreadJobs() {
  // Declared outside the locked block so that the jobs, with whatever they captured, are destroyed
  // after the mutex is released.
  std::deque<maxon::ClosureJob> dropped;
  MainThreadQueue& queue = TheQueue();
  {
    std::lock_guard lock(queue.mutex);
    dropped.swap(queue.jobs);
  }
}

void RefuseMainThreadJobs(bool refuse) {
  MainThreadQueue& queue = TheQueue();
  std::lock_guard lock(queue.mutex);
  queue.refused = refuse;
}

}  // namespace host_testing
