/*
 * Runs a render as passes over one fixed list of buckets. RunRender builds the ray casters once,
 * then for each pass asks control.update whether to go on and calls RunPass, which opens the
 * drivers, lets worker threads draw buckets from a shared counter and closes the drivers again.
 * Within a bucket each needed camera is traced once and its pixels go to all drivers that want
 * them. Interrupts and failures take effect between buckets. control.update is called untested, so
 * it must be set.
 */
#include "render_engine.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "render_hold.h"
#include "render_pixels.h"

namespace ox::render {
namespace {

// One value per thread, so a new thread starts with null until it sets its own.
thread_local const void* t_render_owner = nullptr;

struct PassOutcome {
  bool interrupted = false;
};

bool Interrupted(const RenderControl& control) {
  return control.interrupt && control.interrupt->load(std::memory_order_acquire);
}

// One caster per camera: the scene's first, then the job's other cameras in order.
using Casters = std::vector<std::unique_ptr<raycast::Raycaster>>;

// Index 0 is the scene's camera and job camera i sits at i + 1. With two cameras and
// driver_cameras {-1, 1}, driver 0 uses caster 0 and driver 1 caster 2; a missing or out-of-range
// entry falls back to 0.
std::size_t CasterOf(const RenderJob& job, std::size_t driver) {
  const int camera = driver < job.driver_cameras.size() ? job.driver_cameras[driver] : -1;
  return camera >= 0 && static_cast<std::size_t>(camera) < job.cameras.size() ? static_cast<std::size_t>(camera) + 1 : 0;
}

void RenderOneBucket(RenderJob& job, const Casters& casters, const Bucket& bucket, int aa, int thread,
                     std::vector<PixelSample>& pixels) {
  for (std::size_t c = 0; c < casters.size(); ++c) {
    std::vector<DriverSink*> wanted;
    for (std::size_t d = 0; d < job.drivers.size(); ++d)
      if (CasterOf(job, d) == c && job.drivers[d]->NeedsBucket(bucket, thread)) wanted.push_back(job.drivers[d].get());
    // Tracing is the costly part, so it is skipped when no driver of this camera wants the bucket.
    if (wanted.empty() || !casters[c]) continue;
    for (DriverSink* driver : wanted) driver->PrepareBucket(bucket, thread);
    RenderBucketPixels(*casters[c], bucket, aa, pixels);
    for (DriverSink* driver : wanted) driver->ProcessBucket(bucket, pixels, thread);
  }
}

// The window's maximum is inclusive while x + width is one past the bucket, hence <= on one side
// and < on the other: a bucket at 0 of width 64 touches a window starting at 63 but not one
// starting at 64.
bool Touches(const Bucket& bucket, const Window& window) {
  return bucket.x <= window.max_x && window.min_x < bucket.x + bucket.width && bucket.y <= window.max_y &&
         window.min_y < bucket.y + bucket.height;
}

// The finished pass's buckets that touch a changed window, rendered and sent again on this
// thread (the workers have ended).
void SendChangedBuckets(RenderJob& job, const Casters& casters, const PassInfo& pass,
                        const std::vector<Bucket>& buckets, const std::vector<Window>& changed,
                        const RenderControl& control) {
  if (changed.empty()) return;
  std::vector<PixelSample> own;
  std::vector<PixelSample>& pixels = control.pixel_buffers && !control.pixel_buffers->empty() ? control.pixel_buffers->front() : own;
  for (const Bucket& bucket : buckets)
    if (std::any_of(changed.begin(), changed.end(), [&](const Window& window) { return Touches(bucket, window); }))
      RenderOneBucket(job, casters, bucket, pass.aa_samples, 0, pixels);
}

PassOutcome RunPass(RenderJob& job, const Casters& casters, const PassInfo& pass,
                    const std::vector<Bucket>& buckets, const RenderControl& control) {
  // No more threads than buckets, but at least one even for an empty list, as the calling thread
  // always works as thread 0.
  const int threads = std::clamp(job.threads, 1, std::max(1, static_cast<int>(buckets.size())));
  if (control.pixel_buffers && control.pixel_buffers->size() < static_cast<std::size_t>(threads))
    control.pixel_buffers->resize(static_cast<std::size_t>(threads));  // before the workers start
  for (auto& driver : job.drivers) driver->Open(job.display, job.data, job.bucket_size);

  // next hands out buckets and done counts those completed. They differ while buckets are in
  // progress and after a failure, so only done can tell whether the pass is whole.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  // The first failure of a worker (memory running out) stops the others; the render thread
  // rethrows it once all have ended.
  std::mutex failure_mutex;
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  // With 4 passes each is worth 25 percent: in pass 1, after 5 of 10 buckets, the progress is 25 x
  // (1 + 0.5) = 37.5.
  const float pass_share = 100.0f / static_cast<float>(std::max(pass.count, 1));
  auto worker = [&](int thread) {
    // The worker threads are new in each pass, so each has to be given the owner again.
    SetCurrentRenderOwner(control.owner);
    const HoldScope holdable;
    try {
      std::vector<PixelSample> own;
      std::vector<PixelSample>& pixels =
          control.pixel_buffers ? (*control.pixel_buffers)[static_cast<std::size_t>(thread)] : own;
      // Tested before a bucket is taken, so a bucket once begun is carried through unless it
      // throws.
      while (!Interrupted(control) && !failed.load(std::memory_order_acquire)) {
        // The atomic increment gives each index to one thread only. Each thread that runs out of
        // work pushes the counter past the end, which is harmless as it only ends the loop.
        const std::size_t index = next.fetch_add(1);
        if (index >= buckets.size()) break;
        RenderOneBucket(job, casters, buckets[index], pass.aa_samples, thread, pixels);
        HoldAfterBucket();
        const std::size_t finished = done.fetch_add(1) + 1;
        if (control.progress)
          control.progress->store(pass_share * (static_cast<float>(pass.index) +
                                                static_cast<float>(finished) / static_cast<float>(buckets.size())));
      }
    } catch (...) {
      // An exception leaving a thread's function would end the process, so it is stored instead.
      // Only the first is kept.
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      failed.store(true, std::memory_order_release);
    }
  };
  {
    std::vector<std::jthread> workers;
    for (int t = 1; t < threads; ++t) workers.emplace_back(worker, t);
    // The render thread takes a share of the buckets itself, which is why the loop above starts at
    // 1.
    worker(0);
  }  // joins

  // The workers have been joined, so failure can be read without its mutex. finish_pass runs only
  // when every bucket was delivered.
  if (!failure && done.load() == buckets.size() && !Interrupted(control) && job.finish_pass) {
    try {
      SendChangedBuckets(job, casters, pass, buckets, job.finish_pass(), control);
    } catch (...) {
      // Held back like a worker's failure, so that the drivers are closed before it is rethrown.
      failure = std::current_exception();
    }
  }
  for (auto& driver : job.drivers) driver->Close();
  if (failure) std::rethrow_exception(failure);
  // An interrupt that arrives after the last bucket still counts.
  return {done.load() < buckets.size() || Interrupted(control)};
}

}  // namespace

const void* CurrentRenderOwner() { return t_render_owner; }
void SetCurrentRenderOwner(const void* owner) { t_render_owner = owner; }

Update RunRender(RenderJob& job, const RenderControl& control) {
  const std::vector<Bucket> buckets = MakeBuckets(job.data, job.bucket_size, job.scanning, job.bucket_list);
  // Only the cameras some driver sees through are built (each caster builds its own
  // acceleration structures).
  std::vector<bool> used(job.cameras.size() + 1, job.drivers.empty());
  for (std::size_t d = 0; d < job.drivers.size(); ++d) used[CasterOf(job, d)] = true;
  // Cameras nobody sees through keep a null entry, so that the indexes of CasterOf stay valid.
  Casters casters(used.size());
  for (std::size_t c = 0; c < used.size(); ++c)
    if (used[c])
      casters[c] = std::make_unique<raycast::Raycaster>(job.scene, c == 0 ? job.scene.camera : job.cameras[c - 1],
                                                        job.display.Width(), job.display.Height());
  // The kept pixel records may hold the last render's light groups, which this scene may not
  // have: they start from 0 (their memory stays).
  if (control.pixel_buffers)
    for (std::vector<PixelSample>& buffer : *control.pixel_buffers) buffer.clear();
  const int count = static_cast<int>(job.pass_aa.size());
  PassInfo pass;
  for (int i = 0; i < count; ++i) {
    pass = {i, count, job.pass_aa[static_cast<std::size_t>(i)]};
    // Checked before the pass is announced, so the Interrupted update may name a pass that never
    // began.
    if (Interrupted(control)) {
      control.update(Update::Interrupted, pass);
      return Update::Interrupted;
    }
    // Stopping here returns before any driver is opened for this pass, and no Finished update
    // follows.
    if (control.update(Update::PassBegins, pass) == Verdict::Stop) return Update::PassBegins;
    if (RunPass(job, casters, pass, buckets, control).interrupted) {
      control.update(Update::Interrupted, pass);
      return Update::Interrupted;
    }
    if (control.update(Update::PassDone, pass) == Verdict::Stop) return Update::PassDone;
  }
  // Workers may store their progress slightly out of order, so the end value is set outright.
  if (control.progress) control.progress->store(100.0f);
  control.update(Update::Finished, pass);
  return Update::Finished;
}

}  // namespace ox::render
