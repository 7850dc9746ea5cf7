/*
 * Returns the work of vanished Team Render clients to the pending queue. Each round Main asks for
 * the online clients, compares them with the clients that still have undelivered buckets, passes
 * the missing ones to CollectClientWork and then pauses for a second or until RequestStop wakes
 * it.
 */
#include "plugin/render/ClientDiagnoseThread.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "c4d_bitmap.h"
#include "plugin/util/documents/DocumentServices.h"

namespace {
constexpr auto kWatchPause = std::chrono::milliseconds(1000);
}  // namespace

ClientDiagnoseThread::~ClientDiagnoseThread() {
  // Must come before End, which waits for the thread: the request wakes Main from its pause.
  RequestStop();
  End(true);
}

void ClientDiagnoseThread::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

Bool ClientDiagnoseThread::StartWatch(TeamRenderServerJob* job) {
  {
    std::lock_guard lock(mutex_);
    job_ = job;
    stop_ = false;
  }
  return Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
}

void ClientDiagnoseThread::CollectClientWork(UInt64 clientId) {
  if (!job_) return;
  const auto client = job_->undeliveredBuckets.find(clientId);
  if (client == job_->undeliveredBuckets.end()) return;
  // Inserting at the front has these buckets handed back ahead of work already pending: 7, 8
  // before 1, 2 gives 7, 8, 1, 2.
  job_->pendingBuckets.insert(job_->pendingBuckets.begin(), client->second.begin(), client->second.end());
  job_->undeliveredBuckets.erase(client);
}

bool ClientDiagnoseThread::HasAllClients() {
  if (!job_) return true;
  std::vector<UInt64> online;
  GetNetRenderClientNames(job_->service, online);
  for (const UInt64 id : online) {
    const auto flag = job_->finishedClients.find(id);
    // One online client with an unset flag is enough for false.
    if (flag != job_->finishedClients.end() && !flag->second) return false;
  }
  return true;
}

void ClientDiagnoseThread::Main() {
  while (!TestBreak()) {
    TeamRenderServerJob* job = job_;
    std::vector<UInt64> online;
    if (job) GetNetRenderClientNames(job->service, online);
    bool watching = false;
    bool anyPresent = false;
    {
      std::lock_guard lock(mutex_);
      if (job) {
        const std::set<UInt64> onlineIds(online.begin(), online.end());
        // The ids are copied first because CollectClientWork erases entries from the map.
        std::vector<UInt64> watched;
        for (const auto& [id, buckets] : job->undeliveredBuckets) watched.push_back(id);
        std::vector<UInt64> vanished;
        for (const UInt64 id : watched)
          if (!onlineIds.count(id)) vanished.push_back(id);
        for (const UInt64 id : vanished) CollectClientWork(id);
        watching = !watched.empty();
        // With three watched and two vanished, one is still present; with three vanished, none is.
        anyPresent = vanished.size() < watched.size();
      }
    }
    if (watching && !anyPresent && job->picture)
      job->picture->SetData(BASEBITMAP_DATA_STATUSTEXT, GeData(String(kNoClientsText)));
    std::unique_lock lock(mutex_);
    // True means a stop was asked for; a plain timeout gives false and starts the next round.
    if (wake_.wait_for(lock, kWatchPause, [this] { return stop_.load(); })) break;
  }
}
