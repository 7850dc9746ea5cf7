/*
 * Decides when a render's picture is repainted and when a queued scene change may be applied.
 * BeginPass resets the flags, raises the pass counter and starts a timeout thread; PassReady opens
 * the gate and repaints. A RequestUpdate refused in between sets updatePending_, and whichever of
 * PassReady and TimeoutExpired clears that flag first sends the request. Both release lock_ before
 * calling Redraw, which takes it again, and so must test the flag once more afterwards. Where both
 * locks are needed, lock_ is taken before displayStateLock.
 */
#include "plugin/display/IPRDisplaySync.h"

#include <chrono>
#include <shared_mutex>

#include "c4d_general.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"

namespace {

void PostIprEvent(Int32 value) { SpecialEventAdd(kIprWindowId, static_cast<UInt64>(value)); }

DisplayDriverData& SharedDisplay() { return *RenderContext::GetSharedDisplayData(); }

}  // namespace

// Joining here keeps sync_, pass_ and deadline_ alive until Main has returned.
IPRSyncTimeoutThread::~IPRSyncTimeoutThread() { End(true); }

void IPRSyncTimeoutThread::Main() {
  if (sync_->WaitForDeadline(*this)) sync_->TimeoutExpired(pass_);
}

int64_t IPRDisplaySync::MonotonicMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

IPRDisplaySync::IPRDisplaySync() { Init(); }

// The list is swapped out under the lock but the threads are joined without it, because a woken
// thread must take lock_ again to leave WaitForDeadline.
IPRDisplaySync::~IPRDisplaySync() {
  std::vector<std::unique_ptr<IPRSyncTimeoutThread>> threads;
  {
    const std::lock_guard guard(lock_);
    threads.swap(timeoutThreads_);
  }
  // Every thread is asked to end before the wake-up, so that none waits out its timeout.
  for (auto& thread : threads) thread->End(false);
  {
    // This empty locked block closes a gap: a thread that tested its break flag just before
    // End(false) holds the lock until it is waiting. Once the lock has been had here, that thread
    // is in its wait and the notification reaches it.
    const std::lock_guard guard(lock_);
  }
  clockMoved_.notify_all();
  for (auto& thread : threads) {
    thread->End(true);
    DestroyTimeoutThread(std::move(thread));
  }
}

void IPRDisplaySync::Init() {
  enabled_ = true;
  const std::lock_guard guard(lock_);
  timeoutRate_ = 20.0f;
  redrawRate_ = 30.0f;
  updatePending_ = false;
  passStartTicks_ = 0;
  lastUpdateTicks_ = 0;
  lastRedrawTicks_ = 0;
  ready_ = false;
  firstFlushPending_ = true;
  firstFlushDelayMs_ = 200.0f;
  passCounter_ = 0;
}

void IPRDisplaySync::ToggleEnabled() { enabled_ = !enabled_.load(); }

void IPRDisplaySync::SetClock(Clock clock) {
  const std::lock_guard guard(lock_);
  clock_ = std::move(clock);
}

// Reads clock_, which SetClock may replace, so callers hold lock_.
int64_t IPRDisplaySync::Now() const { return clock_ ? clock_() : MonotonicMicroseconds(); }

// Collects the threads whose deadline has passed, wakes all of them and waits for those collected.
// The wait is outside the lock, since they need it to run TimeoutExpired.
void IPRDisplaySync::ClockMoved() {
  std::vector<IPRSyncTimeoutThread*> due;
  {
    const std::lock_guard guard(lock_);
    const int64_t now = Now();
    for (const auto& thread : timeoutThreads_)
      if (thread->GetDeadline() <= now) due.push_back(thread.get());
  }
  clockMoved_.notify_all();
  // Only this thread frees timeout threads, so those listed outlive the wait.
  for (IPRSyncTimeoutThread* thread : due) thread->Wait(false);
}

