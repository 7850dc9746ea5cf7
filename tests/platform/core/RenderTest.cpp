// Render sessions of the core stand-in: the driver call sequence, bucket layouts, the
// ray-cast pixels, status and interruption.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ox/message.h"
#include "ox/ox.h"
#include "ox/render.h"
#include "ox_testing.h"
#include "support/CoreQuadScene.h"
#include "support/TempFolderTree.h"

namespace render_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// ---- A driver type installed through the method tables, recording what it is told ----

struct Bucket {
  int x, y, w, h;
  // Orders by row first and column second, so a sorted list of buckets is one visited row by row
  // from the top: {8, 0} comes before {0, 8}. The layout test relies on this with std::is_sorted.
  bool operator<(const Bucket& o) const { return std::tie(y, x, w, h) < std::tie(o.y, o.x, o.w, o.h); }
  bool operator==(const Bucket& o) const = default;
};

// What the driver methods below saw of a render. They run on the render's bucket threads and write
// under the mutex. Tests read the fields without it once the render has stopped, and lock it where
// they want to be strict.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> events;  // "open", "close"
  // Filled in the order of the calls. With one render thread that is the order of the buckets;
  // with several it depends on how the threads interleave. They add up over passes and renders
  // until a test clears them.
  std::vector<Bucket> prepared, processed, written;
  std::map<std::pair<int, int>, int> prepared_per_bucket;  // prepare count before process
  bool process_without_prepare = false;
  bool write_without_process = false;
  // Both windows have inclusive bounds: an image 37 pixels wide has minx 0 and maxx 36.
  OtBBox2 display{}, data{};
  int bucket_size = 0;
  // Cleared at each open, so after several passes it holds the outputs of the last one.
  std::vector<std::pair<std::string, int>> outputs;  // as seen at open
  // Pixels of each output, as floats of its type, over the display window.
  std::map<std::string, std::vector<float>> images;
  // Floats per pixel of each output, by output name; needed to index into its image.
  std::map<std::string, int> components;
  // Width of the display window in pixels, set at open. It is the row stride of the images.
  int width = 0;
  // Called after the bucket is recorded and with the mutex released, so it may block, throw or
  // call back into the render.
  std::function<void()> on_process;  // extra work per processed bucket
};

// The driver methods are plain functions that get no user data, so they reach the current test's
// recorder through this pointer. SetUp sets it and TearDown clears it, which allows one recording
// test at a time in the process.
Recorder* g_recorder = nullptr;

// Holds the render's bucket threads once `holdFrom` buckets were processed, until the test
// opens it: till then the render is certainly running, however slow the machine. Opened
// when it goes, so a failing test never leaves a render thread waiting.
class BucketGate {
 public:
  // With holdFrom 3 the first two buckets go through and the third and later ones wait; with 1 the
  // first bucket already waits.
  explicit BucketGate(int holdFrom) : holdFrom_(holdFrom) {}
  BucketGate(const BucketGate&) = delete;
  BucketGate& operator=(const BucketGate&) = delete;
  ~BucketGate() { Open(); }
  // Called by each processed bucket.
  void Pass() {
    // Counts the bucket and, from the holdFrom-th on, sleeps until the gate is open. The count
    // goes on rising after that, but with open_ set the wait returns at once.
    std::unique_lock lock(mutex_);
    if (++processed_ < holdFrom_) return;
    // Both the test and the held bucket threads wait on this one condition variable, so all are
    // woken: waking a single waiter could pick another held bucket and leave the test asleep.
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // Returns once a bucket thread has arrived at the gate. It has no time limit, so the render must
  // have at least holdFrom buckets to process.
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return processed_ >= holdFrom_; });
  }
  // Can be called again without effect, which lets the destructor call it after a test already
  // did.
  void Open() {
    {
      // The flag changes under the mutex so that a thread which has just found it false cannot
      // miss the notification before it falls asleep.
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  const int holdFrom_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int processed_ = 0;
  bool open_ = false;
};

// Values per pixel of an output type. FLOAT and UINT share the default of 1: both take four bytes,
// so a UINT pixel fits in one float slot of an image.
int Components(int pixel_type) {
  switch (pixel_type) {
    case OX_TYPE_RGBA: return 4;
    case OX_TYPE_RGB: case OX_TYPE_VECTOR: return 3;
    case OX_TYPE_VECTOR2: return 2;
    default: return 1;
  }
}

void DriverInitialize(OtNode* node) { OxDriverInitialize(node, true); }

// VECTOR2 is left out on purpose of the skipped-outputs test, which counts on its line being
// refused. UINT is accepted for the shape id output.
bool DriverSupports(const OtNode*, uint8_t type) {
  return type == OX_TYPE_RGBA || type == OX_TYPE_RGB || type == OX_TYPE_FLOAT || type == OX_TYPE_VECTOR || type == OX_TYPE_UINT;
}

// Runs at the start of each pass. It takes down the windows and the outputs and makes an image for
// each output name it has not met yet.
void DriverOpen(OtNode*, OtOutputIterator* outputs, OtBBox2 display, OtBBox2 data, int bucket_size) {
  Recorder& r = *g_recorder;
  const std::lock_guard lock(r.mutex);
  r.events.push_back("open");
  r.display = display;
  r.data = data;
  r.bucket_size = bucket_size;
  r.outputs.clear();
  // The bounds are inclusive, hence the + 1: 0 to 36 is 37 pixels.
  r.width = display.maxx - display.minx + 1;
  const int height = display.maxy - display.miny + 1;
  OtString name;
  int type = 0;
  const void* values = nullptr;
  // The iterator hands out one output per call and returns false after the last. The values
  // pointer is just a place for the third result; at open there are no pixels to read.
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
    r.outputs.emplace_back(name.str(), type);
    r.components[name.str()] = Components(type);
    // The -1 fill lets a pixel that no bucket reached stand out from black. try_emplace keeps an
    // image that already exists, so a later pass or render with the same name overwrites the old
    // pixels bucket by bucket and pointers into the image stay valid.
    r.images.try_emplace(name.str(), std::vector<float>(static_cast<size_t>(r.width * height * Components(type)), -1.0f));
  }
}

void DriverPrepare(OtNode*, int x, int y, int w, int h, uint16_t) {
  Recorder& r = *g_recorder;
  const std::lock_guard lock(r.mutex);
  r.prepared.push_back({x, y, w, h});
  // Keyed by the bucket's corner alone; DriverProcess looks it up by the same corner.
  ++r.prepared_per_bucket[{x, y}];
}

// Records a bucket and copies its pixels of each output into the images. The mutex is held for the
// whole copy, so buckets are recorded one after another even when several threads render.
void DriverProcess(OtNode*, OtOutputIterator* outputs, OtSampleIterator*, int x, int y, int w, int h, uint16_t) {
  Recorder& r = *g_recorder;
  {
    const std::lock_guard lock(r.mutex);
    // Looking up a corner that was never prepared creates a count of 0, which sets the flag.
    if (r.prepared_per_bucket[{x, y}] == 0) r.process_without_prepare = true;
    r.processed.push_back({x, y, w, h});
    OtString name;
    int type = 0;
    const void* values = nullptr;
    while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
      const int c = Components(type);
      std::vector<float>& image = r.images[name.str()];
      // The bucket's pixels come tightly packed, w per row and c values per pixel, whatever the
      // width of the image.
      const auto* floats = static_cast<const float*>(values);
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
          // Bucket coordinates count from the image's origin while the recorded image starts at
          // the display window's corner, so that corner is subtracted.
          const int px = x + col - r.display.minx, py = y + row - r.display.miny;
          // Pixels outside the display window are dropped. The negative checks must come before
          // the cast to size_t below, where a negative row would turn into a huge index. A row
          // past the bottom is caught by the size check instead.
          if (px < 0 || py < 0 || px >= r.width) continue;
          // Index of the pixel's first float. In a 64 pixel wide RGBA image, pixel (32, 32) starts
          // at (32 * 64 + 32) * 4 = 8320.
          const size_t dst = (static_cast<size_t>(py) * r.width + px) * c;
          if (dst + c > image.size()) continue;
          // Copies the bits without converting them, so the integers of a UINT output survive
          // exactly and can be copied back out by the id test.
          std::memcpy(&image[dst], floats + (static_cast<size_t>(row) * w + col) * c, sizeof(float) * c);
        }
    }
  }
  // Outside the locked block: the work may hold this thread at a BucketGate, and with the mutex
  // still taken the other threads could not record their buckets.
  if (r.on_process) r.on_process();
}

