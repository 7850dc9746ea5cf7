/*
 * Supplies the host's threading: main-thread test, sleeping, parallel loops, shared cancel flags
 * and the life cycle of C4DThread. Loops go to the shared worker pool first and fall back to
 * threads of their own. An asynchronous C4DThread is entered in a locked register under its start
 * number until its Main returns, which lets callers count the threads started after a mark. A
 * finished thread still has to be joined, by the next Start, End(true), Wait or the destructor.
 */
#include "c4d_thread.h"
#include "hostapp/host.h"
#include "host_testing_app.h"
#include "host_testing_hair.h"
#include "worker_pool_internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

namespace {
// The thread that loads the host library is the host's main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

Bool GeIsMainThread() { return std::this_thread::get_id() == g_mainThread; }

namespace {
std::atomic<bool> g_fakeSleepClock{false};
std::atomic<Int64> g_sleptMilliseconds{0};
}  // namespace

void GeSleep(Int32 milliseconds) {
  if (milliseconds <= 0) return;
  // With the fake clock on, the time is only added up and the call returns at once.
  if (g_fakeSleepClock) {
    g_sleptMilliseconds += milliseconds;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
std::atomic<Int32> g_threadCount{0};  // 0: the machine's hardware threads
}  // namespace

Int32 GeGetCurrentThreadCount() {
  const Int32 set = g_threadCount.load();
  if (set > 0) return set;
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
  return static_cast<Int32>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace hosttest {
void SetCurrentThreadCount(Int32 count) { g_threadCount = count; }
void SetFakeSleepClock(bool on) { g_fakeSleepClock = on; }
Int64 SleptMilliseconds() { return g_sleptMilliseconds.load(); }
}  // namespace hosttest

void ParallelForDynamic(Int from, Int to, const std::function<void(Int)>& body) {
  if (to <= from || !body) return;
  // The host's workers take the loop; a loop while they are busy with another (from another
  // thread, or nested in a body) starts threads of its own.
  if (host_workers::WorkerPool* pool = to - from > 1 ? host_workers::WorkerPool::Shared() : nullptr)
    if (pool->TryRun(from, to, body)) return;
  std::atomic<Int> next{from};
  auto work = [&] {
    // Each increment hands out an index once, so a slow body does not hold up the others. Every
    // thread stops at its first index at or past to.
    for (Int i = next++; i < to; i = next++) body(i);
  };
  const Int count = to - from;
  // One less than the threads wanted, as the caller works too: 3 indices on 8 cores start 2
  // threads.
  const Int workers = std::min<Int>(count, std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(workers));
  for (Int w = 0; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
}

JobRef JobRef::Create() {
  JobRef job;
  // Copies of the reference share this flag, so cancelling one cancels them all. A reference
  // without state ignores Cancel and reports false.
  job.state_ = std::make_shared<std::atomic<bool>>(false);
  return job;
}

void JobRef::Cancel() const {
  if (state_) state_->store(true);
}

Bool JobRef::IsCancelled() const { return state_ && state_->load(); }

namespace {
std::atomic<Int32> g_unjoinedThreads{0};

// Threads started asynchronously whose Main has not returned, by the number of their start.
struct RunningThreads {
  std::mutex mutex;
  std::uint64_t started = 0;
  std::multiset<std::uint64_t> running;
};

RunningThreads& TheRunningThreads() {
  static RunningThreads threads;
  return threads;
}

std::uint64_t ThreadStarted() {
  RunningThreads& threads = TheRunningThreads();
  const std::lock_guard lock(threads.mutex);
  threads.running.insert(++threads.started);
  return threads.started;
}

void ThreadEnded(std::uint64_t start) {
  RunningThreads& threads = TheRunningThreads();
  const std::lock_guard lock(threads.mutex);
  // Erases through the iterator, which removes a single entry; ThreadStarted put it there before
  // the thread existed.
  threads.running.erase(threads.running.find(start));
}
}  // namespace

namespace hostapp {
std::uint64_t ThreadStartMark() {
  RunningThreads& threads = TheRunningThreads();
  const std::lock_guard lock(threads.mutex);
  return threads.started;
}

Int32 RunningThreadCountSince(std::uint64_t mark) {
  RunningThreads& threads = TheRunningThreads();
  const std::lock_guard lock(threads.mutex);
  // Start numbers only grow, so those above the mark are later starts: with 4, 6 and 7 running and
  // mark 5, the result is 2.
  return static_cast<Int32>(std::distance(threads.running.upper_bound(mark), threads.running.end()));
}
}  // namespace hostapp

namespace hosttest {
Int32 UnjoinedThreadCount() { return g_unjoinedThreads.load(); }
}  // namespace hosttest

C4DThread::~C4DThread() { End(true); }

Bool C4DThread::Start(THREADMODE mode, THREADPRIORITY) {
  {
    const std::lock_guard lock(joinMutex_);
    if (running_.load()) return false;
    // Assigning to a std::thread that is still joinable would end the program, so the old run is
    // joined first.
    if (thread_.joinable()) {  // an earlier run that has finished
      thread_.join();
      --g_unjoinedThreads;
    }
    breakRequested_ = false;
    running_ = true;
    if (mode == THREADMODE::ASYNC) {
      // Registered before the thread is created, so ThreadEnded finds the entry however quickly
      // Main returns.
      const std::uint64_t start = ThreadStarted();
      thread_ = std::thread([this, start] {
        Main();
        running_ = false;
        ThreadEnded(start);
      });
      ++g_unjoinedThreads;
      return true;
    }
  }
  // Any other mode runs Main on the calling thread, after the lock is released so that Join can
  // take it meanwhile.
  Main();
  running_ = false;
  return true;
}

void C4DThread::End(Bool wait) {
  breakRequested_ = true;
  if (wait) Join();
}

void C4DThread::Wait(Bool) { Join(); }

Bool C4DThread::TestBreak() { return breakRequested_.load() || TestDBreak(); }

void C4DThread::Join() {
  const std::lock_guard lock(joinMutex_);
  // A thread cannot join itself, so a call from inside Main returns without waiting.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
    --g_unjoinedThreads;
  }
}
