// Render jobs of the network-rendering library on the server: their client lists, the states
// and progress the server reports (recorded), the clients' colours.
#include <map>
#include <memory>
#include <mutex>

#include "c4d_netrenderjob.h"
#include "host_testing_netrenderjob.h"
#include "netrender_internal.h"

// Holds the render jobs of the process and records what is reported about them. MakeNetRenderJob
// creates a job for a service, the setters append states and progress to its record, and
// GetNetRenderJobRecord hands out a copy. One mutex guards the list of jobs and each job has
// another for its record, so reports on different jobs do not block each other.
class NetRenderJob {
public:
  explicit NetRenderJob(NetRenderService* s) : service(s) {}
  // Not owned: the service must outlive the use of the job.
  NetRenderService* const service;
  std::mutex mutex;  // the record is written from the clients' message threads
  hosttest::NetRenderJobRecord record;
};

namespace {

struct JobList {
  std::mutex mutex;
  std::vector<std::unique_ptr<NetRenderJob>> jobs;
};
JobList& Jobs() {
  static JobList list;
  return list;
}

// The colours the host gives its clients, in list order.
constexpr double kClientColors[][3] = {{1.0, 0.5, 0.0}, {0.0, 0.7, 1.0}, {0.4, 0.9, 0.2},
                                       {0.9, 0.2, 0.6}, {1.0, 0.9, 0.1}, {0.6, 0.4, 1.0}};

}  // namespace

NetRenderService* NetRenderGetJobService(const NetRenderJob* job) { return job ? job->service : nullptr; }

// Appends rather than overwrites, so setting and then clearing a state leaves two entries in
// order.
void NetRenderSetJobState(NetRenderJob* job, Int32 state, Bool set) {
  if (!job) return;
  const std::lock_guard lock(job->mutex);
  job->record.states.emplace_back(state, set);
}

void NetRenderSetJobProgress(NetRenderJob* job, Int32 flags, Float progress) {
  if (!job) return;
  const std::lock_guard lock(job->mutex);
  job->record.progress.emplace_back(flags, progress);
}

Bool NetRenderIsSingleFrame(const NetRenderData* data) { return data && data->singleFrame; }

// The colour follows the client's place in the list and wraps after the sixth: index 7 gives 7 % 6
// = 1, the second colour. For an unknown client the colour is left untouched.
Bool NetRenderGetClientColor(const NetRenderService* service, const C4DUuid& client, Vector& color) {
  Int32 index = -1;
  if (!service || !service->FindClient(client, &index)) return false;
  const double* c = kClientColors[index % static_cast<Int32>(std::size(kClientColors))];
  color = Vector(c[0], c[1], c[2]);
  return true;
}

namespace hosttest {

NetRenderJob* MakeNetRenderJob(NetRenderService* service) {
  JobList& list = Jobs();
  const std::lock_guard lock(list.mutex);
  list.jobs.push_back(std::make_unique<NetRenderJob>(service));
  return list.jobs.back().get();
}

NetRenderJobRecord GetNetRenderJobRecord(const NetRenderJob* job) {
  if (!job) return {};
  // The cast is needed because locking changes the mutex of a const job; the copy is made before
  // the lock is released.
  const std::lock_guard lock(const_cast<NetRenderJob*>(job)->mutex);
  return job->record;
}

void SetNetRenderClientOnline(NetRenderService* service, const C4DUuid& client, bool online) {
  if (!service) return;
  if (NetRenderClient* found = service->FindClient(client))
    service->SetClientState(found, online ? (NETRENDER_CLIENTSTATE_ONLINE | NETRENDER_CLIENTSTATE_AVAILABLE) : 0);
}

// Invalidates every job pointer handed out; the services are left alone.
void ResetNetRenderJobs() {
  JobList& list = Jobs();
  const std::lock_guard lock(list.mutex);
  list.jobs.clear();
}

}  // namespace hosttest