void DriverWrite(OtNode*, OtOutputIterator*, OtSampleIterator*, int x, int y, int w, int h) {
  Recorder& r = *g_recorder;
  const std::lock_guard lock(r.mutex);
  // The whole rectangle has to match a processed one, not just the corner, so a write with another
  // size than its process call also sets the flag.
  if (std::find(r.processed.begin(), r.processed.end(), Bucket{x, y, w, h}) == r.processed.end())
    r.write_without_process = true;
  r.written.push_back({x, y, w, h});
}

void DriverClose(OtNode*, OtOutputIterator*) {
  Recorder& r = *g_recorder;
  const std::lock_guard lock(r.mutex);
  r.events.push_back("close");
}

// Static tables filled by a lambda that is called on the spot. The fixture hands out pointers to
// them, so they have to outlive each test's session.
const OxCommonMethods kCommon = [] {
  OxCommonMethods m;
  m.Initialize = DriverInitialize;
  return m;
}();
const OxDriverMethods kDriver = [] {
  OxDriverMethods m;
  m.SupportsPixelType = DriverSupports;
  m.Open = DriverOpen;
  m.PrepareBucket = DriverPrepare;
  m.ProcessBucket = DriverProcess;
  m.WriteBucket = DriverWrite;
  m.Close = DriverClose;
  return m;
}();

// ---- Scene helpers ----

OtArray* Strings(const std::vector<std::string>& texts) {
  // One element per text, in order. An empty list gives an array of no elements.
  OtArray* a = OxArrayAllocate(static_cast<uint32_t>(texts.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < texts.size(); ++i) OxArraySetStr(a, static_cast<uint32_t>(i), texts[i]);
  return a;
}

// An identity matrix with the offset in its last row. Points are row vectors here: rows 0 to 2 say
// where the local X, Y and Z axes end up, which the distant light and floor tests use to write
// rotations by hand.
OtMatrix Translation(float x, float y, float z) {
  OtMatrix m;
  for (int i = 0; i < 4; ++i) m.data[i][i] = 1.0f;
  m.data[3][0] = x;
  m.data[3][1] = y;
  m.data[3][2] = z;
  return m;
}

// Gives each test a fresh universe with the recording driver "rec", a filter, a camera and basic
// options. A test sets size and outputs, starts a render, normally through RenderAndWait, and then
// checks the status and recorder_.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OxBegin();
    // The driver type has to be installed before a node of it can be made below.
    ASSERT_TRUE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "test_recording_driver", nullptr,
                                   &methods_, "7.3.4.1"));
    // Set before any node or render exists, since the driver methods dereference it without a
    // check.
    g_recorder = &recorder_;
    // The render script and the call counts are shared by the whole process, so what an earlier
    // test left behind is dropped here. The scripted test compares the counts with exact numbers.
    OxTestingClearRenderScript();
    OxTestingResetRenderCounts();
    universe_ = OxUniverse();
    options_ = OxUniverseGetOptions(universe_);
    driver_ = OxNode(universe_, "test_recording_driver", "rec");
    OxNode(universe_, "gaussian_filter", "filter");
    camera_ = OxNode(universe_, "persp_camera", "cam");
    OxNodeSetMatrix(camera_, "matrix", Translation(0, 0, 3));  // looking down -Z at the origin
    OxNodeSetPtr(options_, "camera", camera_);
    OxNodeSetInt(options_, "AA_samples", 1);
    // Several threads by default, so the driver methods are called concurrently. Tests that depend
    // on the order of the buckets set 1.
    OxNodeSetInt(options_, "threads", 4);
  }

  // The session goes before the universe it renders. universe_ is null here when a test has
  // already destroyed it itself.
  void TearDown() override {
    if (session_) OxRenderSessionDestroy(session_);
    OxUniverseDestroy(universe_);
    OxTestingClearRenderScript();
    OxEnd();
    // Cleared last, when the session and the universe whose render could still call the driver are
    // gone.
    g_recorder = nullptr;
  }

  void SetSize(int xres, int yres, int bucket_size) {
    OxNodeSetInt(options_, "xres", xres);
    OxNodeSetInt(options_, "yres", yres);
    OxNodeSetInt(options_, "bucket_size", bucket_size);
  }

  // Each line reads: output name, pixel type, filter node, driver node. "filter" and "rec" are the
  // nodes made in SetUp.
  void SetOutputs(const std::vector<std::string>& lines) { OxNodeSetArray(options_, "outputs", Strings(lines)); }

  // Begins a render and waits until it is no longer running.
  int RenderAndWait(OxRenderUpdateCallback callback = nullptr, void* data = nullptr) {
    // A session that already exists is used again. That is how hints set beforehand take effect
    // and how a test can render several times in a loop.
    session_ = session_ ? session_ : OxRenderSession(universe_);
    // The result tells whether the render started, not how it ended. Callers check the status for
    // that.
    const int result = OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, callback, data);
    if (result != OX_SUCCESS) return result;
    // Keeps a render that hangs from blocking the whole run. On reaching the limit the method
    // still returns OX_SUCCESS, and the caller's status check then finds the render still running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (OxRenderGetStatus(session_) == OX_RENDER_STATUS_RENDERING && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return result;
  }

  // Every pixel of `window` was processed exactly once.
  void ExpectCoveredOnce(OtBBox2 window) {
    // Counts how often each pixel lies in a processed bucket. A gap makes the number of distinct
    // pixels too small, an overlap gives a count above 1. recorder_.processed must hold a single
    // pass, so a test that renders twice clears it in between.
    std::map<std::pair<int, int>, int> hits;
    for (const Bucket& b : recorder_.processed)
      for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) ++hits[{x, y}];
    // Both bounds are inclusive: the region {5, 7, 40, 30} has 36 * 24 = 864 pixels.
    const size_t expected = static_cast<size_t>((window.maxx - window.minx + 1) * (window.maxy - window.miny + 1));
    EXPECT_EQ(hits.size(), expected);
    for (const auto& [pixel, count] : hits) {
      EXPECT_EQ(count, 1) << pixel.first << "," << pixel.second;
      EXPECT_TRUE(pixel.first >= window.minx && pixel.first <= window.maxx && pixel.second >= window.miny &&
                  pixel.second <= window.maxy)
          << pixel.first << "," << pixel.second;
    }
  }

  // A member, so that the address given to OxNodeEntryInstall stays valid until TearDown has
  // called OxEnd.
  OtNodeMethods methods_{&kCommon, &kDriver};
  Recorder recorder_;
  OtUniverse* universe_ = nullptr;
  OtNode* options_ = nullptr;
  OtNode* driver_ = nullptr;
  OtNode* camera_ = nullptr;
  // Null until the test or RenderAndWait makes it; destroyed in TearDown.
  OtRenderSession* session_ = nullptr;
};

// ---- Driver call sequence and bucket layout ----

struct LayoutCase {
  // Also becomes the suffix of the test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  int xres, yres, bucket_size;
  // Inclusive pixel bounds of the part to render. Without it the region options stay untouched and
  // the whole image is expected.
  std::optional<OtBBox2> region;
  const char* scanning;
  // Corners of the buckets to render, in pixels; empty unless the scanning is "list".
  std::vector<OtVector2> list;
  int threads;
};

class RenderLayoutTest : public RenderTest, public ::testing::WithParamInterface<LayoutCase> {};

