// Paces the interactive render's display: a throttle for repaints of the image area (at
// `redrawRate` per second, forced at pass ends), the first copy of a new render's buckets
// into the view (not before 200 ms after the render began, so the previous picture stays
// until then), and a gate for scene-update requests (granted once the current render has
// delivered a pass, or by a timeout thread 50 ms after its start).
//
// Time comes from a monotonic clock in microseconds; tests inject their own. Not the
// process's processor time: that runs as many times faster as render threads are busy,
// and the repaint rate and the 200 ms are meant as the user sees them. The timeout threads
// wait on the same clock, so with an injected one a timeout ends only when the clock is moved
// past it (`ClockMoved`), however slowly the machine runs.
//
// Locks: `lock_` guards the flags, counter and clock stamps, and is held while the image
// area's view is updated; so it comes before the display lock and the image area's locks,
// never after. The image area is used only under the display lock: its views are updated
// and flushed under the write side, as the window frees it. Redraws
// and host event posts happen outside it. Update requests are posted as IPR events only
// from threads other than the main thread; on the main thread the caller applies them.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "c4d_thread.h"
#include "c4d_types.h"
#include "plugin/util/ids/IprEvents.h"

class IPRDisplaySync;
class IPRImageArea;

// Waits one timeout and then sends a refused update request, unless a newer render began.
// Ended before its timeout, it sends nothing.
class IPRSyncTimeoutThread : public C4DThread {
 public:
  // deadline: the sync's clock reading at which the timeout ends.
  IPRSyncTimeoutThread(IPRDisplaySync* sync, uint32_t pass, int64_t deadline)
      : sync_(sync), pass_(pass), deadline_(deadline) {}
  ~IPRSyncTimeoutThread() override;
  void Main() override;
  const Char* GetThreadName() override { return "IPRSyncTimeoutThread"; }
  uint32_t GetPass() const { return pass_; }
  int64_t GetDeadline() const { return deadline_; }

 private:
  IPRDisplaySync* sync_;
  uint32_t pass_;
  int64_t deadline_;
};

class IPRDisplaySync {
 public:
  // Microseconds of a monotonic clock.
  using Clock = std::function<int64_t()>;
  static constexpr int64_t kTicksPerSecond = 1000000;
  static int64_t MonotonicMicroseconds();

  IPRDisplaySync();
  IPRDisplaySync(const IPRDisplaySync&) = delete;
  IPRDisplaySync& operator=(const IPRDisplaySync&) = delete;
  // Ends and frees every timeout thread.
  ~IPRDisplaySync();

  // Start values (the renderers call it at construction).
  void Init();
  void ToggleEnabled();
  bool IsEnabled() const { return enabled_.load(); }

  // A render's first pass begins: not ready, first flush pending, a new timeout thread.
  void BeginPass();
  // Every later pass of that render: nothing changes (the first pass's timeout thread runs on).
  void ContinuePass() {}
  // A pass finished (0), a render was interrupted (6) or failed (9).
  void PassReady(Int32 status);
  // A throttled repaint of the image area (forced: always).
  void Redraw(bool force);
  // Copies pending view changes into the view bitmap now.
  void RedrawNow();
  // True: apply the queued scene changes now; false: the request is kept and sent later.
  bool RequestUpdate(bool force);
  // Frees the timeout threads that have ended.
  void ReapTimeoutThreads();

  // While set the display driver only fills the buffers and leaves the view alone.
  bool IsFirstFlushPending() const { return firstFlushPending_.load(); }
  bool IsReady() const;
  bool IsUpdatePending() const;
  void SetRedrawRate(float perSecond);
  float GetRedrawRate() const;
  uint32_t GetPassCounter() const;
  size_t GetTimeoutThreadCount() const;

  // Replaces the clock (null: the monotonic clock); for tests.
  void SetClock(Clock clock);
  // The replaced clock was moved: wakes the timeout threads to read it again, and returns
  // once every thread whose timeout it ended has finished. Called on the thread that begins
  // the passes and reaps the threads.
  void ClockMoved();

 private:
  friend class IPRSyncTimeoutThread;
  int64_t Now() const;
  static float Elapsed(int64_t from, int64_t to) { return static_cast<float>(to - from) / kTicksPerSecond; }
  // The update post of a granted or released request (outside the lock).
  void SendUpdate(bool onMainThread, int64_t now);
  // Blocks the timeout thread until the clock reaches its deadline (true) or the thread is
  // asked to end (false).
  bool WaitForDeadline(IPRSyncTimeoutThread& thread);
  void TimeoutExpired(uint32_t pass);
  static void DestroyTimeoutThread(std::unique_ptr<IPRSyncTimeoutThread> thread);

  std::atomic<bool> enabled_{true};
  mutable std::mutex lock_;
  // Wakes the timeout threads waiting under `lock_`: the clock moved, or they are ended.
  std::condition_variable clockMoved_;
  float timeoutRate_ = 20.0f;
  float redrawRate_ = 30.0f;
  bool updatePending_ = false;
  int64_t passStartTicks_ = 0;
  int64_t lastUpdateTicks_ = 0;
  int64_t lastRedrawTicks_ = 0;
  bool ready_ = false;
  std::atomic<bool> firstFlushPending_{true};
  float firstFlushDelayMs_ = 200.0f;
  uint32_t passCounter_ = 0;
  std::vector<std::unique_ptr<IPRSyncTimeoutThread>> timeoutThreads_;
  Clock clock_;
};