bool IPRDisplaySync::WaitForDeadline(IPRSyncTimeoutThread& thread) {
  std::unique_lock guard(lock_);
  // The break test and the wait are both under the lock, so a wake-up is never missed; the
  // wait's own bound covers a monotonic clock, which nobody announces.
  while (!thread.TestBreak()) {
    const int64_t now = Now();
    if (now >= thread.GetDeadline()) return true;
    // A wake-up proves nothing by itself: the loop reads the break flag and the clock again, so a
    // spurious or early one just leads to another wait for the rest.
    clockMoved_.wait_for(guard, std::chrono::microseconds(thread.GetDeadline() - now));
  }
  return false;
}

bool IPRDisplaySync::IsReady() const {
  const std::lock_guard guard(lock_);
  return ready_;
}

bool IPRDisplaySync::IsUpdatePending() const {
  const std::lock_guard guard(lock_);
  return updatePending_;
}

void IPRDisplaySync::SetRedrawRate(float perSecond) {
  const std::lock_guard guard(lock_);
  redrawRate_ = perSecond;
}

float IPRDisplaySync::GetRedrawRate() const {
  const std::lock_guard guard(lock_);
  return redrawRate_;
}

uint32_t IPRDisplaySync::GetPassCounter() const {
  const std::lock_guard guard(lock_);
  return passCounter_;
}

size_t IPRDisplaySync::GetTimeoutThreadCount() const {
  const std::lock_guard guard(lock_);
  return timeoutThreads_.size();
}

void IPRDisplaySync::BeginPass() {
  // While disabled no timeout thread is started and the pass counter stays as it is.
  if (!enabled_) {
    const std::lock_guard guard(lock_);
    ready_ = false;
    firstFlushPending_ = false;
    return;
  }
  uint32_t pass = 0;
  int64_t deadline = 0;
  {
    const std::lock_guard guard(lock_);
    updatePending_ = false;
    ready_ = false;
    firstFlushPending_ = true;
    pass = ++passCounter_;
    passStartTicks_ = Now();
    // The timeout's whole milliseconds, counted from the pass's start.
    deadline = passStartTicks_ + static_cast<int64_t>(static_cast<Int32>(1000.0f / timeoutRate_)) * 1000;
  }
  auto thread = std::make_unique<IPRSyncTimeoutThread>(this, pass, deadline);
  IPRSyncTimeoutThread* started = thread.get();
  {
    const std::lock_guard guard(lock_);
    // The thread is listed before it starts, and ReapTimeoutThreads takes a listed thread that
    // isn't running for a finished one. Passes must therefore begin on the thread that reaps.
    timeoutThreads_.push_back(std::move(thread));
  }
  started->Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
}

void IPRDisplaySync::TimeoutExpired(uint32_t pass) {
  {
    const std::lock_guard guard(lock_);
    // A newer render has begun, or nothing waits.
    if (passCounter_ != pass || !updatePending_) return;
  }
  Redraw(true);
  const bool onMainThread = GeIsMainThread();
  if (!enabled_) return;
  {
    const std::lock_guard guard(lock_);
    // The pass end may have sent it meanwhile, or a newer render begun: send it once.
    if (passCounter_ != pass || !updatePending_) return;
    updatePending_ = false;
    lastUpdateTicks_ = Now();
  }
  if (!onMainThread) PostIprEvent(kIprEventApplyChanges);
}

// With status 0 only the float view is brought up to date here, and only while the first flush is
// pending; any other status also flushes it to the bitmap. A kept request is released by status 0
// alone. The first-flush flag is left for Redraw to clear.
void IPRDisplaySync::PassReady(Int32 status) {
  if (!enabled_) return;
  bool sendUpdate = false;
  {
    const std::lock_guard guard(lock_);
    sendUpdate = status == 0 && updatePending_;
    DisplayDriverData& shared = SharedDisplay();
    // The view is rewritten across buckets: no render thread copies one meanwhile.
    const std::unique_lock write(shared.displayStateLock);
    if (IPRImageArea* area = shared.imageArea) {
      if (status != 0) {
        area->UpdateViewFromBufferHeld();
        area->FlushViewHeld();
      } else if (firstFlushPending_) {
        area->UpdateViewFromBufferHeld();
      }
    }
    ready_ = true;
  }
  Redraw(true);
  if (!sendUpdate) return;
  const bool onMainThread = GeIsMainThread();
  if (!enabled_) return;
  {
    const std::lock_guard guard(lock_);
    // The timeout thread may have sent it meanwhile: send it once.
    if (!updatePending_) return;
    lastUpdateTicks_ = Now();
    updatePending_ = false;
  }
  if (!onMainThread) PostIprEvent(kIprEventApplyChanges);
}