// Renders one layout and checks what holds for each of them: one open and one close, buckets
// prepared before they are processed and processed before they are written. After that it checks
// the coverage, which differs between a list and a scan.
TEST_P(RenderLayoutTest, DriverSeesOpenBucketsCloseCoveringEveryPixelOnce) {
  const LayoutCase& c = GetParam();
  SetSize(c.xres, c.yres, c.bucket_size);
  OxNodeSetInt(options_, "threads", c.threads);
  OxNodeSetStr(options_, "bucket_scanning", c.scanning);
  if (c.region) {
    OxNodeSetInt(options_, "region_min_x", c.region->minx);
    OxNodeSetInt(options_, "region_min_y", c.region->miny);
    OxNodeSetInt(options_, "region_max_x", c.region->maxx);
    OxNodeSetInt(options_, "region_max_y", c.region->maxy);
  }
  if (!c.list.empty()) {
    OtArray* list = OxArrayAllocate(static_cast<uint32_t>(c.list.size()), 1, OX_TYPE_VECTOR2);
    for (size_t i = 0; i < c.list.size(); ++i) OxArraySetVec2(list, static_cast<uint32_t>(i), c.list[i]);
    OxNodeSetArray(options_, "buckets", list);
  }
  // Two outputs of different pixel types, so the comparison with recorder_.outputs shows their
  // order as well as their types.
  SetOutputs({"RGBA RGBA filter rec", "Z FLOAT filter rec"});

  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FINISHED);

  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(recorder_.display.minx, 0);
  EXPECT_EQ(recorder_.display.maxx, c.xres - 1);
  EXPECT_EQ(recorder_.display.maxy, c.yres - 1);
  EXPECT_EQ(recorder_.bucket_size, c.bucket_size);
  EXPECT_EQ(recorder_.outputs, (std::vector<std::pair<std::string, int>>{{"RGBA", OX_TYPE_RGBA}, {"Z", OX_TYPE_FLOAT}}));
  EXPECT_FALSE(recorder_.process_without_prepare);
  EXPECT_FALSE(recorder_.write_without_process);
  // Equal counts, together with the two flags above, mean that no bucket was prepared and then
  // dropped or processed without being written.
  EXPECT_EQ(recorder_.prepared.size(), recorder_.processed.size());
  EXPECT_EQ(recorder_.written.size(), recorder_.processed.size());
  // An upper limit, not an equality: buckets at the right and bottom edges are cut off. At 37
  // pixels and bucket size 8 the fifth column is 5 pixels wide.
  for (const Bucket& b : recorder_.processed) {
    EXPECT_LE(b.w, c.bucket_size);
    EXPECT_LE(b.h, c.bucket_size);
  }

  if (!c.list.empty()) {
    // Only the listed buckets, in list order (one thread), clipped to the data window.
    ASSERT_EQ(recorder_.processed.size(), c.list.size());
    for (size_t i = 0; i < c.list.size(); ++i) {
      EXPECT_EQ(recorder_.processed[i].x, static_cast<int>(c.list[i].x));
      EXPECT_EQ(recorder_.processed[i].y, static_cast<int>(c.list[i].y));
    }
    // The listed buckets cover part of the image, 3 * 64 = 192 of its 1024 pixels, so the full
    // coverage check below does not apply.
    return;
  }
  const OtBBox2 window = c.region ? *c.region : OtBBox2{0, 0, c.xres - 1, c.yres - 1};
  EXPECT_EQ(recorder_.data.minx, window.minx);
  EXPECT_EQ(recorder_.data.maxy, window.maxy);
  ExpectCoveredOnce(window);
  // The order can be predicted here alone: with more threads the buckets are recorded as they
  // happen to arrive, and the other scannings do not go row by row.
  if (c.threads == 1 && std::string(c.scanning) == "top") {
    EXPECT_TRUE(std::is_sorted(recorder_.processed.begin(), recorder_.processed.end())) << "row by row";
  }
}

