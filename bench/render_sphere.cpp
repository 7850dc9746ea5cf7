// The core stand-in's render loop: a lit sphere into a driver that only reads the pixels.
// Figures are reported only: there is no baseline and no goal (render_embree.cpp holds the
// core's render to a plain Embree loop).
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "ox/ox.h"
#include "ox/render.h"

namespace {

// Taking in every bucket's sum gives the pixel reads a visible effect, so the optimiser cannot
// drop them.
std::atomic<double> g_sink{0};

void SumBucket(OtNode*, OtOutputIterator* outputs, OtSampleIterator*, int, int, int w, int h, uint16_t) {
  OtString name;
  int type = 0;
  const void* values = nullptr;
  double sum = 0;
  // Reads one float per output, the first channel of the bucket's last pixel: a 32 x 32 bucket
  // gives index 1023 * 4 = 4092, at four floats per pixel.
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values))
    sum += static_cast<const float*>(values)[static_cast<size_t>(w * h - 1) * 4];
  g_sink = g_sink + sum;
}

void RenderSphere(benchmark::State& state) {
  OxBegin();
  // Static, so built on the first run and reused when the function runs again for the next
  // arguments.
  static const OxCommonMethods common = [] {
    OxCommonMethods m;
    m.Initialize = [](OtNode* node) { OxDriverInitialize(node, true); };
    return m;
  }();
  static const OxDriverMethods driver = [] {
    OxDriverMethods m;
    m.ProcessBucket = SumBucket;
    return m;
  }();
  const OtNodeMethods methods{&common, &driver};
  OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "bench_sum_driver", nullptr, &methods, "7.3.4.1");

  OtUniverse* universe = OxUniverse();
  OtNode* options = OxUniverseGetOptions(universe);
  const int size = static_cast<int>(state.range(0));
  OxNodeSetInt(options, "xres", size);
  OxNodeSetInt(options, "yres", size);
  OxNodeSetInt(options, "AA_samples", 2);
  OxNodeSetInt(options, "bucket_size", 32);
  OxNodeSetInt(options, "threads", static_cast<int>(state.range(1)));
  OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
  // The last two words match the names of the filter and driver nodes created below.
  OxArraySetStr(outputs, 0, "RGBA RGBA filter sum");
  OxNodeSetArray(options, "outputs", outputs);
  OxNode(universe, "bench_sum_driver", "sum");
  OxNode(universe, "gaussian_filter", "filter");
  OtNode* camera = OxNode(universe, "persp_camera", "cam");
  OxNodeSetVec(camera, "position", 0, 0, 3);
  OxNodeSetPtr(options, "camera", camera);
  OxNodeSetFlt(OxNode(universe, "sphere", "ball"), "radius", 1.0f);
  OtNode* light = OxNode(universe, "point_light", "lamp");
  OxNodeSetVec(light, "position", 3, 3, 3);
  OxNodeSetFlt(light, "intensity", 30.0f);

  OtRenderSession* session = OxRenderSession(universe);
  for (auto _ : state) {
    // No callback is passed, so the end is found by polling the status, yielding the processor
    // between checks.
    OxRenderBegin(session, OX_RENDER_MODE_CAMERA, nullptr, nullptr);
    while (OxRenderGetStatus(session) == OX_RENDER_STATUS_RENDERING) std::this_thread::yield();
    OxRenderEnd(session);
  }
  // Items are pixels, not camera samples: size 512 counts 262,144 per iteration.
  state.SetItemsProcessed(state.iterations() * size * size);
  // The session goes before the universe it was made from.
  OxRenderSessionDestroy(session);
  OxUniverseDestroy(universe);
  OxEnd();
}
// Arguments are picture side, then render threads; wall time is used because the rendering
// threads' work falls outside the calling thread's CPU time.
BENCHMARK(RenderSphere)->Args({128, 1})->Args({128, 4})->Args({512, 4})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
