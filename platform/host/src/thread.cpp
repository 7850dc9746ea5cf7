/*
 * Runs Main on a new thread or directly on the caller, and lets others ask it to stop and wait for
 * it. Stopping is cooperative: End raises a flag that Main has to poll through TestBreak.
 */
#include "c4d_thread.h"

#include <chrono>

namespace {
// The thread that loads the host library is the host's main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

Bool GeIsMainThread() { return std::this_thread::get_id() == g_mainThread; }

void GeSleep(Int32 milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Members of a derived class are already gone here, so a Main that uses them must have ended
// earlier.
C4DThread::~C4DThread() { End(true); }

Bool C4DThread::Start(THREADMODE mode, THREADPRIORITY) {
  {
    const std::lock_guard lock(joinMutex_);
    if (running_.load()) return false;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (thread_.joinable()) thread_.join();  // an earlier run that has finished
    breakRequested_ = false;
    running_ = true;
    if (mode == THREADMODE::ASYNC) {
      thread_ = std::thread([this] {
        Main();
        running_ = false;
      });
      return true;
    }
  }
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
  // A thread cannot join itself, so a call from Main skips the join.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}