// Apart from the list, the sizes do not divide evenly by the bucket size, so edge buckets are cut:
// 33 pixels at size 5 give seven columns, the last 3 wide. The list case has one thread because
// its order is checked.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RenderLayoutTest,
    ::testing::Values(LayoutCase{"FullImageRows", 37, 23, 8, std::nullopt, "top", {}, 1},
                      LayoutCase{"FullImageThreaded", 50, 40, 16, std::nullopt, "top", {}, 4},
                      LayoutCase{"Region", 64, 48, 10, OtBBox2{5, 7, 40, 30}, "top", {}, 3},
                      LayoutCase{"Spiral", 33, 33, 5, std::nullopt, "spiral", {}, 2},
                      LayoutCase{"Hilbert", 30, 20, 4, std::nullopt, "hilbert", {}, 2},
                      LayoutCase{"Random", 30, 20, 7, std::nullopt, "random", {}, 2},
                      LayoutCase{"List", 32, 32, 8, std::nullopt, "list", {{8, 0}, {0, 24}, {24, 24}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One good line among four that fail for different reasons: a driver that does not exist, an
// unknown pixel type, a type DriverSupports refuses and a line with too few words. The render
// still succeeds and the driver sees the good output alone.
TEST_F(RenderTest, UnusableOutputsAreSkippedAndTheRestRenders) {
  SetSize(8, 8, 4);
  SetOutputs({"RGBA RGBA filter rec", "RGBA RGBA filter no_such_driver", "RGBA BOGUS filter rec",
              "VECTOR2 VECTOR2 filter rec" /* refused by the driver */, "too short"});
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  EXPECT_EQ(recorder_.outputs, (std::vector<std::pair<std::string, int>>{{"RGBA", OX_TYPE_RGBA}}));
  ExpectCoveredOnce({0, 0, 7, 7});
}

// ---- Pixels of the sphere scene ----

class SphereRenderTest : public RenderTest {
 protected:
  // Width and height of the picture. Pixel uses it as the row stride, so tests on this fixture
  // must not change the size.
  static constexpr int kSize = 64;

  // Adds a unit sphere at the origin, 3 units in front of the camera, with a reddish material and
  // a point light off to the right. The tests swap the parts they need before rendering.
  void SetUp() override {
    RenderTest::SetUp();
    SetSize(kSize, kSize, 16);
    OtNode* sphere = OxNode(universe_, "sphere", "ball");
    OxNodeSetFlt(sphere, "radius", 1.0f);
    shader_ = OxNode(universe_, "standard_surface", "red");
    // Full weight, so the colour that comes back has the proportions of base_color.
    OxNodeSetFlt(shader_, "base", 1.0f);
    OxNodeSetRGB(shader_, "base_color", 0.8f, 0.4f, 0.2f);
    OxNodeSetPtr(sphere, "shader", shader_);
    OtNode* light = OxNode(universe_, "point_light", "lamp");
    OxNodeSetMatrix(light, "matrix", Translation(4, 0, 4));  // to the right of the camera
    OxNodeSetFlt(light, "intensity", 60.0f);
    SetOutputs({"RGBA RGBA filter rec", "Z FLOAT filter rec", "N VECTOR filter rec", "P VECTOR filter rec",
                "A FLOAT filter rec"});
  }

  // First float of a pixel, with y counted down from the top row. The output must have been open
  // in a render before: an unknown name would be added as an empty image. A later render
  // overwrites the values behind the pointer.
  const float* Pixel(const std::string& output, int x, int y) {
    const int c = recorder_.components[output];
    return &recorder_.images[output][(static_cast<size_t>(y) * kSize + x) * c];
  }

  OtNode* shader_ = nullptr;
};

TEST_F(SphereRenderTest, IdOutputHoldsTheShapesIdAndZeroOnTheBackground) {
  // Far above 2^24, where a float can no longer hold each integer: converted to float this id
  // would become 1234567936.
  OxNodeSetUInt(OxNodeLookUpByName(universe_, "ball"), "id", 1234567891u);
  // Replaces the fixture's outputs, so in this test Pixel knows RGBA and ID alone.
  SetOutputs({"RGBA RGBA filter rec", "ID UINT filter rec"});
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  const auto id = [this](int x, int y) {
    uint32_t value = 0;
    // The image holds the id's bits in a float slot. Copying them out gives the integer back,
    // where reading the float would give an unrelated number.
    std::memcpy(&value, Pixel("ID", x, y), sizeof value);
    return value;
  };
  EXPECT_EQ(id(kSize / 2, kSize / 2), 1234567891u);  // exact: not through a float
  EXPECT_EQ(id(0, 0), 0u);
}

TEST_F(SphereRenderTest, ShowsALitDiscOfTheMaterialColourOnEmptyAlpha) {
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  ExpectCoveredOnce({0, 0, kSize - 1, kSize - 1});

  // A unit sphere 3 units away under a 54.43 degree field of view spans a radius of about
  // 22 pixels around the centre.
  const int c = kSize / 2;
  // The centre and four points 18 pixels from it, inside the disc. The edge ray has a slope of
  // tan(asin(1/3)) = 0.354 and the edge of the picture 0.514, so the radius is 0.354 / 0.514 * 32
  // = 22 pixels.
  for (auto [x, y] : {std::pair{c, c}, {c - 18, c}, {c + 18, c}, {c, c - 18}, {c, c + 18}}) {
    EXPECT_FLOAT_EQ(Pixel("RGBA", x, y)[3], 1.0f) << x << "," << y;
    EXPECT_FLOAT_EQ(Pixel("A", x, y)[0], 1.0f);
    EXPECT_TRUE(std::isfinite(Pixel("Z", x, y)[0]));
  }
  // Two corners and three points 27 pixels from the centre, well outside the disc: no alpha, no
  // colour and an infinite depth.
  for (auto [x, y] : {std::pair{0, 0}, {kSize - 1, kSize - 1}, {c - 27, c}, {c + 27, c}, {c, c - 27}}) {
    const float* p = Pixel("RGBA", x, y);
    EXPECT_EQ(p[3], 0.0f) << x << "," << y;
    EXPECT_EQ(p[0] + p[1] + p[2], 0.0f);
    EXPECT_TRUE(std::isinf(Pixel("Z", x, y)[0]));
  }

  // Lit side (+X, towards the light) brighter than the far side; colour in the material's
  // proportions.
  const float* lit = Pixel("RGBA", c + 12, c);
  const float* dark = Pixel("RGBA", c - 12, c);
  EXPECT_GT(lit[0], 0.05f);
  // The small constant keeps the comparison meaningful when the dark side is completely black.
  EXPECT_GT(lit[0], dark[0] * 2.0f + 1e-4f);
  // A ratio of two channels cancels the light's strength and the angle and leaves the material:
  // 0.4 / 0.8 = 0.5, and 0.2 / 0.8 = 0.25 for blue.
  EXPECT_NEAR(lit[1] / lit[0], 0.5f, 1e-3f);
  EXPECT_NEAR(lit[2] / lit[0], 0.25f, 1e-3f);

  // Geometry: the centre sees the sphere's front pole at depth 2, facing the camera.
  EXPECT_NEAR(Pixel("Z", c, c)[0], 2.0f, 0.01f);
  const float* n = Pixel("N", c, c);
  // The pole lies at (0, 0, 1) and on a unit sphere the normal equals the position, so N and P
  // both have z = 1. The tolerance allows for the pixel's centre being half a pixel off the axis.
  EXPECT_NEAR(n[2], 1.0f, 0.01f);
  const float* p = Pixel("P", c, c);
  EXPECT_NEAR(p[2], 1.0f, 0.01f);
}

TEST_F(SphereRenderTest, LambertShaderAndDistantLightFromTheLeft) {
  OtNode* lambert = OxNode(universe_, "lambert", "green");
  OxNodeSetFlt(lambert, "Kd", 1.0f);
  OxNodeSetRGB(lambert, "Kd_color", 0.1f, 0.9f, 0.3f);
  OxNodeSetPtr(OxNodeLookUpByName(universe_, "ball"), "shader", lambert);
  // The point light has to go, or it would light the right side, which is expected to be black.
  OxNodeDestroy(OxNodeLookUpByName(universe_, "lamp"));
  OtNode* sun = OxNode(universe_, "distant_light", "sun");
  OxNodeSetFlt(sun, "intensity", 3.0f);
  OtMatrix towards_plus_x = Translation(0, 0, 0);  // rotate -Z onto +X: light comes from the left
  // Row 2 is where local +Z goes: to -X, so -Z goes to +X. Row 0 sends +X to +Z, which keeps the
  // matrix a proper rotation.
  towards_plus_x.data[2][0] = -1.0f;
  towards_plus_x.data[2][2] = 0.0f;
  towards_plus_x.data[0][0] = 0.0f;
  towards_plus_x.data[0][2] = 1.0f;
  OxNodeSetMatrix(sun, "matrix", towards_plus_x);

  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  const int c = kSize / 2;
  // Mirrored against the point light test: here the left side is the lit one.
  const float* lit = Pixel("RGBA", c - 12, c);
  const float* dark = Pixel("RGBA", c + 12, c);
  EXPECT_GT(lit[1], 0.1f);
  // An exact zero is expected: the normals there point away from the light and nothing else lights
  // the scene.
  EXPECT_EQ(dark[1], 0.0f) << "the side away from a distant light gets nothing";
  EXPECT_NEAR(lit[0] / lit[1], 0.1f / 0.9f, 1e-3f);
}

TEST_F(SphereRenderTest, LayerShaderShowsItsCoveringTopLayerAndBlendsAPartialOrMaskedOne) {
  // Base layer: the sphere's own shader (0.8, 0.4, 0.2); top layer: green (0.1, 0.9, 0.3).
  // A linked mix is a mask that varies over the picture: the screen's x, 0.39 at the pixel read.
  const float mask = 2.0f * (kSize / 2 + 12 + 0.5f) / kSize - 1.0f;
  // Green over red after mixing base and top by the mask. At 0.390625 green is 0.4 * 0.609 + 0.9 *
  // 0.391 = 0.595 and red is 0.8 * 0.609 + 0.1 * 0.391 = 0.527, a ratio of about 1.13.
  const float masked = (0.4f * (1 - mask) + 0.9f * mask) / (0.8f * (1 - mask) + 0.1f * mask);
  // greenOverRed is the expected ratio: 0.9 / 0.1 = 9 for the top layer alone, 0.4 / 0.8 = 0.5 for
  // the base alone, and 0.65 / 0.45 for the averages of the two.
  struct Case {
    const char* name;
    bool enabled;
    float mix;
    // The masked case also sets mix to 0, so it passes only if the link wins over the plain value;
    // otherwise the base's 0.5 would show.
    bool maskLinked;
    float greenOverRed;
  };
  for (const Case& c : {Case{"covering", true, 1.0f, false, 9.0f}, Case{"half", true, 0.5f, false, 0.65f / 0.45f},
                        Case{"disabled", true, 0.0f, false, 0.5f}, Case{"switched off", false, 1.0f, false, 0.5f},
                        Case{"masked", true, 0.0f, true, masked}}) {
    // The nodes of earlier cases stay in the universe, so the case's name is added to keep the
    // node names apart.
    OtNode* green = OxNode(universe_, "lambert", (std::string("green ") + c.name).c_str());
    OxNodeSetFlt(green, "Kd", 1.0f);
    OxNodeSetRGB(green, "Kd_color", 0.1f, 0.9f, 0.3f);
    OtNode* layers = OxNode(universe_, "layer_shader", (std::string("layers ") + c.name).c_str());
    // input1 is the base and input2 the layer on top of it, which enable2 and mix2 control.
    ASSERT_TRUE(OxNodeLink(shader_, "input1", layers));
    ASSERT_TRUE(OxNodeLink(green, "input2", layers));
    OxNodeSetBool(layers, "enable2", c.enabled);
    OxNodeSetFlt(layers, "mix2", c.mix);
    if (c.maskLinked) { ASSERT_TRUE(OxNodeLink(OxNode(universe_, "state_float", nullptr), "mix2", layers)); }
    OxNodeSetPtr(OxNodeLookUpByName(universe_, "ball"), "shader", layers);
    ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
    const float* lit = Pixel("RGBA", kSize / 2 + 12, kSize / 2);
    ASSERT_GT(lit[0], 0.0f) << c.name;
    // Compares proportions, as the brightness at this pixel depends on the light and the angle.
    EXPECT_NEAR(lit[1] / lit[0], c.greenOverRed, 1e-3f) << c.name;
  }
}

TEST_F(SphereRenderTest, AovWritingShaderFillsItsFloatAovWhereItsShapeIsSeen) {
  // A second sphere to the left keeps its own shader: its pixels read 0 in the AOV.
  OtNode* other = OxNode(universe_, "sphere", "other");
  OxNodeSetFlt(other, "radius", 0.3f);
  // Seen at 1.2 / 3 = 0.4 to the left; divided by 0.514 and times 32 that is about 25 pixels from
  // the centre, near x = 7. The big sphere's disc ends at about x = 10, so the two stay apart in
  // the picture.
  OxNodeSetMatrix(other, "matrix", Translation(-1.2f, 0, 0));
  OxNodeSetPtr(other, "shader", shader_);
  OtNode* mask = OxNode(universe_, "aov_write_float", "mask");
  OxNodeSetStr(mask, "aov_name", "object_mask");
  OxNodeSetFlt(mask, "aov_input", 0.75f);
  OtArray* shaders = OxArrayAllocate(1, 1, OX_TYPE_NODE);
  OxArraySetPtr(shaders, 0, mask);
  // Replaces the ball's material with the AOV writer alone. The other sphere keeps shader_ and so
  // writes no AOV.
  OxNodeSetArray(OxNodeLookUpByName(universe_, "ball"), "shader", shaders);
  SetOutputs({"RGBA RGBA filter rec", "object_mask FLOAT filter rec", "other_aov FLOAT filter rec"});
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  const int c = kSize / 2;
  EXPECT_FLOAT_EQ(Pixel("object_mask", c, c)[0], 0.75f);
  EXPECT_FLOAT_EQ(Pixel("object_mask", 0, 0)[0], 0.0f) << "background";
  const int otherX = 7;  // the small sphere's centre, left of the big one
  // Fatal, because the check after it would pass on empty background too. This proves first that
  // the small sphere is really at that pixel.
  ASSERT_FLOAT_EQ(Pixel("RGBA", otherX, c)[3], 1.0f);
  EXPECT_FLOAT_EQ(Pixel("object_mask", otherX, c)[0], 0.0f) << "another shape";
  EXPECT_FLOAT_EQ(Pixel("other_aov", c, c)[0], 0.0f) << "an AOV no shader writes stays black";
}

TEST_F(SphereRenderTest, PolymeshQuadInFrontOfTheSphereHidesIt) {
  // A 0.6 x 0.6 quad at z = 1.5 around the centre, nearer than the sphere's pole.
  OtNode* mesh = OxNode(universe_, "polymesh", "quad");
  OtArray* vlist = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
  const OtVector corners[4] = {{-0.3f, -0.3f, 1.5f}, {0.3f, -0.3f, 1.5f}, {0.3f, 0.3f, 1.5f}, {-0.3f, 0.3f, 1.5f}};
  for (uint32_t i = 0; i < 4; ++i) OxArraySetVec(vlist, i, corners[i]);
  OtArray* vidxs = OxArrayAllocate(4, 1, OX_TYPE_UINT);
  // The corners are used in their stored order, 0 to 3, by a single face of four sides.
  for (uint32_t i = 0; i < 4; ++i) OxArraySetUInt(vidxs, i, i);
  OtArray* nsides = OxArrayAllocate(1, 1, OX_TYPE_UINT);
  OxArraySetUInt(nsides, 0, 4);
  OxNodeSetArray(mesh, "vlist", vlist);
  OxNodeSetArray(mesh, "vidxs", vidxs);
  OxNodeSetArray(mesh, "nsides", nsides);

  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  const int c = kSize / 2;
  // The camera is at z = 3 and the quad at 1.5, so the depth is 1.5, against 2 for the sphere's
  // pole.
  EXPECT_NEAR(Pixel("Z", c, c)[0], 1.5f, 0.01f);
  EXPECT_GT(Pixel("Z", c + 18, c)[0], 1.6f);  // outside the quad: the sphere again
  // The mesh is given no shader, and still its pixels have full alpha.
  EXPECT_FLOAT_EQ(Pixel("RGBA", c, c)[3], 1.0f);
}

// The two triangles of a quad in front of the sphere, with and without side counts: an
// index out of range drops its triangle, with a warning, and leaves the other one drawn.
TEST_F(SphereRenderTest, PolymeshTrianglesOfEveryIndexLayout) {
  struct Case {
    const char* name;
    // An empty nsides leaves the parameter unset; the indices are then read as triangles, three at
    // a time.
    std::vector<uint32_t> vidxs, nsides;
    // upper_left_drawn concerns the second triangle. Whether the first one is drawn is judged
    // below from the first index.
    bool upper_left_drawn, warned;
  };
  const Case cases[] = {
      {"triangles", {0, 1, 2, 0, 2, 3}, {}, true, false},
      {"side counts", {0, 1, 2, 0, 2, 3}, {3, 3}, true, false},
      {"index out of range", {0, 1, 2, 0, 2, 9}, {}, false, true},
      {"index out of range, side counts", {0, 1, 2, 0, 2, 9}, {3, 3}, false, true},
      {"first index out of range", {9, 1, 2, 0, 2, 3}, {}, true, true},
  };
  std::vector<std::string> warnings;
  // Ends the registration on each way out, including a failed ASSERT. It is declared after
  // warnings, so it is destroyed first and the callback never sees a vector that is gone.
  struct Capture {
    unsigned id;
    ~Capture() { OxMsgDeregisterCallback(id); }
  } capture{OxMsgRegisterCallback(
      [](int, int severity, const char* text, OtParamValueMap*, void* user) {
        // The callback is a plain function pointer and cannot capture, so the vector comes in
        // through the user pointer.
        if (severity == OX_SEVERITY_WARNING) static_cast<std::vector<std::string>*>(user)->push_back(text);
      },
      OX_LOG_WARNINGS, &warnings)};
  const int c = kSize / 2;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case counts its own warnings.
    warnings.clear();
    OtNode* mesh = OxNode(universe_, "polymesh", "quad");
    OtArray* vlist = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
    const OtVector corners[4] = {{-0.3f, -0.3f, 1.5f}, {0.3f, -0.3f, 1.5f}, {0.3f, 0.3f, 1.5f}, {-0.3f, 0.3f, 1.5f}};
    for (uint32_t i = 0; i < 4; ++i) OxArraySetVec(vlist, i, corners[i]);
    OtArray* vidxs = OxArrayAllocate(static_cast<uint32_t>(test.vidxs.size()), 1, OX_TYPE_UINT);
    for (uint32_t i = 0; i < test.vidxs.size(); ++i) OxArraySetUInt(vidxs, i, test.vidxs[i]);
    OxNodeSetArray(mesh, "vlist", vlist);
    OxNodeSetArray(mesh, "vidxs", vidxs);
    if (!test.nsides.empty()) {
      OtArray* nsides = OxArrayAllocate(static_cast<uint32_t>(test.nsides.size()), 1, OX_TYPE_UINT);
      for (uint32_t i = 0; i < test.nsides.size(); ++i) OxArraySetUInt(nsides, i, test.nsides[i]);
      OxNodeSetArray(mesh, "nsides", nsides);
    }
    ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
    // Right of the centre and below it: the first triangle; left and above: the second.
    if (test.vidxs[0] < 4) EXPECT_NEAR(Pixel("Z", c + 4, c + 4)[0], 1.5f, 0.01f);
    else EXPECT_GT(Pixel("Z", c + 4, c + 4)[0], 1.6f) << "the sphere behind";
    // Corners 0, 2 and 3 make up the half left of and above the diagonal, so this pixel belongs to
    // the second triangle. When it is dropped, the sphere shows at a greater depth.
    if (test.upper_left_drawn) EXPECT_NEAR(Pixel("Z", c - 4, c - 4)[0], 1.5f, 0.01f);
    else EXPECT_GT(Pixel("Z", c - 4, c - 4)[0], 1.6f) << "the sphere behind";
    // One warning at most per render, although several threads draw the mesh.
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) {
                              return w.find("[render] polymesh quad: vertex indices out of range are skipped") !=
                                     std::string::npos;
                            }),
              test.warned ? 1 : 0);
    // The next case makes a mesh of the same name, and the warning text contains that name.
    OxNodeDestroy(mesh);
  }
}

