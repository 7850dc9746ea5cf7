// Watches the clients of a split Team Render frame on the server. Once a second it asks the
// host which clients are online, gives the undelivered buckets of every watched client that
// went away back to the front of the pending queue, and shows an error in the server's
// picture while no watched client is online.
//
// The video post owns the thread and its server job, sets the job, fills the client maps and
// starts the thread per frame; it asks the thread to stop when the frame is complete or a
// client failed, and at the end of the frame stops it again and waits for it.
//
// Locking: the mutex guards the job's pending queue and client maps; the video post takes it
// while it handles the clients' messages. The online query and the picture's text run
// outside it. The stop flag is set under the mutex and read without it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "c4d.h"
#include "c4d_thread.h"
#include "plugin/render/TeamRenderServerJob.h"

class ClientDiagnoseThread : public C4DThread {
public:
  ClientDiagnoseThread() = default;
  ~ClientDiagnoseThread() override;

  void Main() override;
  const Char* GetThreadName() override { return "OstrelClientDiagnoseThread"; }
  // Starts watching the job's clients on a new thread. A stop asked for from here on ends
  // that watch, even before its thread first runs.
  Bool StartWatch(TeamRenderServerJob* job);
  // Ends the watch: Main returns at once (it does not finish its pause).
  virtual void RequestStop();
  // Puts the client's undelivered buckets, in their order, in front of the pending queue and
  // forgets the client; nothing for a client without undelivered buckets. Caller holds the
  // mutex.
  virtual void CollectClientWork(UInt64 clientId);
  // True when every online client that has a finished flag has it set; online clients
  // without a flag do not count. Caller holds the mutex.
  virtual bool HasAllClients();

  void SetServerJob(TeamRenderServerJob* job) { job_ = job; }
  TeamRenderServerJob* GetServerJob() const { return job_; }
  std::mutex& GetMutex() { return mutex_; }
  bool IsStopRequested() const { return stop_.load(); }

  // The text the server's picture shows while no client is online.
  static constexpr const char* kNoClientsText =
      "[ERROR] No clients are online. Please restart the clients to continue rendering.";

private:
  TeamRenderServerJob* job_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};
