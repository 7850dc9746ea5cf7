// The host's single-frame Team Render job, in process: the document's current frame is split
// among clients that each render a copy of the document on a thread of their own and send
// their buckets to the server's render engine; the engine then saves the frame.
#pragma once
#pragma GCC visibility push(default)
#include <string>

#include "c4d.h"

namespace hostapp {

// A client machine that drops off the network during the job: client `client` (1 to the
// number of clients; 0: none) once it has sent `afterMessages` messages (0: from the start,
// a machine the server cannot be reached from). From then on it is no longer on line in the
// job's client list and none of its messages arrive; what it renders is lost. With
// `failedSends` above 0 the outage is short: its link comes back once that many of its sends
// have failed, and it is on line again.
struct TeamRenderLostClient {
  Int32 client = 0;
  Int32 afterMessages = 0;
  Int32 failedSends = 0;
};

// A client whose render is stopped on its machine (its render thread's test-break answers
// yes from then on) once the server has taken `afterMessages` of its messages; 0: none.
struct TeamRenderStoppedClient {
  Int32 client = 0;
  Int32 afterMessages = 0;
};

// Runs the job with `clients` clients (at least 1) on the document's active render
// settings. The render notification carries RENDERNOTIFICATION_FLAG_NETWORK. Once the engine
// reports the job failed or cancelled the host stops the render of every client. Answers
// RENDERRESULT_OK, or a failure with its reason in error: no render engine, the engine
// refusing the frame, a client's render failing (the result of a lost or stopped client is
// not counted), or the job reported failed by the engine.
RENDERRESULT RenderTeamRenderFrame(BaseDocument* doc, Int32 clients, std::string* error,
                                   const TeamRenderLostClient& lost = {}, const TeamRenderStoppedClient& stopped = {});

}  // namespace hostapp
#pragma GCC visibility pop