// A quad with texture coordinates whose surface colour comes from an "image" node, under a
// sky of radiance 1 (so a pixel shows the albedo itself).
class TexturedQuadRenderTest : public SphereRenderTest {
 protected:
  // Swaps the sphere and the lamp for a textured quad under a sky. The texture is written with an
  // explicit length because its texels contain zero bytes, at which a plain C string would end: 11
  // header bytes and 4 texels of 3 bytes make 23.
  void SetUp() override {
    SphereRenderTest::SetUp();
    OxNodeDestroy(OxNodeLookUpByName(universe_, "ball"));
    OxNodeDestroy(OxNodeLookUpByName(universe_, "lamp"));
    OxNode(universe_, "skydome_light", "sky");
    OtNode* mesh = testsupport::AddQuadMesh(universe_, "quad", 0.5f, 1.5f);
    OxNodeSetPtr(mesh, "shader", shader_);
    // 2 x 2 texels, 8 bits: red and green on the top row, blue and white below.
    texture_ = folders_.AddFile("quadrants.ppm", std::string("P6\n2 2\n255\n"
                                                             "\xff\x00\x00\x00\xff\x00"
                                                             "\x00\x00\xff\xff\xff\xff",
                                                             23));
    image_ = OxNode(universe_, "image", "tex");
    OxNodeSetStr(image_, "filename", OtString(texture_));
    ASSERT_TRUE(OxNodeLink(image_, "base_color", shader_));
    // Registered last, so warnings_ starts with what the test itself causes.
    callback_ = OxMsgRegisterCallback(&TexturedQuadRenderTest::Capture, OX_LOG_WARNINGS, &warnings_);
  }
  void TearDown() override {
    // Deregistered before the scene is taken down, while warnings_ is still alive.
    OxMsgDeregisterCallback(callback_);
    SphereRenderTest::TearDown();
  }
  static void Capture(int, int severity, const char* text, OtParamValueMap*, void* user) {
    if (severity == OX_SEVERITY_WARNING) static_cast<std::vector<std::string>*>(user)->push_back(text);
  }
  // The colour at the centre of a quadrant of the quad (x and y: -1 left / top, +1 right /
  // bottom).
  std::vector<float> Quadrant(int x, int y) {
    // Five pixels off the centre in both directions. Rounding to two decimals removes small
    // sampling errors, so tests can compare with literals: 0.2512 becomes 0.25.
    const float* p = Pixel("RGBA", kSize / 2 + x * 5, kSize / 2 + y * 5);
    return {std::round(p[0] * 100) / 100, std::round(p[1] * 100) / 100, std::round(p[2] * 100) / 100};
  }

  TempFolderTree folders_;
  std::string texture_;
  OtNode* image_ = nullptr;
  unsigned callback_ = 0;
  std::vector<std::string> warnings_;
};

