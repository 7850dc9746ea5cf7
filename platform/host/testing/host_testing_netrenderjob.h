// Test-only controls of the network-rendering library's render jobs. Plug-in code never
// includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <utility>
#include <vector>

#include "c4d_netrenderjob.h"

namespace hosttest {

// A job on the service; the host keeps it until ResetNetRenderJobs.
NetRenderJob* MakeNetRenderJob(NetRenderService* service);
struct NetRenderJobRecord {
  std::vector<std::pair<Int32, bool>> states;     // NetRenderSetJobState calls
  std::vector<std::pair<Int32, Float>> progress;  // NetRenderSetJobProgress calls
};
NetRenderJobRecord GetNetRenderJobRecord(const NetRenderJob* job);
// Takes a client of a service off line (its state bits cleared) or back on line.
void SetNetRenderClientOnline(NetRenderService* service, const C4DUuid& client, bool online);
void ResetNetRenderJobs();

}  // namespace hosttest
#pragma GCC visibility pop
