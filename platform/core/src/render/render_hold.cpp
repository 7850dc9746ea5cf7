/*
 * Lets a test stop render threads after a number of buckets and wait until they all stand still.
 * Both sides share one process-wide state: render threads count themselves in through HoldScope
 * and may block in HoldAfterBucket, while the test arms, waits and releases.
 */
#include "render_hold.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ox_testing_hold.h"

namespace ox::render {
namespace {

struct HoldState {
  std::mutex mutex;
  std::condition_variable changed;
  // Atomic so that HoldAfterBucket can return without the mutex when no hold is armed; the counts
  // need the mutex.
  std::atomic<bool> armed{false};
  int after = 0;       // buckets handed over before threads are held
  int delivered = 0;   // buckets handed over since the hold was armed
  int working = 0;     // render threads working on a pass
  int held = 0;
};

HoldState& State() {
  static HoldState state;
  return state;
}

}  // namespace

HoldScope::HoldScope() {
  HoldState& state = State();
  const std::lock_guard lock(state.mutex);
  ++state.working;
}

HoldScope::~HoldScope() {
  HoldState& state = State();
  const std::lock_guard lock(state.mutex);
  --state.working;
  // A thread leaving can complete the hold: with 3 working and 2 held, its exit makes both 2.
  state.changed.notify_all();
}

void HoldAfterBucket() {
  HoldState& state = State();
  if (!state.armed.load(std::memory_order_acquire)) return;
  std::unique_lock lock(state.mutex);
  // With `after` 3, two buckets pass and the third blocks its thread.
  if (!state.armed.load(std::memory_order_relaxed) || ++state.delivered < state.after) return;
  ++state.held;
  state.changed.notify_all();
  state.changed.wait(lock, [&] { return !state.armed.load(std::memory_order_relaxed); });
  --state.held;
}

}  // namespace ox::render

void OxTestingHoldRendersAfterBuckets(int buckets) {
  auto& state = ox::render::State();
  const std::lock_guard lock(state.mutex);
  state.after = buckets;
  state.delivered = 0;
  state.armed.store(true, std::memory_order_release);
}

bool OxTestingWaitForHeldRender(int timeout_ms) {
  auto& state = ox::render::State();
  std::unique_lock lock(state.mutex);
  // Needs one held thread, since with none working 0 == 0 would pass.
  return state.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                [&] { return state.held > 0 && state.held == state.working; });
}

void OxTestingReleaseRenders() {
  auto& state = ox::render::State();
  const std::lock_guard lock(state.mutex);
  state.armed.store(false, std::memory_order_release);
  state.after = 0;
  state.delivered = 0;
  state.changed.notify_all();
}
