// The host's preview jobs of node graphs (maxon/previewimageprovider.h): what the material
// manager and the node editor run for a swatch, played on demand.
#pragma once
#pragma GCC visibility push(default)
#include <vector>

#include "maxon/previewimageprovider.h"

namespace host_testing {

struct PreviewImageRun {
  // The failure that ended the run: configuring the request, creating or initialising the
  // provider, an iteration or taking its output (none when the run ended normally).
  maxon::Error error;
  // The output taken after each iteration, in order.
  std::vector<maxon::PreviewImageProviderOutput> outputs;
};

// Runs a preview image request as the host does: the node space of the subject's graph
// configures the request and names the provider class, which is created and initialised on
// the calling thread; then every iteration runs in a preview job on a thread of its own
// (ComputeIteration with the job's handle, then TakeOutput), one after the other, until an
// output reports its last iteration done (or no progress), at most `maxIterations`. A
// request without a valid subject, or a space that configures none, is an error.
PreviewImageRun RunPreviewImageRequest(maxon::DataDictionary request, int maxIterations = 8);

}  // namespace host_testing
#pragma GCC visibility pop
