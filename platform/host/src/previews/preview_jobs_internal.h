// The run of a preview provider that the material manager's swatches and the viewport's
// material textures share.
#pragma once
#include "host_testing_previews.h"

namespace host_previews {

// Creates the provider of the class the request names (PREVIEWIMAGEREQUEST_PROVIDER),
// initialises it on the calling thread and runs its iterations, each in a preview job on a
// thread of its own, until an output reports its last iteration done (or no progress), at most
// maxIterations.
host_testing::PreviewImageRun RunProvider(maxon::DataDictionary& request, int maxIterations);

}  // namespace host_previews