TEST_F(TexturedQuadRenderTest, ShowsTheTextureInItsQuadrants) {
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  using C = std::vector<float>;
  EXPECT_EQ(Quadrant(-1, -1), (C{1, 0, 0})) << "top left: red";
  EXPECT_EQ(Quadrant(1, -1), (C{0, 1, 0})) << "top right: green";
  EXPECT_EQ(Quadrant(-1, 1), (C{0, 0, 1})) << "bottom left: blue, at (0, 0)";
  EXPECT_EQ(Quadrant(1, 1), (C{1, 1, 1})) << "bottom right: white";
  // A texture that was found and read must not warn.
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(TexturedQuadRenderTest, CoordinatesChannelsAndMissingFiles) {
  const struct Case {
    const char* what;
    // Changes one thing on the image node, which has been put back to its plain state beforehand.
    std::function<void()> set;
    // The expected colour at the top left, where the unchanged texture shows red. Green there
    // means the lookup moved over to the right half.
    std::vector<float> topLeft;
  } cases[] = {
      {"flipped in s", [&] { OxNodeSetBool(image_, "sflip", true); }, {0, 1, 0}},
      {"scaled, periodic", [&] { OxNodeSetFlt(image_, "sscale", 2.0f); }, {0, 1, 0}},
      {"offset half an image", [&] { OxNodeSetFlt(image_, "soffset", 0.5f); }, {0, 1, 0}},
      {"multiplied and offset", [&] {
         // The factor applies before the offset: red (1, 0, 0) becomes (0.5, 0, 0) and then (0.5,
         // 0.25, 0).
         OxNodeSetRGB(image_, "multiply", 0.5f, 1, 1);
         OxNodeSetRGB(image_, "offset", 0, 0.25f, 0);
       }, {0.5f, 0.25f, 0}},
      {"one channel from the second", [&] {
         // Channel 1 is green. It is 0 in the red texel, and the single value fills all three
         // components, hence black.
         OxNodeSetBool(image_, "single_channel", true);
         OxNodeSetByte(image_, "start_channel", 1);
       }, {0, 0, 0}},
      {"the red component linked", [&] { ASSERT_TRUE(OxNodeLinkOutput(image_, "r", shader_, "base_color")); }, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Clears what the previous case set. The reset also drops the file name, so that is set again,
    // and the link is renewed because a case may have replaced it.
    OxNodeReset(image_);
    OxNodeSetStr(image_, "filename", OtString(texture_));
    ASSERT_TRUE(OxNodeLink(image_, "base_color", shader_));
    c.set();
    ASSERT_EQ(RenderAndWait(), OX_SUCCESS) << c.what;
    EXPECT_EQ(Quadrant(-1, -1), c.topLeft) << c.what;
  }

  OxNodeSetStr(image_, "filename", OtString(folders_.Path("absent.png")));
  OxNodeSetRGBA(image_, "missing_texture_color", 1, 0, 1, 1);
  // The last case left just the red component linked, which would turn the missing-texture colour
  // (1, 0, 1) into white.
  ASSERT_TRUE(OxNodeLink(image_, "base_color", shader_));  // the whole colour again
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  EXPECT_EQ(Quadrant(1, 1), (std::vector<float>{1, 0, 1}));
  // Counts over all renders of this test. The earlier ones read the file that exists, so the one
  // warning belongs to the absent file.
  EXPECT_EQ(std::count_if(warnings_.begin(), warnings_.end(),
                          [](const std::string& w) { return w.find("cannot read texture") != std::string::npos; }),
            1)
      << "one warning for the file";
}

// A relative file name is looked up in the options' "texture_searchpath", as exported scene
// files write their textures; a folder that does not hold it is passed over.
TEST_F(TexturedQuadRenderTest, FindsARelativeTextureInTheSearchPath) {
  const std::filesystem::path texture(texture_);
  OxNodeSetStr(OxUniverseGetOptions(universe_), "texture_searchpath",
               OtString(folders_.Path("elsewhere") + ";" + texture.parent_path().string()));
  // The bare file name, so the texture can be found through the folders of the search path alone.
  OxNodeSetStr(image_, "filename", OtString(texture.filename().string()));
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  EXPECT_EQ(Quadrant(-1, -1), (std::vector<float>{1, 0, 0})) << "top left: red";
  EXPECT_TRUE(warnings_.empty());
}

// Ramps linked into the quad's colour: the knots looked up by the quad's texture
// coordinates as the ramp's "type" says (v = 1 at the top of the quad, u = 1 at its right).
TEST_F(TexturedQuadRenderTest, RampsColourTheQuadByTheirCoordinate) {
  using C = std::vector<float>;
  struct Knot {
    float position;
    C value;  // one entry for "ramp_float"
    // 0 holds a knot's value up to the next knot, 1 blends linearly. With 0 and knots at 0 and
    // 0.5, the bottom half is all first colour and the top half all second.
    int interpolation;
  };
  const struct Case {
    const char* what;
    const char* entry;
    const char* type;
    std::vector<Knot> knots;
    // Colours at three quadrants, enough to tell a ramp along v, where both top ones agree, from
    // one along u, where both left ones agree.
    C topLeft, topRight, bottomLeft;
  } cases[] = {
      {"ramp_rgb by v", "ramp_rgb", "v", {{0, {1, 0, 0}, 0}, {0.5f, {0, 0, 1}, 0}}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}},
      {"ramp_rgb by u", "ramp_rgb", "u", {{0, {1, 0, 0}, 0}, {0.5f, {0, 0, 1}, 0}}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {"knots out of order", "ramp_rgb", "v", {{0.5f, {0, 0, 1}, 0}, {0, {1, 0, 0}, 0}}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}},
      {"ramp_float by v", "ramp_float", "v", {{0, {0.2f}, 0}, {0.5f, {0.8f}, 0}}, {0.8f, 0.8f, 0.8f}, {0.8f, 0.8f, 0.8f},
       {0.2f, 0.2f, 0.2f}},
      {"custom input past the last knot", "ramp_rgb", "custom", {{0, {1, 0, 0}, 1}, {0.5f, {0, 1, 0}, 1}}, {0, 1, 0},
       {0, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OtNode* ramp = OxNode(universe_, c.entry);
    OxNodeSetStr(ramp, "type", c.type);
    // Set in each case but used by type "custom" alone: 0.75 lies past the last knot at 0.5, so
    // the whole quad gets that knot's green. The u and v cases show that the other types ignore
    // it.
    OxNodeSetFlt(ramp, "input", 0.75f);
    const bool colour = std::string_view(c.entry) == "ramp_rgb";
    const uint32_t n = static_cast<uint32_t>(c.knots.size());
    OtArray* positions = OxArrayAllocate(n, 1, OX_TYPE_FLOAT);
    OtArray* values = OxArrayAllocate(n, 1, colour ? OX_TYPE_RGB : OX_TYPE_FLOAT);
    OtArray* interpolations = OxArrayAllocate(n, 1, OX_TYPE_INT);
    for (uint32_t i = 0; i < n; ++i) {
      const Knot& knot = c.knots[i];
      OxArraySetFlt(positions, i, knot.position);
      // The values of a "ramp_float" knot have a single entry, so indices 1 and 2 may be read for
      // colours alone.
      if (colour) OxArraySetRGB(values, i, OtRGB{knot.value[0], knot.value[1], knot.value[2]});
      else OxArraySetFlt(values, i, knot.value[0]);
      OxArraySetInt(interpolations, i, knot.interpolation);
    }
    OxNodeSetArray(ramp, "position", positions);
    OxNodeSetArray(ramp, colour ? "color" : "value", values);
    OxNodeSetArray(ramp, "interpolation", interpolations);
    // Takes the place of the image node that SetUp linked to the same parameter.
    ASSERT_TRUE(OxNodeLink(ramp, "base_color", shader_));
    ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
    EXPECT_EQ(Quadrant(-1, -1), c.topLeft);
    EXPECT_EQ(Quadrant(1, -1), c.topRight);
    EXPECT_EQ(Quadrant(-1, 1), c.bottomLeft);
    OxNodeDestroy(ramp);
  }

  // Linear from red at v = 0 to blue at v = 1: blends of the two, bluer towards the top.
  OtNode* ramp = OxNode(universe_, "ramp_rgb");
  OxNodeSetStr(ramp, "type", "v");
  OtArray* positions = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
  OtArray* colors = OxArrayAllocate(2, 1, OX_TYPE_RGB);
  OtArray* interpolations = OxArrayAllocate(2, 1, OX_TYPE_INT);
  OxArraySetFlt(positions, 0, 0.0f);
  OxArraySetFlt(positions, 1, 1.0f);
  OxArraySetRGB(colors, 0, OtRGB{1, 0, 0});
  OxArraySetRGB(colors, 1, OtRGB{0, 0, 1});
  OxArraySetInt(interpolations, 0, 1);
  OxArraySetInt(interpolations, 1, 1);
  OxNodeSetArray(ramp, "position", positions);
  OxNodeSetArray(ramp, "color", colors);
  OxNodeSetArray(ramp, "interpolation", interpolations);
  ASSERT_TRUE(OxNodeLink(ramp, "base_color", shader_));
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  const C top = Quadrant(-1, -1), bottom = Quadrant(-1, 1);
  // The top quadrants lie in the upper half of v, so blue is above one half without reaching 1;
  // the bottom ones mirror that.
  EXPECT_GT(top[2], 0.5f);
  EXPECT_LT(top[2], 1.0f);
  EXPECT_GT(bottom[2], 0.0f);
  EXPECT_LT(bottom[2], 0.5f);
  // A blend of pure red and pure blue sums to 1. Each channel was rounded by up to 0.005, so the
  // sum may be off by 0.01.
  EXPECT_NEAR(top[0] + top[2], 1.0f, 0.011f);
  EXPECT_NEAR(bottom[0] + bottom[2], 1.0f, 0.011f);
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(SphereRenderTest, PlaneTurnedUpIsAFloorBelowTheSphere) {
  // The plane's local third axis (its default normal) turned onto +Y, one unit down: a floor
  // touching the sphere's bottom.
  OtNode* floor = OxNode(universe_, "plane", "floor");
  OtMatrix turned = Translation(0, -1, 0);
  // Rows 1 and 2 make a quarter turn about X: local Y goes to -Z and local Z to +Y. The offset in
  // row 3 stays, so the floor lies at y = -1.
  turned.data[1][1] = 0.0f;
  turned.data[1][2] = -1.0f;
  turned.data[2][2] = 0.0f;
  turned.data[2][1] = 1.0f;
  OxNodeSetMatrix(floor, "matrix", turned);

  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  const int c = kSize / 2;
  // Pixels in the two bottom rows, whose rays pass below the sphere and meet the floor.
  for (auto [x, y] : {std::pair{c, kSize - 1}, {0, kSize - 1}, {kSize - 1, kSize - 2}}) {
    EXPECT_FLOAT_EQ(Pixel("A", x, y)[0], 1.0f) << x << "," << y;
    EXPECT_NEAR(Pixel("N", x, y)[1], 1.0f, 1e-3f) << "faces up";
    EXPECT_NEAR(Pixel("P", x, y)[1], -1.0f, 1e-3f) << "on the floor";
  }
  // Rays in the top row point upwards and never meet the plane, although it has no edge in view.
  EXPECT_EQ(Pixel("A", c, 0)[0], 0.0f) << "above the horizon nothing";
  EXPECT_NEAR(Pixel("Z", c, c)[0], 2.0f, 0.01f) << "the sphere stays in front";
}

TEST_F(SphereRenderTest, BuiltInFileDriverWritesTheImage) {
  // The process id in the name keeps test processes that run at the same time from sharing the
  // file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("render_test_" + std::to_string(::getpid()) + ".png");
  OtNode* png = OxNode(universe_, "driver_png", "png");
  OxNodeSetStr(png, "filename", file.string());
  // The picture goes to the file driver alone; the recorder sees nothing of this render.
  SetOutputs({"RGBA RGBA filter png"});
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(std::filesystem::file_size(file), 100u);
  std::filesystem::remove(file);

  // An unwritable path is an error message, not a failed render.
  TempFolderTree folder;
  OxNodeSetStr(png, "filename", folder.MissingPath("x.png"));
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FINISHED);
}

// ---- Status, updates, progressive passes ----

struct UpdateLog {
  // LogUpdates runs on the render's side while the test waits, hence the lock.
  std::mutex mutex;
  std::vector<int> kinds;
  // The AA sample setting of each pass, in pass order.
  std::vector<int> aa;
  // Answer to each before-pass update. PAUSED makes the render stop before that pass.
  int answer_before_pass = OX_RENDER_STATUS_RENDERING;
};

// Logs each update and answers with the status the session is to take. An error update falls
// through to RENDERING, and the session still ends as FAILED, as the out-of-memory test shows.
int LogUpdates(void* data, int kind, const OxRenderUpdateInfo* info) {
  auto* log = static_cast<UpdateLog*>(data);
  const std::lock_guard lock(log->mutex);
  log->kinds.push_back(kind);
  if (kind == OX_RENDER_UPDATE_BEFORE_PASS) {
    log->aa.push_back(info->current_AA_samples);
    return log->answer_before_pass;
  }
  if (kind == OX_RENDER_UPDATE_FINISHED) return OX_RENDER_STATUS_FINISHED;
  if (kind == OX_RENDER_UPDATE_INTERRUPT) return OX_RENDER_STATUS_PAUSED;
  return OX_RENDER_STATUS_RENDERING;
}

TEST_F(RenderTest, ProgressivePassesEachOpenAndCloseTheDriversAndReportProgress) {
  SetSize(16, 16, 8);
  OxNodeSetInt(options_, "AA_samples", 2);
  SetOutputs({"RGBA RGBA filter rec"});
  // Made here and not by RenderAndWait, because the hints must be on the session before the render
  // begins.
  session_ = OxRenderSession(universe_);
  OxRenderSetHintBool(session_, "progressive", true);
  OxRenderSetHintInt(session_, "progressive_min_AA_samples", -2);
  UpdateLog log;
  ASSERT_EQ(RenderAndWait(LogUpdates, &log), OX_SUCCESS);

  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FINISHED);
  // From the minimum of -2 up to AA_samples, leaving out 0, which gives four passes.
  EXPECT_EQ(log.aa, (std::vector<int>{-2, -1, 1, 2}));
  // Two updates for each of the four passes and a single one at the end.
  EXPECT_EQ(log.kinds, (std::vector<int>{1, 3, 1, 3, 1, 3, 1, 3, 4}));
  EXPECT_EQ(recorder_.events.size(), 8u);  // open/close per pass
  // A 16 x 16 image at size 8 has 4 buckets, rendered once in each of 4 passes.
  EXPECT_EQ(recorder_.processed.size(), 4u * 4u);
  float progress = 0;
  ASSERT_TRUE(OxRenderGetHintFlt(session_, "total_progress", progress));
  EXPECT_FLOAT_EQ(progress, 100.0f);
  bool progressive = false;
  EXPECT_TRUE(OxRenderGetHintBool(session_, "progressive", progressive));
  EXPECT_TRUE(progressive);
  int wrong_type = 0;
  // A hint asked for as another type than it was set with is not converted; the call reports
  // false.
  EXPECT_FALSE(OxRenderGetHintInt(session_, "progressive", wrong_type));

  ASSERT_EQ(OxRenderEnd(session_), OX_SUCCESS);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_NOT_STARTED);
}

TEST_F(RenderTest, CallbackAnsweringPausedStopsTheRenderBeforeItsFirstPass) {
  SetSize(16, 16, 8);
  SetOutputs({"RGBA RGBA filter rec"});
  UpdateLog log;
  log.answer_before_pass = OX_RENDER_STATUS_PAUSED;
  ASSERT_EQ(RenderAndWait(LogUpdates, &log), OX_SUCCESS);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_PAUSED);
  // The driver was not even opened, so the answer is looked at before the pass touches it.
  EXPECT_TRUE(recorder_.events.empty());
}

