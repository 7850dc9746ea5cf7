// The process-wide queue of tx jobs: jobs wait in arrival order and run one at a time on the
// generator thread (the files of one create job convert side by side in the core); every
// job's reports go to its own callback and to every registered status callback.
//
// Locking: one mutex guards the queue, the running job, the running job's own callback, the
// last progress and the callback map. Registered callbacks run while it is held: they must
// return quickly and must not call the manager (copy the record, post a message). The
// running job's own callback runs without it, and so does the job. No other lock is taken
// while it is held.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "c4d.h"
#include "plugin/textures/TxJob.h"

class TxJobManager;

class TxGeneratorThread : public C4DThread {
public:
  explicit TxGeneratorThread(TxJobManager& manager) : manager_(manager) {}
  void Main() override;
  Bool TestDBreak() override { return false; }
  const Char* GetThreadName() override { return "TxGeneratorThread"; }

private:
  TxJobManager& manager_;
};

class TxJobManager {
public:
  static TxJobManager& Get();
  ~TxJobManager();

  // Queues a copy of the job (its own textures, the same result); main thread.
  void AddJob(const TxJob& job);
  // Starts the generator thread when it is not running.
  void StartThread();
  // Cancels the running job and drops every waiting one (each reported Finished, Cancelled,
  // to its own callback); with wait, returns once the running job has ended.
  void CancelAll(bool wait);
  // Cancels everything and returns once the generator thread has stopped (plug-in end).
  void Shutdown();
  // One callback per owner; a second registration replaces the first. An owner that
  // registers while a job runs gets its Started and last Progress at once.
  void AddStatusCallback(void* owner, TxJobStatusCallback callback);
  void RemoveStatusCallback(void* owner);
  Int32 GetQueuedJobCount();

private:
  friend class TxGeneratorThread;
  TxJobManager();
  // Under the mutex: the next waiting job becomes the running one; false when none waits
  // (the thread is then marked stopped, so that the next StartThread starts it again).
  bool TakeNextJob();
  static void OnJobStatus(TxJobStatus status, void* data, void* manager);
  void Notify(TxJobStatus status, void* data);

  std::mutex mutex_;
  TxGeneratorThread thread_;
  bool threadRunning_ = false;
  std::vector<std::unique_ptr<TxJob>> queue_;
  std::unique_ptr<TxJob> current_;
  TxJobStatusCallback savedCallback_ = nullptr;
  void* savedUserData_ = nullptr;
  TxJobProgressInfo lastProgress_;
  bool currentReportedProgress_ = false;
  std::map<void*, TxJobStatusCallback> callbacks_;
};
