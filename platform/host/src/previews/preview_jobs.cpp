// The host's preview jobs of node graphs: a provider of the class the request names (the node
// space's configuration, or the viewport material's texture request), initialised on the
// caller's thread, its iterations run one by one on a job thread.
#include <thread>

#include "host_testing_previews.h"
#include "preview_jobs_internal.h"
#include "maxon/nodespaces.h"

namespace host_previews {

host_testing::PreviewImageRun RunProvider(maxon::DataDictionary& request, int maxIterations) {
  host_testing::PreviewImageRun run;
  const maxon::Data* classData = request.Find(maxon::PREVIEWIMAGEREQUEST_PROVIDER);
  const maxon::Id* classId = classData ? classData->GetTypedPtr<maxon::Id>() : nullptr;
  if (!classId) {
    run.error = maxon::Error(maxon::String("Illegal state: the node space named no preview provider. "));
    return run;
  }
  maxon::Result<std::unique_ptr<maxon::PreviewImageProviderInterface>> created =
      maxon::PreviewImageProviderClasses::Create(*classId);
  if (!created) {
    run.error = created.GetError();
    return run;
  }
  maxon::PreviewImageProviderInterface& provider = *created.GetValue();
  if (maxon::Result<void> initialized = provider.Initialize(request, maxon::Data()); !initialized) {
    run.error = initialized.GetError();
    return run;
  }
  for (int iteration = 0; iteration < maxIterations; ++iteration) {
    const JobRef job = JobRef::Create();
    maxon::Result<maxon::PreviewImageProviderOutput> output = maxon::Error(maxon::String());
    // The job runs alone: this thread only waits for it, so the provider is used by one
    // thread at a time.
    std::thread worker([&] {
      if (maxon::Result<void> computed = provider.ComputeIteration(job); !computed) {
        output = computed.GetError();
        return;
      }
      output = provider.TakeOutput();
    });
    worker.join();
    if (!output) {
      run.error = output.GetError();
      return run;
    }
    run.outputs.push_back(output.GetValue());
    const maxon::PreviewImageProviderOutput& taken = run.outputs.back();
    if (taken.error.IsError()) return run;
    if (taken.count <= 0 || taken.done >= taken.count - 1 || taken.done < iteration) return run;
  }
  return run;
}

}  // namespace host_previews

namespace host_testing {

PreviewImageRun RunPreviewImageRequest(maxon::DataDictionary request, int maxIterations) {
  PreviewImageRun run;
  const maxon::Data* subjectData = request.Find(maxon::PREVIEWIMAGEREQUEST_SUBJECT);
  maxon::Result<maxon::GraphNode> subject =
      subjectData ? maxon::GraphNodeFromData(*subjectData) : maxon::Result<maxon::GraphNode>(maxon::GraphNode());
  if (!subject || !subject.GetValue().IsValid()) {
    run.error = subject ? maxon::Error(maxon::String("Illegal argument: a preview needs a valid subject. "))
                        : subject.GetError();
    return run;
  }
  const std::shared_ptr<const maxon::NodeSpaceObject> space =
      maxon::MaterialNodeSpaces::Find(maxon::GetGraphNodeSpace(subject.GetValue().GetGraph()));
  if (!space || !space->configurePreviewImageRequest) {
    run.error = maxon::Error(maxon::String("Illegal state: the graph's node space makes no previews. "));
    return run;
  }
  if (maxon::Result<void> configured = space->configurePreviewImageRequest(&request); !configured) {
    run.error = configured.GetError();
    return run;
  }
  return host_previews::RunProvider(request, maxIterations);
}

}  // namespace host_testing
