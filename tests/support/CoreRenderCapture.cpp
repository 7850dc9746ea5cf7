/*
 * Renders a universe and keeps the float pixels of its outputs in memory, along with the warnings
 * and errors logged meanwhile. The driver callbacks get no pointer to the caller's result, so they
 * find it through one process-wide Capture guarded by its mutex. RenderCaptured points that
 * Capture at its local result, starts the render, sleeps until OnUpdate reports an end, and clears
 * the pointer before it returns. Because the Capture is shared, two captured renders must not
 * overlap.
 */
#include "support/CoreRenderCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "ox/node_methods.h"
#include "ox/render.h"

namespace testsupport {
namespace {

constexpr const char* kEntry = "test_capture_driver";

// `render` points at a local of RenderCaptured and is null outside it, which makes Open and
// Process do nothing. `display` is kept from Open so that Process can turn screen coordinates into
// image ones.
struct Capture {
  std::mutex mutex;
  CapturedRender* render = nullptr;
  OtBBox2 display{};
  bool done = false;
  std::condition_variable finished;
};

Capture& State() {
  static Capture capture;
  return capture;
}

// Floats per pixel of an output type; types not listed count as one. Open sizes the images with it
// and Process strides through them with it, so both must get the same answer for a type.
int Channels(int type) {
  switch (type) {
    case OX_TYPE_RGBA: return 4;
    case OX_TYPE_RGB: case OX_TYPE_VECTOR: return 3;
    case OX_TYPE_VECTOR2: return 2;
    default: return 1;
  }
}

// Like the plug-in's display driver: the last imager of its chain by pointer.
void Parameters(OtParamList* params, const OtNodeEntry*) { OxParamListAddPtr(params, "input", nullptr); }

void Initialize(OtNode* node) { OxDriverInitialize(node, true); }

// Process copies pixel data as floats, so the integer types are refused here.
bool Supports(const OtNode*, uint8_t type) { return type != OX_TYPE_INT && type != OX_TYPE_UINT; }

void Open(OtNode*, OtOutputIterator* outputs, OtBBox2 display, OtBBox2, int) {
  Capture& c = State();
  const std::lock_guard lock(c.mutex);
  if (!c.render) return;
  c.display = display;
  // The display bounds are inclusive: minx 0 and maxx 63 make a width of 64.
  c.render->width = display.maxx - display.minx + 1;
  c.render->height = display.maxy - display.miny + 1;
  OtString name;
  int type = 0;
  const void* values = nullptr;
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
    c.render->channels[name.str()] = Channels(type);
    // Zero filling means that pixels no bucket delivers read as 0.
    c.render->images[name.str()].assign(static_cast<size_t>(c.render->width * c.render->height * Channels(type)), 0.0f);
  }
}

void Process(OtNode*, OtOutputIterator* outputs, OtSampleIterator*, int x, int y, int w, int h, uint16_t) {
  Capture& c = State();
  const std::lock_guard lock(c.mutex);
  if (!c.render) return;
  OtString name;
  int type = 0;
  const void* values = nullptr;
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
    const int channels = Channels(type);
    std::vector<float>& image = c.render->images[name.str()];
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        const int px = x + col - c.display.minx, py = y + row - c.display.miny;
        // Bucket pixels outside the display window have no place in the image, and a negative or
        // too large index would write elsewhere.
        if (px < 0 || py < 0 || px >= c.render->width || py >= c.render->height) continue;
        // The target index counts from the display corner, the source index from the bucket's own.
        // In a 64 wide RGBA image, pixel (2, 1) starts at float (1 * 64 + 2) * 4 = 264.
        std::memcpy(&image[(static_cast<size_t>(py) * c.render->width + px) * channels],
                    static_cast<const float*>(values) + (static_cast<size_t>(row) * w + col) * channels,
                    sizeof(float) * channels);
      }
  }
}

void Close(OtNode*, OtOutputIterator*) {}

// The result arrives through `data`, not through State; the shared mutex still keeps simultaneous
// pushes apart.
void OnMessage(int, int severity, const char* text, OtParamValueMap*, void* data) {
  if (severity != OX_SEVERITY_WARNING && severity != OX_SEVERITY_ERROR) return;
  Capture& c = State();
  const std::lock_guard lock(c.mutex);
  auto* render = static_cast<CapturedRender*>(data);
  (severity == OX_SEVERITY_WARNING ? render->warnings : render->errors).push_back(text);
}

