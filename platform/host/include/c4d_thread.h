// Threads of the host: `C4DThread` for plug-in workers, the main-thread identity, sleeping
// and simple locks.
#pragma once
#pragma GCC visibility push(default)
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "c4d_types.h"

// What a running piece of work can ask: whether it should stop.
class BaseThread {
 public:
  virtual ~BaseThread() = default;
  virtual Bool TestBreak() = 0;
};

enum class THREADMODE { ASYNC, SYNCHRONOUS };
enum class THREADPRIORITY { LOWEST, BELOW, NORMAL, ABOVE };

// A plug-in worker thread. Derive, implement `Main`, call `Start`; `End` asks the thread
// to stop (`TestBreak` turns true) and, with wait, joins it. A derived class whose `Main`
// uses its own members must call `End` in its destructor; the base destructor ends and
// joins the thread as a last resort.
class C4DThread : public BaseThread {
 public:
  C4DThread() = default;
  C4DThread(const C4DThread&) = delete;
  C4DThread& operator=(const C4DThread&) = delete;
  ~C4DThread() override;

  // Starts `Main` on a new thread (or on the caller's, SYNCHRONOUS). False while the
  // thread still runs.
  Bool Start(THREADMODE mode = THREADMODE::ASYNC, THREADPRIORITY priority = THREADPRIORITY::NORMAL);
  // Asks the thread to stop; with wait, returns once it has stopped.
  void End(Bool wait = true);
  // Returns once the thread has stopped.
  void Wait(Bool checkEvents = false);
  Bool IsRunning() const { return running_.load(); }
  // True once `End` was called or `TestDBreak` asks to stop.
  Bool TestBreak() override;
  BaseThread* Get() { return this; }

  virtual void Main() = 0;
  virtual Bool TestDBreak() { return false; }
  virtual const Char* GetThreadName() { return "C4DThread"; }

 private:
  void Join();

  std::thread thread_;
  std::mutex joinMutex_;
  std::atomic<bool> running_{false};
  std::atomic<bool> breakRequested_{false};
};

// Runs body(i) for every i from `from` up to, not including, `to` on the host's worker
// threads (the caller's thread among them), handing out the indices one by one to whichever
// worker is free; returns once every index is done. The body runs concurrently with itself.
void ParallelForDynamic(Int from, Int to, const std::function<void(Int)>& body);

// A counted reference to a piece of work of the host that can be cancelled; copies refer to
// the same job. A default reference refers to none.
class JobRef {
 public:
  JobRef() = default;
  // A new job, not cancelled.
  static JobRef Create();
  explicit operator bool() const { return static_cast<bool>(state_); }
  // Asks the job to stop; nothing for no job.
  void Cancel() const;
  // False for no job.
  Bool IsCancelled() const;

 private:
  std::shared_ptr<std::atomic<bool>> state_;
};

// True on the host's main thread (the thread that loaded the host library).
Bool GeIsMainThread();
// Sleeps for the given milliseconds.
void GeSleep(Int32 milliseconds);
// The number of render threads the host uses now (at least 1).
Int32 GeGetCurrentThreadCount();

// A lock for short critical sections, usable with std::lock_guard.
class GeSpinLock {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  Bool AttemptLock() { return mutex_.try_lock(); }
  void lock() { Lock(); }
  void unlock() { Unlock(); }
  bool try_lock() { return AttemptLock(); }

 private:
  std::mutex mutex_;
};

// A lock with shared readers and one writer, usable with std::shared_lock/std::unique_lock.
class GeRWSpinLock {
 public:
  void ReadLock() { mutex_.lock_shared(); }
  void ReadUnlock() { mutex_.unlock_shared(); }
  void WriteLock() { mutex_.lock(); }
  void WriteUnlock() { mutex_.unlock(); }
  void lock_shared() { ReadLock(); }
  void unlock_shared() { ReadUnlock(); }
  void lock() { WriteLock(); }
  void unlock() { WriteUnlock(); }

 private:
  std::shared_mutex mutex_;
};
#pragma GCC visibility pop
