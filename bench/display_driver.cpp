// Bucket drawing of a final render: 1920 × 1080 RGBA-float buckets of 64 × 64 pixels fed
// through the real display driver (Picture Viewer kind, queue and colour-transform modes 2,
// alpha layer) into a host multipass bitmap, from 1 and 4 core threads. Every benchmark
// reports the bytes written to the image and alpha layers per second. Baselines in the same
// run: MemcpyFrame copies the same bytes with memcpy between buffers that stay (the driver
// reuses its buffers from frame to frame, so it pays no first touch of new pages);
// MemcpyFreshFrame, reported only, copies them into a buffer allocated in the timing;
// MemcpyFrameOnWorkers, reported only, copies them a bucket's rows at a time on the host's
// worker threads, where the driver draws: in CPU time a copy spread over many threads waiting
// on the same memory costs more than one thread's copy of it (about twice on a machine other
// programs load, and more the more they load its memory).
// Every figure is the CPU time of the process (ProcessCpuTime.h): the driver's work runs on the
// feeding threads and its drawing thread, the copy's on one; in CPU time a frame costs the same
// on a quiet machine and on a loaded one, where the threads wait for cores (the wall time per
// frame is reported as the counter "wall_ms").
// With the identity colour transform (into the rendering space itself) the driver reaches at
// least half the memcpy rate, that is at most twice its time per frame:
// Goal: IdentityTransform/1 <= 2 x MemcpyFrame
// Goal: IdentityTransform/4 <= 2 x MemcpyFrame
// With the configuration's OpenColorIO display transform the figures are reported only.
#include <benchmark/benchmark.h>

#include "ProcessCpuTime.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "c4d.h"
#include "c4d_bitmap.h"
#include "c4d_render.h"
#include "c4d_thread.h"
#include "ox/ox.h"
#include "ox_testing.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/RenderContext.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBucket = 64;
// The image layer holds RGBA floats, the alpha layer RGB floats.
constexpr double kBytesPerFrame = double(kWidth) * kHeight * (4 + 3) * sizeof(float);

struct HostRenderThread : BaseThread {
  Bool TestBreak() override { return false; }
};

// Every bucket carries the same values: the driver's work does not depend on them.
const void* BucketValues(int, const OxTestingFeedBucket&, void* user) { return user; }

std::vector<OxTestingFeedBucket> FrameBuckets() {
  std::vector<OxTestingFeedBucket> buckets;
  for (int y = 0; y < kHeight; y += kBucket)
    for (int x = 0; x < kWidth; x += kBucket)
      buckets.push_back({x, y, std::min(kBucket, kWidth - x), std::min(kBucket, kHeight - y)});
  return buckets;
}

