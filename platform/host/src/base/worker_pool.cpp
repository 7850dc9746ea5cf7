#include "worker_pool_internal.h"

#include <algorithm>
#include <unistd.h>

#if defined(__linux__)
#include <sched.h>
#endif

namespace host_workers {

WorkerPool::WorkerPool(Int workers) {
  _threads.reserve(static_cast<std::size_t>(std::max<Int>(workers, 0)));
  for (Int w = 0; w < workers; ++w) _threads.emplace_back([this] { WorkerMain(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  for (std::thread& thread : _threads) thread.join();
}

void WorkerPool::Work() {
  const std::function<void(Int)>& body = *_body;
  for (Int i = _next++; i < _to; i = _next++) body(i);
}

void WorkerPool::WorkerMain() {
  std::unique_lock lock(_mutex);
  std::uint64_t seen = _loop;
  for (;;) {
    _wake.wait(lock, [&] { return _stop || _loop != seen; });
    if (_stop) return;
    seen = _loop;
    if (!_open) continue;  // woke after its loop closed
    ++_inside;
    lock.unlock();
    Work();
    lock.lock();
    if (--_inside == 0) _idle.notify_all();
  }
}

bool WorkerPool::TryRun(Int from, Int to, const std::function<void(Int)>& body) {
  std::uint64_t loop = 0;
  {
    const std::lock_guard lock(_mutex);
    if (_open || _inside > 0 || _stop) return false;
    _open = true;
    loop = ++_loop;
    _body = &body;
    _to = to;
    _next = from;
  }
  _wake.notify_all();
  // The loop closes, and its workers are waited for, even when a body throws. Once its last
  // worker left, another thread's loop may begin before this thread wakes: that loop's body
  // stays in place.
  struct Close {
    WorkerPool& pool;
    std::uint64_t loop;
    ~Close() {
      std::unique_lock lock(pool._mutex);
      pool._open = false;
      pool._idle.wait(lock, [&] { return pool._inside == 0 || pool._loop != loop; });
      if (pool._loop == loop) pool._body = nullptr;
    }
  } close{*this, loop};
  Work();
  return true;
}

namespace {

// The cores this process may run on: the machine's, or fewer when it is bound to some.
Int UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

WorkerPool* WorkerPool::Shared() {
  static const pid_t owner = getpid();
  static WorkerPool pool(UsableCores() - 1);
  return getpid() == owner ? &pool : nullptr;
}

}  // namespace host_workers
