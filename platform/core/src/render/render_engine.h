#pragma once
// The render loop of a session: passes of buckets traced on worker threads and handed to
// the drivers. It knows drivers only through DriverSink and reports through RenderControl,
// so that it stays free of nodes and of the public API.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "raycast/raycast.h"
#include "render_buckets.h"
#include "render_outputs.h"

namespace ox::render {

// One driver node of the render with its outputs. Open and Close run on the render
// thread; NeedsBucket, PrepareBucket and ProcessBucket on worker threads, concurrently.
class DriverSink {
 public:
  virtual ~DriverSink() = default;
  virtual void Open(const Window& display, const Window& data, int bucket_size) = 0;
  virtual bool NeedsBucket(const Bucket& bucket, int thread) = 0;
  virtual void PrepareBucket(const Bucket& bucket, int thread) = 0;
  // `pixels` holds bucket width x height finished pixels, rows from the top.
  virtual void ProcessBucket(const Bucket& bucket, const std::vector<PixelSample>& pixels, int thread) = 0;
  virtual void Close() = 0;
};

struct PassInfo {
  int index = 0;
  int count = 1;
  int aa_samples = 1;
};

// Update kinds reported to the session (the public update codes).
enum class Update { Interrupted = 0, PassBegins = 1, PassDone = 3, Finished = 4, Error = 5 };

// What the loop answers to an update: go on, or stop the render.
enum class Verdict { Continue, Stop };

struct RenderJob {
  Window display;
  Window data;
  int bucket_size = 64;
  Scanning scanning = Scanning::Top;
  std::vector<BucketOrigin> bucket_list;
  int threads = 1;
  std::vector<int> pass_aa{1};  // anti-aliasing level of each pass, in order
  raycast::Scene scene;
  std::vector<std::unique_ptr<DriverSink>> drivers;
  // Cameras other than the scene's that output lines name (a stereo camera's eyes), and for
  // each driver the index of the one it sees through (-1 or missing: the scene's camera).
  std::vector<raycast::Camera> cameras;
  std::vector<int> driver_cameras;
  // Called on the render thread at the end of each pass that was not interrupted, before
  // the drivers close: the windows whose pixels changed now that the pass is done (an
  // overlay telling its render time); the buckets they touch are rendered and sent again.
  std::function<std::vector<Window>()> finish_pass;
};

struct RenderControl {
  std::atomic<bool>* interrupt = nullptr;  // set from outside to stop at the next bucket
  std::atomic<float>* progress = nullptr;  // percent of the whole render done
  std::function<Verdict(Update, const PassInfo&)> update;
  const void* owner = nullptr;  // what CurrentRenderOwner answers on the render's threads
  // One bucket's pixel records per worker thread, kept from render to render by the caller:
  // a render then touches no fresh memory for them (it empties them as it starts, keeping
  // their memory). Null: each pass makes its own.
  std::vector<std::vector<PixelSample>>* pixel_buffers = nullptr;
};

// The owner of the render whose thread calls this (the render thread and the bucket
// workers), or null on any other thread.
const void* CurrentRenderOwner();
void SetCurrentRenderOwner(const void* owner);

// Runs every pass of `job`; answers the last update reported (Finished, Interrupted or
// Error). Each pass opens every driver, renders every bucket once and closes every driver,
// also when the pass is interrupted.
Update RunRender(RenderJob& job, const RenderControl& control);

}  // namespace ox::render
