// Host-internal: the worker threads of the host's parallel loops.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "c4d_thread.h"

namespace host_workers {

// A fixed set of worker threads, started on first use and joined when the pool goes, that
// run one parallel loop at a time together with the thread that asked for it. Starting
// threads for every loop costs more than a short loop's work.
class WorkerPool {
 public:
  explicit WorkerPool(Int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs body(i) for every i in [from, to) on the calling thread and the idle workers, and
  // returns once every index is done. False, and nothing run, when the pool already runs a
  // loop (a loop from another thread, or one nested in a loop's body).
  bool TryRun(Int from, Int to, const std::function<void(Int)>& body);

  // The pool of the process; null in a child process forked after its workers started.
  static WorkerPool* Shared();

 private:
  void WorkerMain();
  void Work();

  std::mutex _mutex;
  std::condition_variable _wake;  // a loop posted, or the pool ends
  std::condition_variable _idle;  // the last worker left the loop
  bool _stop = false;
  bool _open = false;             // a loop takes workers
  std::uint64_t _loop = 0;        // number of the latest loop
  int _inside = 0;                // workers running the current loop's bodies
  const std::function<void(Int)>* _body = nullptr;
  std::atomic<Int> _next{0};
  Int _to = 0;
  std::vector<std::thread> _threads;
};

}  // namespace host_workers