// Memory running out on a render thread ends the render as failed with one error line,
// whichever thread met it: it once escaped the thread and ended the process.
TEST_F(RenderTest, MemoryRunningOutFailsTheRenderWithItsReason) {
  SetSize(64, 64, 8);
  SetOutputs({"RGBA RGBA filter rec"});
  std::vector<std::string> errors;
  const unsigned listener = OxMsgRegisterCallback(
      [](int, int, const char* message, OtParamValueMap*, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(message);
      },
      OX_LOG_ERRORS, &errors);
  // One thread and several, as the failing bucket may run on different threads in the two set-ups.
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    errors.clear();
    OxNodeSetInt(options_, "threads", threads);
    std::atomic<int> processed{0};
    recorder_.on_process = [&] {
      // Exactly one of the 64 buckets throws. The recorder's mutex is already released at this
      // point.
      if (++processed == 3) throw std::bad_alloc();
    };
    UpdateLog log;
    // Begin succeeds since the failure comes later, on a render thread; it shows in the status and
    // in the updates.
    ASSERT_EQ(RenderAndWait(LogUpdates, &log), OX_SUCCESS);
    EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FAILED);
    EXPECT_EQ(log.kinds.back(), OX_RENDER_UPDATE_ERROR);
    // A single line, though other threads were in the middle of their buckets.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[render] out of memory"), std::string::npos) << errors[0];
    EXPECT_EQ(recorder_.events.back(), "close");  // the drivers closed as after any pass
    // Puts the session back so that the next round can begin a render on it.
    OxRenderEnd(session_);
  }
  OxMsgDeregisterCallback(listener);
}

