// A render job of the network-rendering library as its server sees it: the job's client
// list, and the state and progress the server reports for it.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_math.h"
#include "c4d_netrender.h"

// States a server sets on its job.
constexpr Int32 NETRENDER_JOBSTATE_FAILED = 1007;
constexpr Int32 NETRENDER_JOBSTATE_CANCELLED = 1017;

// The client list of the job; null for a null job.
NetRenderService* NetRenderGetJobService(const NetRenderJob* job);
// Sets (or clears) a state of the job; nothing for a null job.
void NetRenderSetJobState(NetRenderJob* job, Int32 state, Bool set);
// Reports the job's progress (0..1); flags 1 marks the job as finished.
void NetRenderSetJobProgress(NetRenderJob* job, Int32 flags, Float progress);
// Whether the render call's frame is split among the clients; false for null data.
Bool NetRenderIsSingleFrame(const NetRenderData* data);
// The colour the host shows a client's work in (components 0..1); false, leaving color as
// it is, when the client is not in the service's list.
Bool NetRenderGetClientColor(const NetRenderService* service, const C4DUuid& client, Vector& color);
#pragma GCC visibility pop