int OnUpdate(void*, int kind, const OxRenderUpdateInfo*) {
  if (kind == OX_RENDER_UPDATE_FINISHED || kind == OX_RENDER_UPDATE_ERROR || kind == OX_RENDER_UPDATE_INTERRUPT) {
    Capture& c = State();
    {
      // `done` changes under the mutex, so the waiter cannot test it as false and then miss the
      // notification before it sleeps.
      const std::lock_guard lock(c.mutex);
      c.done = true;
    }
    c.finished.notify_all();
  }
  return kind == OX_RENDER_UPDATE_FINISHED ? OX_RENDER_STATUS_FINISHED
         : kind == OX_RENDER_UPDATE_ERROR  ? OX_RENDER_STATUS_FAILED
         : kind == OX_RENDER_UPDATE_INTERRUPT ? OX_RENDER_STATUS_PAUSED
                                              : OX_RENDER_STATUS_RENDERING;
}

const OxCommonMethods kCommon = [] {
  OxCommonMethods m;
  m.Parameters = Parameters;
  m.Initialize = Initialize;
  return m;
}();
const OxDriverMethods kDriver = [] {
  OxDriverMethods m;
  m.SupportsPixelType = Supports;
  m.Open = Open;
  m.ProcessBucket = Process;
  m.Close = Close;
  return m;
}();
OtNodeMethods kMethods{&kCommon, &kDriver};

}  // namespace

// x and y count from the display window's corner and must lie inside width and height. A missing
// output answers four zeros, whatever its type would have been.
std::vector<float> CapturedRender::At(const std::string& aov, int x, int y) const {
  const auto image = images.find(aov);
  if (image == images.end()) {
    ADD_FAILURE() << "no output " << aov;
    return std::vector<float>(4, 0.0f);
  }
  const int c = channels.at(aov);
  const auto first = image->second.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * c;
  return {first, first + c};
}

std::vector<float> CapturedRender::Mean(const std::string& aov) const {
  const auto image = images.find(aov);
  if (image == images.end() || image->second.empty()) {
    ADD_FAILURE() << "no output " << aov;
    return std::vector<float>(4, 0.0f);
  }
  const int c = channels.at(aov);
  std::vector<float> mean(static_cast<size_t>(c), 0.0f);
  // Channels are interleaved, so i % c names the channel: in a two pixel RGB image, float 4 is
  // added to channel 1, and each sum is later divided by 6 / 3 = 2.
  for (size_t i = 0; i < image->second.size(); ++i) mean[i % c] += image->second[i];
  for (float& m : mean) m /= static_cast<float>(image->second.size() / c);
  return mean;
}

int CapturedRender::CountWarnings(const std::string& text) const {
  return static_cast<int>(std::count_if(warnings.begin(), warnings.end(),
                                        [&](const std::string& w) { return w.find(text) != std::string::npos; }));
}

OtNode* AddCaptureDriver(OtUniverse* universe, const char* name) {
  if (!OxNodeEntryLookUp(kEntry)) {
    EXPECT_TRUE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, kEntry, nullptr, &kMethods, "7.3.4.1"));
  }
  return OxNode(universe, kEntry, name);
}

CapturedRender RenderCaptured(OtUniverse* universe) {
  OtRenderSession* session = OxRenderSession(universe);
  CapturedRender render = RenderCaptured(session);
  OxRenderSessionDestroy(session);  // joins the render thread
  return render;
}

CapturedRender RenderCaptured(OtRenderSession* session) {
  CapturedRender render;
  Capture& c = State();
  {
    // This comes before the render starts, as Open may run on the render thread at once. A `done`
    // left true by an earlier render would end the wait immediately.
    const std::lock_guard lock(c.mutex);
    c.render = &render;
    c.done = false;
  }
  const unsigned listener = OxMsgRegisterCallback(OnMessage, OX_LOG_ALL, &render);
  render.result = OxRenderBegin(session, OX_RENDER_MODE_CAMERA, OnUpdate, nullptr);
  // A render that did not start may never report an end, so waiting for one could block forever;
  // the caller reads the code in `result`.
  if (render.result == OX_SUCCESS) {
    std::unique_lock lock(c.mutex);
    c.finished.wait(lock, [&] { return c.done; });
  }
  // The wait's lock is already released here, so callbacks still running can take the mutex while
  // their thread is joined. Only after that may the listener and the pointer to the local go.
  OxRenderEnd(session);  // joins the render thread
  OxMsgDeregisterCallback(listener);
  const std::lock_guard lock(c.mutex);
  c.render = nullptr;
  return render;
}

}  // namespace testsupport