void IPRDisplaySync::Redraw(bool force) {
  if (enabled_) {
    const std::lock_guard guard(lock_);
    const int64_t now = Now();
    // At 30 per second a repaint is due after more than 33.3 ms: a call 20 ms after the last one
    // is dropped unless forced.
    const bool due = force || Elapsed(lastRedrawTicks_, now) > 1.0f / redrawRate_;
    if (due) lastRedrawTicks_ = now;
    // Tested before the early return below, so that a call dropped by the throttle can still make
    // the first copy once 0.2 s have passed.
    if (firstFlushPending_ && Elapsed(passStartTicks_, now) > 0.001f * firstFlushDelayMs_) {
      DisplayDriverData& shared = SharedDisplay();
      const std::unique_lock write(shared.displayStateLock);
      if (IPRImageArea* area = shared.imageArea) area->UpdateViewFromBufferHeld();
      firstFlushPending_ = false;
    }
    if (!due) return;
  } else {
    // Disabled, there is no throttle and every call goes on to repaint; the lock is merely passed
    // through, which waits for a current holder.
    const std::lock_guard guard(lock_);
  }
  bool viewport = false;
  {
    DisplayDriverData& shared = SharedDisplay();
    // The read side keeps the area alive during the repaint, as its destructor needs the write
    // side to unregister it.
    const std::shared_lock read(shared.displayStateLock);
    IPRImageArea* area = shared.imageArea;
    if (!area) return;
    viewport = area->viewportMode;
    if (!viewport) area->Redraw(true);
  }
  if (viewport) PostIprEvent(kIprEventViewportRedraw);
}

void IPRDisplaySync::RedrawNow() {
  const std::lock_guard guard(lock_);
  DisplayDriverData& shared = SharedDisplay();
  const std::unique_lock write(shared.displayStateLock);
  if (IPRImageArea* area = shared.imageArea) area->FlushViewHeld();
}

// Disabled, a request is granted at once and nothing is posted. Otherwise force or ready_ grants
// it, clearing an older kept request as well, so that one isn't sent a second time.
bool IPRDisplaySync::RequestUpdate(bool force) {
  const bool onMainThread = GeIsMainThread();
  if (!enabled_) return true;
  {
    const std::lock_guard guard(lock_);
    const int64_t now = Now();
    if (!force && !ready_) {
      updatePending_ = true;
      return false;
    }
    updatePending_ = false;
    lastUpdateTicks_ = now;
  }
  if (!onMainThread) PostIprEvent(kIprEventApplyChanges);
  return true;
}

void IPRDisplaySync::ReapTimeoutThreads() {
  if (!enabled_) return;
  std::vector<std::unique_ptr<IPRSyncTimeoutThread>> finished;
  {
    const std::lock_guard guard(lock_);
    std::vector<std::unique_ptr<IPRSyncTimeoutThread>> threads;
    threads.swap(timeoutThreads_);
    // Running threads go back into the member list; the rest are moved out to be freed below.
    for (auto& thread : threads) {
      if (thread->IsRunning()) timeoutThreads_.push_back(std::move(thread));
      else finished.push_back(std::move(thread));
    }
  }
  // Freed outside the lock: a thread's end joins it, and it may still be leaving Main.
  for (auto& thread : finished) DestroyTimeoutThread(std::move(thread));
}

void IPRDisplaySync::DestroyTimeoutThread(std::unique_ptr<IPRSyncTimeoutThread> thread) { thread.reset(); }