TEST_F(RenderTest, BeginFailuresLeaveTheStatusFailed) {
  SetSize(16, 16, 8);
  // Cleared before the node is destroyed, so the options do not keep a pointer to it.
  OxNodeSetPtr(options_, "camera", nullptr);
  OxNodeDestroy(camera_);
  session_ = OxRenderSession(universe_);
  EXPECT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, nullptr, nullptr), OX_ERROR_NO_CAMERA);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FAILED);
  // A free render needs no camera; an empty universe simply finishes.
  EXPECT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_FREE, nullptr, nullptr), OX_SUCCESS);
  // Ends the free render, so the next begin is refused for the image width of 0 and not for a
  // render still active.
  OxRenderEnd(session_);
  SetSize(0, 16, 8);
  EXPECT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_FREE, nullptr, nullptr), OX_ERROR_VALIDATION);
  EXPECT_EQ(OxRenderBegin(nullptr, OX_RENDER_MODE_CAMERA, nullptr, nullptr), OX_ERROR_VALIDATION);
  EXPECT_EQ(OxRenderGetStatus(nullptr), OX_RENDER_STATUS_NOT_STARTED);
}

TEST_F(RenderTest, SessionsAreFoundThroughTheirUniverse) {
  EXPECT_EQ(OxUniverseGetRenderSession(universe_), nullptr);
  session_ = OxRenderSession(universe_, OX_SESSION_INTERACTIVE);
  EXPECT_EQ(OxUniverseGetRenderSession(universe_), session_);
  EXPECT_EQ(OxRenderSessionGetUniverse(session_), universe_);
  // A session that exists without a render does not count as active.
  EXPECT_FALSE(OxRenderIsAnyActive());
}

// ---- Interruption ----

TEST_F(RenderTest, BlockingInterruptStopsAtABucketAndClosesTheDrivers) {
  SetSize(256, 256, 8);
  OxNodeSetInt(options_, "threads", 2);
  SetOutputs({"RGBA RGBA filter rec"});
  // Two buckets complete and the threads are then held, so the render is under way but far from
  // done.
  BucketGate gate(3);
  recorder_.on_process = [&] { gate.Pass(); };
  session_ = OxRenderSession(universe_);
  UpdateLog log;
  ASSERT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, LogUpdates, &log), OX_SUCCESS);
  gate.WaitUntilHeld();
  EXPECT_TRUE(OxRenderIsAnyActive());

  // The request is made while the buckets are held; the blocking call then waits for the
  // threads to leave the buckets they are in.
  ASSERT_EQ(OxRenderInterrupt(session_, false), OX_SUCCESS);
  // The gate must open before the blocking call, which waits for the bucket threads: held ones
  // would never leave.
  gate.Open();
  ASSERT_EQ(OxRenderInterrupt(session_, OX_BLOCKING), OX_SUCCESS);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_PAUSED);
  EXPECT_FALSE(OxRenderIsAnyActive());
  {
    const std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.events, (std::vector<std::string>{"open", "close"}));
    // 256 / 8 = 32 buckets each way, 1024 in all. Fewer shows that the render really stopped
    // early.
    EXPECT_LT(recorder_.processed.size(), 32u * 32u);
  }
  EXPECT_EQ(log.kinds.back(), OX_RENDER_UPDATE_INTERRUPT);

  // Restart renders the whole image again.
  recorder_.on_process = nullptr;
  // Drops the buckets of the interrupted render, which would otherwise be counted twice by the
  // coverage check.
  recorder_.processed.clear();
  ASSERT_EQ(OxRenderRestart(session_), OX_SUCCESS);
  // Waits by hand, since RenderAndWait would call OxRenderBegin and this render came from a
  // restart.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (OxRenderGetStatus(session_) == OX_RENDER_STATUS_RENDERING && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FINISHED);
  ExpectCoveredOnce({0, 0, 255, 255});
}

TEST_F(RenderTest, DriverInterruptingItsOwnRenderDoesNotWaitForItself) {
  SetSize(64, 64, 8);
  SetOutputs({"RGBA RGBA filter rec"});
  session_ = OxRenderSession(universe_);
  // A blocking interrupt from inside a bucket. If it waited for the calling thread as well, it
  // could never return.
  recorder_.on_process = [&] { OxRenderInterrupt(session_, OX_BLOCKING); };
  ASSERT_EQ(RenderAndWait(), OX_SUCCESS);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_PAUSED);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(RenderTest, EndWhileRenderingStopsAndForgetsTheRender) {
  SetSize(256, 256, 8);
  SetOutputs({"RGBA RGBA filter rec"});
  BucketGate gate(1);
  // Once let go the buckets take a while, so the end still finds the render running.
  recorder_.on_process = [&] {
    gate.Pass();
    // 1024 buckets of at least 2 ms on four threads take half a second or more, ample time for the
    // end to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  session_ = OxRenderSession(universe_);
  ASSERT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, nullptr, nullptr), OX_SUCCESS);
  gate.WaitUntilHeld();
  // A second begin on a running session is refused and leaves the first render alone.
  EXPECT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, nullptr, nullptr), OX_ERROR_ACTIVE);
  // The end waits for the bucket threads, so they have to be let go first.
  gate.Open();
  ASSERT_EQ(OxRenderEnd(session_), OX_SUCCESS);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_NOT_STARTED);
  // The close is already recorded when OxRenderEnd returns, and the single open shows that the
  // refused begin never reached the driver.
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(OxRenderRestart(session_), OX_ERROR_VALIDATION) << "nothing to restart after the end";
}

TEST_F(RenderTest, DestroyingTheUniverseEndsItsRenderFirst) {
  SetSize(256, 256, 8);
  SetOutputs({"RGBA RGBA filter rec"});
  BucketGate gate(1);
  recorder_.on_process = [&] {
    gate.Pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  session_ = OxRenderSession(universe_);
  ASSERT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, nullptr, nullptr), OX_SUCCESS);
  gate.WaitUntilHeld();
  EXPECT_TRUE(OxRenderIsAnyActive());
  // Let go before the universe is destroyed, as that waits for the render to end.
  gate.Open();
  OxUniverseDestroy(universe_);
  // Keeps TearDown from destroying it a second time. The session object lives on and is destroyed
  // there.
  universe_ = nullptr;
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_NOT_STARTED);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"open", "close"}));
  // The session has lost its universe, so it can answer queries but not render again.
  EXPECT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, nullptr, nullptr), OX_ERROR_VALIDATION);
  EXPECT_EQ(OxRenderSessionGetUniverse(session_), nullptr);
}

// ---- Scripted renders (test control) ----

int MapUpdate(void*, int kind, const OxRenderUpdateInfo*) {
  switch (kind) {
    case OX_RENDER_UPDATE_INTERRUPT: return OX_RENDER_STATUS_PAUSED;
    case OX_RENDER_UPDATE_FINISHED: return OX_RENDER_STATUS_FINISHED;
    case OX_RENDER_UPDATE_ERROR: return OX_RENDER_STATUS_FAILED;
    default: return OX_RENDER_STATUS_RENDERING;
  }
}

TEST_F(RenderTest, ScriptedRendersPlayTheirUpdatesAndStatuses) {
  session_ = OxRenderSession(universe_);
  OxTestingRenderScript script;
  // The script stands in for a real render: no size or outputs are set, and the listed updates are
  // sent to the callback in turn. The session ends as FAILED through MapUpdate's answer to the
  // error.
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_ERROR};
  OxTestingSetRenderScript(script);
  ASSERT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, MapUpdate, nullptr), OX_SUCCESS);
  while (OxRenderGetStatus(session_) == OX_RENDER_STATUS_RENDERING) std::this_thread::yield();
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FAILED);
  OxRenderEnd(session_);

  script.update_kinds.clear();
  // Played back one per status call, with the last one repeated: four calls give 3, 3, 1, 1. A
  // polling loop would use them up, so each call is checked by itself.
  script.statuses = {3, 3, 1};
  OxTestingSetRenderScript(script);
  ASSERT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, MapUpdate, nullptr), OX_SUCCESS);
  EXPECT_EQ(OxRenderGetStatus(session_), 3);
  EXPECT_EQ(OxRenderGetStatus(session_), 3);
  EXPECT_EQ(OxRenderGetStatus(session_), 1);
  EXPECT_EQ(OxRenderGetStatus(session_), 1);
  OxRenderEnd(session_);

  script.statuses.clear();
  // Makes the begin itself fail, which leaves the session FAILED without a render.
  script.begin_result = OX_ERROR;
  OxTestingSetRenderScript(script);
  EXPECT_EQ(OxRenderBegin(session_, OX_RENDER_MODE_CAMERA, MapUpdate, nullptr), OX_ERROR);
  EXPECT_EQ(OxRenderGetStatus(session_), OX_RENDER_STATUS_FAILED);
  const OxTestingRenderCounts counts = OxTestingGetRenderCounts();
  // Counted since SetUp reset them: three begins, the refused one included, and the two ends
  // called above.
  EXPECT_EQ(counts.begin, 3);
  EXPECT_EQ(counts.end, 2);
}

}  // namespace

}  // namespace render_test
