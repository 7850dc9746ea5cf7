// One frame of the interactive render against the final render of the same scene: the core
// stand-in renders a lit sphere at 512 × 512 in buckets of 32 pixels, two samples, from 4
// threads, into the plug-in's display driver, once as a final render (Picture Viewer kind:
// buckets queued and drawn into a host multipass bitmap with its alpha layer by the drawing
// thread) and once as the interactive render (IPR kind: every bucket copied into the image
// area's buffer and converted into its float view on the render thread that made it, the
// view flushed into the view bitmap at the end). Neither converts colours.
//
// The render threads draw their interactive buckets side by side, as they hand their final
// buckets to the drawing thread: a frame of the interactive render costs at most a fifth
// more than the final render's.
// Both are timed in the CPU time of the process (ProcessCpuTime.h) but for that of the thread
// that waits for the frame, which only asks whether the render still runs: the work of a frame
// is spread over the render threads and, for the final render, the drawing thread, and in CPU
// time it costs the same on a quiet machine as on a loaded one, where those threads wait for
// cores (the wall time per frame is reported as the counter "wall_ms").
// Goal: IprFrame/4 <= 1.2 x FinalFrame/4
#include <benchmark/benchmark.h>

#include "ProcessCpuTime.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "c4d.h"
#include "c4d_bitmap.h"
#include "c4d_render.h"
#include "ox/ox.h"
#include "ox/render.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"

namespace {

constexpr int kSize = 512;

struct HostRenderThread : BaseThread {
  Bool TestBreak() override { return false; }
};

// The scene, with the plug-in's driver as the only output's driver.
OtNode* MakeScene(OtUniverse* universe, int threads) {
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetInt(options, "xres", kSize);
  OxNodeSetInt(options, "yres", kSize);
  OxNodeSetInt(options, "AA_samples", 2);
  OxNodeSetInt(options, "bucket_size", 32);
  OxNodeSetInt(options, "threads", threads);
  OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
  OxArraySetStr(outputs, 0, "RGBA RGBA filter display");
  OxNodeSetArray(options, "outputs", outputs);
  OxNode(universe, "gaussian_filter", "filter");
  OtNode* camera = OxNode(universe, "persp_camera", "cam");
  OxNodeSetVec(camera, "position", 0, 0, 3);
  OxNodeSetPtr(options, "camera", camera);
  OxNodeSetFlt(OxNode(universe, "sphere", "ball"), "radius", 1.0f);
  OtNode* light = OxNode(universe, "point_light", "lamp");
  OxNodeSetVec(light, "position", 3, 3, 3);
  OxNodeSetFlt(light, "intensity", 30.0f);
  return OxNode(universe, kDisplayDriverEntryName, "display");
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Renders a frame; the CPU time this thread spent waiting for it, in seconds.
double RenderFrame(OtRenderSession* session) {
  OxRenderBegin(session, OX_RENDER_MODE_CAMERA, nullptr, nullptr);
  const double start = ThreadCpuSeconds();
  while (OxRenderGetStatus(session) == OX_RENDER_STATUS_RENDERING) std::this_thread::yield();
  const double waited = ThreadCpuSeconds() - start;
  OxRenderEnd(session);
  return waited;
}

// Runs `frame` once untimed (the drivers' buffers are made and first touched) and then timed,
// each frame in the process's CPU time but for the wait that `frame` returns.
template <typename Frame>
void Frames(benchmark::State& state, Frame frame) {
  frame();
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds();
    const double waited = frame();
    state.SetIterationTime(ProcessCpuSeconds() - cpu - waited);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
  state.counters["wall_ms"] = wall * 1e3 / static_cast<double>(state.iterations());
}

void FinalFrame(benchmark::State& state) {
  OxBegin();
  OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, kDisplayDriverEntryName, nullptr, &DisplayDriverNodeMethods,
                     OxGetVersionString());
  OtUniverse* universe = OxUniverse();
  OtNode* driver = MakeScene(universe, static_cast<int>(state.range(0)));

  MultipassBitmap* image = MultipassBitmap::Alloc(kSize, kSize, COLORMODE_ARGBf);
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
  data->clearAfterRender = false;
  data->bucketMarks.store(false);
  OxNodeSetUInt(driver, "render_mode", RenderContext::kPictureViewer);
  OxNodeSetPtr(driver, "render_data_ptr", data.get());
  DisplayDriverNodeMethods.common->Update(driver);

  OtRenderSession* session = OxRenderSession(universe);
  Frames(state, [&] { return RenderFrame(session); });
  // A frame must arrive: a driver that drew nothing would look fast.
  Float32 r = 0, g = 0, b = 0;
  image->GetPixelFloat(kSize / 2, kSize / 2, &r, &g, &b);
  if (r + g + b <= 0.0f) state.SkipWithError("the sphere did not reach the picture");

  OxRenderSessionDestroy(session);
  OxUniverseDestroy(universe);  // finishes the driver node before its record goes
  OxEnd();
  data.reset();
  render.reset();
  MultipassBitmap::Free(image);
}

void IprFrame(benchmark::State& state) {
  OxBegin();
  OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, kDisplayDriverEntryName, nullptr, &DisplayDriverNodeMethods,
                     OxGetVersionString());
  OtUniverse* universe = OxUniverse();
  OtNode* driver = MakeScene(universe, static_cast<int>(state.range(0)));

  // As the window wires them: the area at the render size, the sync without its first-flush
  // pause, so that every bucket goes into the view at once, as in a render under way.
  auto area = std::make_unique<IPRImageArea>();
  area->SetImageSize(kSize, kSize);
  area->filter.on = false;
  auto sync = std::make_unique<IPRDisplaySync>();
  sync->ToggleEnabled();
  DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
  shared->imageArea = area.get();
  shared->displaySync = sync.get();
  shared->bucketMarks.store(false);
  shared->suspended.store(false);
  OxNodeSetUInt(driver, "render_mode", RenderContext::kIpr);
  OxNodeSetPtr(driver, "render_data_ptr", shared);
  DisplayDriverNodeMethods.common->Update(driver);

  OtRenderSession* session = OxRenderSession(universe);
  Frames(state, [&] {
    sync->BeginPass();
    const double waited = RenderFrame(session);
    area->FlushView();
    return waited;
  });
  uint16_t r = 0, g = 0, b = 0;
  area->GetViewBitmap()->GetPixel(kSize / 2, kSize / 2, &r, &g, &b);
  if (r + g + b == 0) state.SkipWithError("the sphere did not reach the view");

  OxRenderSessionDestroy(session);
  OxUniverseDestroy(universe);
  OxEnd();
  shared->ClearOutputs();
  sync.reset();
  area.reset();
}

}  // namespace

BENCHMARK(FinalFrame)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(IprFrame)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();