void FeedFrame(benchmark::State& state, const char* colorSpace) {
  OxBegin();
  OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, kDisplayDriverEntryName, nullptr, &DisplayDriverNodeMethods,
                     OxGetVersionString());
  OtUniverse* universe = OxUniverse();
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetInt(options, "xres", kWidth);
  OxNodeSetInt(options, "yres", kHeight);

  MultipassBitmap* image = MultipassBitmap::Alloc(kWidth, kHeight, COLORMODE_ARGBf);
  auto render = std::make_unique<Render>(BaseContainer(), image);
  HostRenderThread thread;
  VideoPostStruct call;
  call.render = render.get();
  call.thread = &thread;
  auto data = std::make_unique<DisplayDriverData>();
  data->alphaLayerId = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String("alpha"), 32, true);
  data->renderCall = &call;
  data->renderThread.store(&thread);
  data->queueMode = 2;
  data->colorTransformMode = 2;
  data->bucketMarks.store(false);

  OtNode* driver = OxNode(universe, kDisplayDriverEntryName, "c4d_display");
  OxNodeSetUInt(driver, "render_mode", RenderContext::kPictureViewer);
  OxNodeSetPtr(driver, "render_data_ptr", data.get());
  OxNodeSetBool(driver, "ostrel_color_transform", true);
  OxNodeSetStr(driver, "color_space", colorSpace);
  DisplayDriverNodeMethods.common->Update(driver);

  std::vector<float> values(static_cast<size_t>(kBucket) * kBucket * 4);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 97) / 97.0f;
  const std::vector<OxTestingFeedBucket> buckets = FrameBuckets();
  const int threads = static_cast<int>(state.range(0));

  // One frame as a render job plays it: the job fills the record, the driver clears it at close.
  auto feedFrame = [&] {
    data->renderCall = &call;
    data->renderThread.store(&thread);
    OxTestingFeedDriver(driver, {{"RGBA", OX_TYPE_RGBA}}, kWidth, kHeight, buckets, threads, &BucketValues,
                        values.data());
  };
  // The measured frames are those of a render under way: the first frame's buffers (which
  // the driver keeps for the next frames) are made and first touched before the timing.
  feedFrame();
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds();
    feedFrame();
    state.SetIterationTime(ProcessCpuSeconds() - cpu);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["wall_ms"] = wall * 1e3 / static_cast<double>(state.iterations());

  // A frame must arrive whole: a driver that drew nothing would look fast.
  MultipassBitmap* alpha = render->GetBuffer(VPBUFFER_POSTEFFECT, data->alphaLayerId);
  std::vector<float> alphaRow(static_cast<size_t>(kWidth) * 3, -1.0f);
  if (alpha) alpha->SetLine(0, kHeight - 1, kWidth, alphaRow.data());
  feedFrame();
  const float expected = values[(static_cast<size_t>(kHeight - 1) % kBucket * kBucket + (kWidth - 1) % kBucket) * 4 + 3];
  if (!alpha || !alpha->GetLine(0, kHeight - 1, kWidth, alphaRow.data()) || alphaRow[3 * (kWidth - 1)] != expected)
    state.SkipWithError("the frame did not arrive in the layers");

  state.SetBytesProcessed(static_cast<int64_t>(kBytesPerFrame) * state.iterations());

  OxTestingReset();  // finishes the driver node before its record goes
  data.reset();
  render.reset();
  MultipassBitmap::Free(image);
}

void MemcpyFrame(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kBytesPerFrame);
  std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    const double cpu = ProcessCpuSeconds();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    state.SetIterationTime(ProcessCpuSeconds() - cpu);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void MemcpyFreshFrame(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kBytesPerFrame);
  std::vector<unsigned char> from(bytes, 1);
  for (auto _ : state) {
    const double cpu = ProcessCpuSeconds();
    auto to = std::make_unique_for_overwrite<unsigned char[]>(bytes);
    std::memcpy(to.get(), from.data(), bytes);
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
    state.SetIterationTime(ProcessCpuSeconds() - cpu);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void MemcpyFrameOnWorkers(benchmark::State& state) {
  // The layers' rows as the driver writes them: a bucket's rows, each bucket a task.
  const size_t rowBytes = kBucket * (4 + 3) * sizeof(float);
  const size_t frameRowBytes = static_cast<size_t>(kWidth) * (4 + 3) * sizeof(float);
  const size_t bytes = static_cast<size_t>(kBytesPerFrame);
  std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
  const std::vector<OxTestingFeedBucket> buckets = FrameBuckets();
  auto copyFrame = [&] {
    ParallelForDynamic(0, static_cast<Int>(buckets.size()), [&](Int i) {
      const OxTestingFeedBucket& b = buckets[static_cast<size_t>(i)];
      const size_t width = rowBytes / kBucket * static_cast<size_t>(b.width);
      for (int r = 0; r < b.height; ++r) {
        const size_t offset = frameRowBytes * static_cast<size_t>(b.y + r) + rowBytes / kBucket * static_cast<size_t>(b.x);
        std::memcpy(to.data() + offset, from.data() + offset, width);
      }
    });
  };
  copyFrame();  // the workers started, as the driver's are by its first frame
  for (auto _ : state) {
    const double cpu = ProcessCpuSeconds();
    copyFrame();
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    state.SetIterationTime(ProcessCpuSeconds() - cpu);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void IdentityTransform(benchmark::State& state) { FeedFrame(state, "scene-linear Rec.709-sRGB"); }
void DisplayTransform(benchmark::State& state) { FeedFrame(state, "sRGB"); }

BENCHMARK(MemcpyFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(MemcpyFreshFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(MemcpyFrameOnWorkers)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(IdentityTransform)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(DisplayTransform)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
