#include <gtest/gtest.h>

#include "maxon/previewimageprovider.h"

#include <array>
#include <atomic>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../support/CoreFixture.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_colorspace.h"
#include "c4d_render.h"
#include "host_testing_app.h"
#include "host_testing_gui.h"
#include "ox_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/display/BucketDrawThread.h"
#include "plugin/display/BucketDrawing.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/DriverBroadcast.h"
#include "plugin/customgui/MatPreviewRegistry.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/customgui/OstrelMatPreviewCustomGui.h"
#include "plugin/util/host/ImageArea.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/HashName.h"

namespace display_driver_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

struct FlagThread : BaseThread {
  std::atomic<bool> stop{false};
  Bool TestBreak() override { return stop.load(); }
};

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// A host render of kWidth × kHeight with an alpha layer and one AOV layer, and a driver node
// of the plug-in's type pointing at the job record.
class DisplayDriverTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Drivers run inside a render, which holds a renderer session: a registry first built
    // by a driver (the AOV types at close) then begins and ends a session of its own without
    // ending the core under the test's universe and nodes.
    BeginDefaultRendererSession();
    ASSERT_TRUE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, kDisplayDriverEntryName, nullptr,
                                   &DisplayDriverNodeMethods, OxGetVersionString()));
    image = MultipassBitmap::Alloc(kWidth, kHeight, COLORMODE_ARGBf);
    render = std::make_unique<Render>(BaseContainer(), image);
    data.alphaLayerId = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String("alpha"), 32, true);
    const Int32 depthLayer = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String("Z"), 32, true);
    data.aovLayers[static_cast<Int32>(HashName("Z"))] = depthLayer;
    call.render = render.get();
    data.renderCall = &call;
    data.renderThread.store(&thread);
    data.queueMode = 2;
    data.colorTransformMode = 2;
  }
  void TearDown() override {
    OxTestingReset();  // finishes the driver node
    MultipassBitmap::Free(image);
    EndRendererSession();
    CoreTest::TearDown();
  }

  OtNode* MakeDriver(Int32 kind) {
    OtNode* node = OxNode(universe_, kDisplayDriverEntryName);
    OxNodeSetUInt(node, "render_mode", static_cast<unsigned>(kind));
    OxNodeSetPtr(node, "render_data_ptr", &data);
    DisplayDriverNodeMethods.common->Update(node);
    return node;
  }

  // Values of the beauty and the depth: red = x / width, green = y / height, alpha 0.5; depth x + y.
  static const void* Values(int output, const OxTestingFeedBucket& b, void* user) {
    auto* self = static_cast<DisplayDriverTest*>(user);
    std::lock_guard lock(self->valuesMutex);
    auto& store = self->valueStore.emplace_back();
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const float px = float(b.x + x), py = float(b.y + y);
        if (self->types[static_cast<size_t>(output)] == OX_TYPE_RGBA) store.insert(store.end(), {px / kWidth + self->offset, py / kHeight, 0.25f, 0.5f});
        else store.push_back(px + py + self->offset);
      }
    return store.data();
  }

  std::vector<OxTestingFeedBucket> Buckets(int size) const {
    std::vector<OxTestingFeedBucket> out;
    for (int y = 0; y < kHeight; y += size)
      for (int x = 0; x < kWidth; x += size) out.push_back({x, y, std::min(size, kWidth - x), std::min(size, kHeight - y)});
    return out;
  }

  void Feed(OtNode* node, int threads, int bucketSize = 8) {
    OxTestingFeedDriver(node, {{"RGBA", OX_TYPE_RGBA}, {"Z", OX_TYPE_FLOAT}}, kWidth, kHeight, Buckets(bucketSize),
                        threads, &Values, this);
  }

  MultipassBitmap* image = nullptr;
  std::unique_ptr<Render> render;
  VideoPostStruct call;
  FlagThread thread;
  DisplayDriverData data;
  std::mutex valuesMutex;
  std::list<std::vector<float>> valueStore;
  float offset = 0.0f;
  std::vector<int> types{OX_TYPE_RGBA, OX_TYPE_FLOAT};  // pixel types of the fed outputs
};

TEST_F(DisplayDriverTest, FinalRenderFillsImageAlphaAndAovLayersFromSeveralThreads) {
  data.bucketMarks.store(false);
  OtNode* node = MakeDriver(RenderContext::kPictureViewer);
  Feed(node, 4);
  EXPECT_EQ(data.drawThread.QueuedCount(), 0u);  // close drew every queued bucket
  MultipassBitmap* alpha = render->GetBuffer(VPBUFFER_POSTEFFECT, data.alphaLayerId);
  MultipassBitmap* depth = render->GetBuffer(VPBUFFER_POSTEFFECT, data.aovLayers.begin()->second);
  std::vector<float> row(kWidth * 4), alphaRow(kWidth * 3), depthRow(kWidth * 3);
  for (int y = 0; y < kHeight; ++y) {
    ASSERT_TRUE(image->GetLine(0, y, kWidth, row.data()));
    ASSERT_TRUE(alpha->GetLine(0, y, kWidth, alphaRow.data()));
    ASSERT_TRUE(depth->GetLine(0, y, kWidth, depthRow.data()));
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_FLOAT_EQ(row[x * 4 + 0], float(x) / kWidth) << x << "," << y;
      ASSERT_FLOAT_EQ(row[x * 4 + 1], float(y) / kHeight);
      ASSERT_FLOAT_EQ(row[x * 4 + 3], 0.5f);
      ASSERT_FLOAT_EQ(alphaRow[x * 3], 0.5f);
      ASSERT_FLOAT_EQ(depthRow[x * 3 + 1], float(x + y));  // a float output becomes grey
    }
  }
  EXPECT_EQ(data.renderCall, nullptr);  // cleared after the render
}

// With the core's colour transform on, buckets into the rendering space itself reach the
// layers as rendered; into another space the beauty is transformed. The alpha stays as it came.
TEST_F(DisplayDriverTest, TheCoreTransformChangesTheBeautyOnlyOutsideTheRenderingSpace) {
  data.bucketMarks.store(false);
  OtString narrow, linear;
  OxColorManagerGetDefaults(nullptr, narrow, linear);
  ASSERT_FALSE(linear.empty());
  for (const auto& [space, transformed] : {std::pair{linear.str(), false}, std::pair{std::string("sRGB"), true}}) {
    data.renderCall = &call;
    data.renderThread.store(&thread);
    OtNode* node = OxNode(universe_, kDisplayDriverEntryName);
    OxNodeSetUInt(node, "render_mode", RenderContext::kPictureViewer);
    OxNodeSetPtr(node, "render_data_ptr", &data);
    OxNodeSetBool(node, "ostrel_color_transform", true);
    OxNodeSetStr(node, "color_space", space.c_str());
    DisplayDriverNodeMethods.common->Update(node);
    Feed(node, 2);
    MultipassBitmap* alpha = render->GetBuffer(VPBUFFER_POSTEFFECT, data.alphaLayerId);
    std::vector<float> row(kWidth * 4), alphaRow(kWidth * 3);
    ASSERT_TRUE(image->GetLine(0, 3, kWidth, row.data()));
    ASSERT_TRUE(alpha->GetLine(0, 3, kWidth, alphaRow.data()));
    const int x = kWidth / 2;  // red 0.5 as rendered
    if (transformed) EXPECT_GT(std::fabs(row[x * 4] - 0.5f), 0.05f) << space;
    else EXPECT_FLOAT_EQ(row[x * 4], 0.5f) << space;
    EXPECT_FLOAT_EQ(row[x * 4 + 3], 0.5f) << space;
    EXPECT_FLOAT_EQ(alphaRow[x * 3], 0.5f) << space;
  }
}

// The driver keeps its scratch buffers and pixel copies from bucket to bucket and frame to
// frame: whatever one bucket left in them never reaches the layers through another.
TEST_F(DisplayDriverTest, ReusedBuffersCarryNothingFromOneBucketIntoTheNext) {
  data.bucketMarks.store(false);
  data.clearAfterRender = false;
  OtNode* node = MakeDriver(RenderContext::kPictureViewer);
  auto* local = static_cast<DisplayDriverLocalData*>(OxNodeGetLocalData(node));
  MultipassBitmap* alpha = render->GetBuffer(VPBUFFER_POSTEFFECT, data.alphaLayerId);
  MultipassBitmap* depth = render->GetBuffer(VPBUFFER_POSTEFFECT, data.aovLayers.begin()->second);
  // Frames of other bucket sizes (so smaller buckets take larger buffers) and other values;
  // the beauty goes through the queue, the depth is drawn at once.
  struct Frame {
    int bucket;
    float offset;
  };
  for (const Frame frame : {Frame{8, 0.0f}, Frame{24, 1.0f}, Frame{5, 2.0f}}) {
    offset = frame.offset;
    Feed(node, 2, frame.bucket);
    std::vector<float> row(kWidth * 4), alphaRow(kWidth * 3), depthRow(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
      ASSERT_TRUE(image->GetLine(0, y, kWidth, row.data()));
      ASSERT_TRUE(alpha->GetLine(0, y, kWidth, alphaRow.data()));
      ASSERT_TRUE(depth->GetLine(0, y, kWidth, depthRow.data()));
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_FLOAT_EQ(row[x * 4 + 0], float(x) / kWidth + frame.offset) << frame.bucket << ": " << x << "," << y;
        ASSERT_FLOAT_EQ(row[x * 4 + 1], float(y) / kHeight);
        ASSERT_FLOAT_EQ(alphaRow[x * 3 + 2], 0.5f);
        ASSERT_FLOAT_EQ(depthRow[x * 3], float(x + y) + frame.offset);
      }
    }
  }
  // Copies were handed back for the next buckets, and the scratch sets number the threads
  // that drew at once, not the buckets (91 in the last frame).
  EXPECT_GT(local->buffers.SpareCopyCount(), 0u);
  EXPECT_LE(local->buffers.ScratchCount(), static_cast<size_t>(std::thread::hardware_concurrency()) + 2u);
}

TEST_F(DisplayDriverTest, ARegionMaskKeepsLayerPixelsWhateverTheScratchHeld) {
  data.queueMode = 0;  // drawn at once, through one scratch set
  data.bucketMarks.store(false);
  OtNode* node = MakeDriver(RenderContext::kPictureViewer);
  auto* local = static_cast<DisplayDriverLocalData*>(OxNodeGetLocalData(node));
  MultipassBitmap* alpha = render->GetBuffer(VPBUFFER_POSTEFFECT, data.alphaLayerId);
  const std::vector<float> before(kWidth * 4, -1.0f);
  for (int y = 0; y < kHeight; ++y) {
    image->SetLine(0, y, kWidth, before.data());
    alpha->SetLine(0, y, kWidth, before.data());
  }
  std::vector<unsigned char> mask(kWidth * kHeight, 1);
  data.regionMask = mask.data();
  // A first bucket fills the scratch with 9s.
  std::vector<float> nines(8 * 8 * 4, 9.0f);
  DriverBucket first{"RGBA", OX_TYPE_RGBA, 0, 0, 8, 8, nines.data(), {}};
  DrawBucket(first, local);
  // The next one, beside it, only changes the pixels of a checkerboard.
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) mask[y * kWidth + x] = (x + y) % 2;
  std::vector<float> twos;
  for (int i = 0; i < 8 * 8; ++i) twos.insert(twos.end(), {2.0f, 2.0f, 2.0f, 0.5f});
  DriverBucket second{"RGBA", OX_TYPE_RGBA, 8, 0, 8, 8, twos.data(), {}};
  DrawBucket(second, local);
  data.regionMask = nullptr;
  std::vector<float> row(kWidth * 4), alphaRow(kWidth * 3);
  for (int y = 0; y < 8; ++y) {
    ASSERT_TRUE(image->GetLine(0, y, kWidth, row.data()));
    ASSERT_TRUE(alpha->GetLine(0, y, kWidth, alphaRow.data()));
    for (int x = 8; x < 16; ++x) {
      const bool drawn = (x + y) % 2 != 0;
      EXPECT_FLOAT_EQ(row[x * 4], drawn ? 2.0f : -1.0f) << x << "," << y;
      EXPECT_FLOAT_EQ(row[x * 4 + 3], drawn ? 0.5f : -1.0f);
      EXPECT_FLOAT_EQ(alphaRow[x * 3 + 1], drawn ? 0.5f : -1.0f);
    }
    EXPECT_FLOAT_EQ(row[16 * 4], -1.0f);  // past the bucket
  }
}

TEST_F(DisplayDriverTest, TheHostDisplayTransformShowsTheBeautyInTheView) {
  // A document of basic colour management with linear workflow: its view is sRGB.
  BaseDocument* doc = BaseDocument::Alloc();
  data.displayTransform = DisplayColorTransform::Create(doc);
  ASSERT_NE(data.displayTransform, nullptr);
  data.displayTransformOn = true;
  auto srgb = [](float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; };
  for (Int32 mode : {2, 1}) {  // per bucket, or over the whole layers at close
    data.colorTransformMode = mode;
    data.queueMode = mode == 2 ? 2 : 0;
    data.renderCall = &call;
    data.renderThread.store(&thread);
    Feed(MakeDriver(RenderContext::kPictureViewer), 2);
    MultipassBitmap* alpha = render->GetBuffer(VPBUFFER_POSTEFFECT, data.alphaLayerId);
    std::vector<float> row(kWidth * 4), alphaRow(kWidth * 3);
    const int y = 5;
    ASSERT_TRUE(image->GetLine(0, y, kWidth, row.data()));
    ASSERT_TRUE(alpha->GetLine(0, y, kWidth, alphaRow.data()));
    for (int x = 0; x < kWidth; ++x) {
      EXPECT_NEAR(row[x * 4 + 0], srgb(float(x) / kWidth), 1e-5f) << mode << " " << x;
      EXPECT_NEAR(row[x * 4 + 2], srgb(0.25f), 1e-5f);
      EXPECT_FLOAT_EQ(row[x * 4 + 3], 0.5f);  // alpha is not a colour
      EXPECT_FLOAT_EQ(alphaRow[x * 3], 0.5f);
    }
  }
  data.displayTransform.reset();
  BaseDocument::Free(doc);
}

// Without the renderer's colour management the viewport shows its pixels in the display
// profile of the host's preferences (sRGB unless set); without the host transform they stay
// linear.
TEST_F(DisplayDriverTest, ViewportPixelsGoThroughTheHostDisplayProfile) {
  auto srgb = [](float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; };
  for (const bool hostTransform : {false, true}) {
    data.renderCall = &call;
    data.renderThread.store(&thread);
    OtNode* node = MakeDriver(RenderContext::kViewport);
    OxNodeSetBool(node, "c4d_color_transform", hostTransform);
    DisplayDriverNodeMethods.common->Update(node);
    OxTestingFeedDriver(node, {{"RGBA", OX_TYPE_RGBA}}, kWidth, kHeight, Buckets(16), 2, &Values, this);
    std::vector<float> row(kWidth * 4);
    ASSERT_TRUE(image->GetLine(0, 5, kWidth, row.data()));
    for (int x = 0; x < kWidth; ++x) {
      const float linear = float(x) / kWidth;
      EXPECT_NEAR(row[x * 4 + 0], hostTransform ? srgb(linear) : linear, 1e-5f) << hostTransform << " " << x;
      EXPECT_NEAR(row[x * 4 + 2], hostTransform ? srgb(0.25f) : 0.25f, 1e-5f);
    }
  }
}

TEST_F(DisplayDriverTest, StereoDriversKeepTheDrawingThreadUntilTheLastCloses) {
  data.clearAfterRender = false;
  OtNode* left = MakeDriver(RenderContext::kPictureViewer);
  OtNode* right = MakeDriver(RenderContext::kPictureViewer);
  const OtNodeEntry* entry = OxNodeGetNodeEntry(left);
  ASSERT_NE(entry, nullptr);
  // Open both, then feed and close one: the other's buckets must still be drawn.
  const OxDriverMethods& m = *DisplayDriverNodeMethods.driver;
  m.Open(left, nullptr, {0, 0, kWidth - 1, kHeight - 1}, {0, 0, kWidth - 1, kHeight - 1}, 8);
  EXPECT_TRUE(data.drawThread.IsRunning());
  Feed(right, 2);  // opens and closes the right eye
  EXPECT_TRUE(data.drawThread.IsRunning());
  m.Close(left, nullptr);
  EXPECT_FALSE(data.drawThread.IsRunning());
  Float32 r, g, b;
  image->GetPixelFloat(kWidth - 1, 0, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, float(kWidth - 1) / kWidth);
}

// The core renders the buckets an imager changed once more at the end of a pass, from its
// own thread, while the drawing thread may still draw their first copies: marks and pixels
// go through the drawing thread in turn, the pixels end up over their marks, and the marks
// of a bucket that never came stay. (Under the thread sanitizer, marks drawn beside the
// drawing thread are reported.)
TEST_F(DisplayDriverTest, BucketsSentAgainAfterAPassAreDrawnOverTheirMarks) {
  data.clearAfterRender = false;
  OtNode* left = MakeDriver(RenderContext::kPictureViewer);
  OtNode* right = MakeDriver(RenderContext::kPictureViewer);
  const OxDriverMethods& m = *DisplayDriverNodeMethods.driver;
  auto countPixels = [&](int x0, int y0, int size) {
    std::vector<float> row(kWidth * 4);
    int shown = 0, marked = 0;
    for (int y = y0; y < y0 + size; ++y) {
      image->GetLine(0, y, kWidth, row.data());
      for (int x = x0; x < x0 + size; ++x) {
        shown += row[x * 4] == float(x) / kWidth && row[x * 4 + 1] == float(y) / kHeight;
        marked += row[x * 4] > 0.9f;
      }
    }
    return std::pair{shown, marked};
  };
  // A bucket marked and never rendered keeps its marks.
  m.Open(left, nullptr, {0, 0, kWidth - 1, kHeight - 1}, {0, 0, kWidth - 1, kHeight - 1}, 16);
  m.PrepareBucket(left, 16, 16, 16, 16, 0);
  m.Close(left, nullptr);
  EXPECT_EQ(countPixels(16, 16, 16).second, 40);  // eight runs of five pixels
  // Every bucket sent twice, the marks of the first drawn before its pixels: the pixels
  // cover the whole picture.
  m.Open(left, nullptr, {0, 0, kWidth - 1, kHeight - 1}, {0, 0, kWidth - 1, kHeight - 1}, 16);
  m.PrepareBucket(left, 0, 0, 16, 16, 0);
  std::vector<OxTestingFeedBucket> twice = Buckets(16);
  const size_t count = twice.size();
  for (size_t i = 0; i < count; ++i) twice.push_back(twice[i]);
  OxTestingFeedDriver(right, {{"RGBA", OX_TYPE_RGBA}, {"Z", OX_TYPE_FLOAT}}, kWidth, kHeight, twice, 2, &Values, this);
  m.Close(left, nullptr);
  for (int y = 0; y < kHeight; y += 16)
    for (int x = 0; x < kWidth; x += 16) EXPECT_EQ(countPixels(x, y, 16).first, 256) << x << "," << y;
}

TEST_F(DisplayDriverTest, QueuedBucketsOfOneOriginReplaceEachOther) {
  BucketDrawThread queue;
  std::vector<float> first(4, 1.0f), second(4, 2.0f);
  auto bucket = [](const char* name, int x, std::vector<float>& v) {
    DriverBucket b{name, OX_TYPE_FLOAT, x, 0, 2, 2, nullptr, {}};
    b.copy.resize(v.size() * sizeof(float));
    std::memcpy(b.copy.data(), v.data(), b.copy.size());
    return b;
  };
  queue.Queue(bucket("RGBA", 0, first));
  queue.Queue(bucket("RGBA", 0, second));
  queue.Queue(bucket("Z", 0, first));
  queue.Queue(bucket("RGBA", 2, first));
  EXPECT_EQ(queue.QueuedCount(), 3u);
}

TEST_F(DisplayDriverTest, BucketMarksDrawEightRunsAndSkipSmallBuckets) {
  OtNode* node = MakeDriver(RenderContext::kPictureViewer);
  (void)node;
  auto marked = [&](int x, int y) {
    std::uint16_t r, g, b;
    image->GetPixel(x, y, &r, &g, &b);
    return r > 200;
  };
  DrawBucketMarks(image, 9, 20, 0, 0, nullptr);
  EXPECT_FALSE(marked(1, 0));
  DrawBucketMarks(image, 10, 10, 20, 10, nullptr);
  int count = 0;
  for (int y = 10; y < 20; ++y)
    for (int x = 20; x < 30; ++x) count += marked(x, y);
  EXPECT_EQ(count, 32);  // eight runs of 5 pixels; in a 10-pixel bucket neighbouring runs share 2
  for (auto [x, y] : {std::pair{20, 10}, {29, 10}, {20, 19}, {29, 19}}) EXPECT_FALSE(marked(x, y)) << x << "," << y;
  EXPECT_TRUE(marked(21, 10));
  EXPECT_TRUE(marked(20, 11));
}

TEST_F(DisplayDriverTest, BucketMarksInAUserAreaAreEightLinesAtTheZoom) {
  struct Area : GeUserArea {};
  Area area;
  hosttest::LayoutUserArea(area, 100, 100);
  DrawBucketMarksInArea(&area, 9, 20, 0, 0, nullptr, 1.0f, 0, 0);  // too small
  EXPECT_TRUE(hosttest::UserAreaDrawCalls(area).empty());
  DrawBucketMarksInArea(&area, 16, 16, 4, 2, nullptr, 2.0f, 10, 20);
  // left 18, right 48, top 24, bottom 54, length 12
  const std::vector<std::array<Int32, 4>> expected = {{19, 24, 30, 24}, {36, 24, 47, 24}, {19, 54, 30, 54}, {36, 54, 47, 54},
                                                      {18, 25, 18, 36}, {18, 42, 18, 53}, {48, 25, 48, 36}, {48, 42, 48, 53}};
  std::vector<std::array<Int32, 4>> lines;
  for (const hosttest::UserAreaDrawCall& call : hosttest::UserAreaDrawCalls(area))
    if (call.kind == hosttest::UserAreaDrawCall::Kind::Line) lines.push_back({call.x, call.y, call.w, call.h});
  EXPECT_EQ(lines, expected);
}

TEST_F(DisplayDriverTest, PixelConversionByType) {
  struct Case {
    int type;
    std::vector<float> in;
    float rgba[4];
  };
  const int32_t minusTwo = -2;
  float asFloat;
  std::memcpy(&asFloat, &minusTwo, sizeof asFloat);
  for (const Case& c : {Case{OX_TYPE_FLOAT, {0.5f}, {0.5f, 0.5f, 0.5f, 1}}, Case{OX_TYPE_VECTOR2, {1, 2}, {1, 2, 0, 1}},
                        Case{OX_TYPE_RGBA, {1, 2, 3, 0.25f}, {1, 2, 3, 0.25f}}, Case{OX_TYPE_VECTOR, {1, 2, 3}, {1, 2, 3, 1}},
                        Case{OX_TYPE_INT, {asFloat}, {-2, -2, -2, 1}}}) {
    float out[4];
    ConvertPixel(c.in.data(), c.type, out);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.rgba[i]) << c.type << " " << i;
  }
}

TEST_F(DisplayDriverTest, PixelTypesByKind) {
  const OxDriverMethods& m = *DisplayDriverNodeMethods.driver;
  OtNode* preview = MakeDriver(RenderContext::kMaterialPreview);
  EXPECT_TRUE(m.SupportsPixelType(preview, OX_TYPE_RGBA));
  EXPECT_FALSE(m.SupportsPixelType(preview, OX_TYPE_FLOAT));
  OtNode* final = MakeDriver(RenderContext::kPictureViewer);
  EXPECT_TRUE(m.SupportsPixelType(final, OX_TYPE_VECTOR2));
  EXPECT_FALSE(m.SupportsPixelType(final, OX_TYPE_BOOLEAN));
  EXPECT_FALSE(m.SupportsPixelType(final, OX_TYPE_NONE));
}

TEST_F(DisplayDriverTest, CommandLineProgressLinesAndMarksOffAtTheEnd) {
  OtRenderSession* session = OxRenderSession(universe_, OX_SESSION_BATCH);
  data.renderSession = session;
  data.queueMode = 0;
  OtNode* node = MakeDriver(RenderContext::kCommandLine);
  DisplayDriverLocalData* local = static_cast<DisplayDriverLocalData*>(OxNodeGetLocalData(node));
  std::vector<float> pixel(4, 0.0f);
  DriverBucket beauty{"RGBA", OX_TYPE_RGBA, 0, 0, 1, 1, pixel.data(), {}};
  std::vector<Int32> printed;
  hosttest::ClearConsole();
  for (float hint : {1.0f, 4.5f, 7.0f, 10.0f, 100.0f}) {
    OxTestingSetRenderProgress(session, hint);
    DrawBucket(beauty, local);
    printed.push_back(data.lastPrintedPercent.load());
  }
  EXPECT_EQ(printed, (std::vector<Int32>{0, 5, 5, 10, 100}));
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Progress: 5%");
  EXPECT_FALSE(data.bucketMarks.load());
  OxRenderSessionDestroy(session);
}

TEST_F(DisplayDriverTest, RawBuffersAndPreviewImagesAreBoundsChecked) {
  OxNodeSetInt(OxUniverseGetOptions(universe_), "xres", 16);
  std::vector<float> raw(16 * 4, -1.0f);  // four rows only
  data.rawBuffers[static_cast<Int32>(HashName("Z"))] = {raw.data(), raw.size() * sizeof(float), OX_TYPE_FLOAT};
  OtNode* node = MakeDriver(RenderContext::kObjectMask);
  DisplayDriverLocalData* local = static_cast<DisplayDriverLocalData*>(OxNodeGetLocalData(node));
  types = {OX_TYPE_FLOAT};
  OxTestingFeedDriver(node, {{"Z", OX_TYPE_FLOAT}}, 16, 8, {{2, 1, 2, 2}, {0, 3, 2, 2}}, 1, &Values, this);
  EXPECT_FLOAT_EQ(raw[16 * 1 + 2], 3.0f);  // x + y
  EXPECT_FLOAT_EQ(raw[16 * 2 + 3], 5.0f);
  EXPECT_FLOAT_EQ(raw[16 * 3 + 0], 3.0f);  // row 3 fits; row 4 lies past the buffer and is skipped
  (void)local;

  data.previewPixels = std::make_shared<maxon::PreviewPixelBuffer>();
  data.previewPixels->pixels.resize(4 * 100);
  const float* preview = data.previewPixels->pixels.data()->data();  // the pixels' floats in a row
  data.previewWidth = 4;
  data.previewHeight = 100;
  OtNode* node12 = MakeDriver(RenderContext::kNodeMaterialPreview);
  types = {OX_TYPE_RGBA};
  OxTestingFeedDriver(node12, {{"RGBA", OX_TYPE_RGBA}}, 4, 100, {{0, 0, 2, 2}, {3, 0, 4, 2}}, 1, &Values, this);
  EXPECT_FLOAT_EQ(preview[(99 * 4 + 1) * 4], 1.0f / kWidth);  // row 0 lands in image row 99
  EXPECT_FLOAT_EQ(preview[(98 * 4 + 0) * 4 + 1], 1.0f / kHeight);
  EXPECT_FLOAT_EQ(preview[(99 * 4 + 0) * 4 + 3], 1.0f);  // alpha 1 without keep-alpha

  // A cancelled preview job draws nothing more.
  data.previewPixels->pixels.assign(4 * 100, {0.0f, 0.0f, 0.0f, 0.0f});
  data.previewJob = JobRef::Create();
  data.previewJob.Cancel();
  OxTestingFeedDriver(node12, {{"RGBA", OX_TYPE_RGBA}}, 4, 100, {{0, 0, 2, 2}}, 1, &Values, this);
  EXPECT_FLOAT_EQ(preview[(99 * 4 + 1) * 4], 0.0f);
}

// What a receiver of the driver's plug-in messages sees, checked while each message lives.
struct BroadcastLog {
  std::mutex mutex;
  std::vector<Int32> ids;
  std::vector<std::string> opens;  // "<count> <width>x<height> <name>:<type> ..."
  int bucketsWithRightPixels = 0, bucketsWithWrongPixels = 0, prepares = 0;

  void Receive(Int32 id, void* data) {
    const std::lock_guard lock(mutex);
    ids.push_back(id);
    const auto* message = static_cast<const BaseContainer*>(data);
    if (id == kDriverMessageOpen && message) {
      std::string text = std::to_string(message->GetInt32(100)) + " " + std::to_string(message->GetInt32(101)) + "x" +
                         std::to_string(message->GetInt32(102));
      for (Int32 i = 0; i < message->GetInt32(100); ++i) {
        const BaseContainer output = message->GetContainer(1000 + i);
        text += " " + output.GetString(100).GetUtf8() + ":" + std::to_string(output.GetInt32(101));
      }
      opens.push_back(text);
    } else if (id == kDriverMessagePrepareBucket && message) {
      ++prepares;
    } else if (id == kDriverMessageBucket && message) {
      // Both outputs, each a copy of the bucket's values (beauty: red = x / width).
      bool right = message->GetInt32(100) == 2;
      const Int32 x = message->GetInt32(103), y = message->GetInt32(104);
      const Int32 width = message->GetInt32(105), height = message->GetInt32(106);
      for (Int32 i = 0; right && i < 2; ++i) {
        const BaseContainer output = message->GetContainer(1000 + i);
        const auto* values = static_cast<const float*>(output.GetVoid(102));
        const bool beauty = output.GetInt32(101) == OX_TYPE_RGBA;
        const size_t last = static_cast<size_t>(width) * height - 1;
        right = values && (beauty ? values[0] == float(x) / kWidth && values[last * 4] == float(x + width - 1) / kWidth
                                  : values[last] == float(x + width - 1 + y + height - 1));
      }
      ++(right ? bucketsWithRightPixels : bucketsWithWrongPixels);
    }
  }
};

TEST_F(DisplayDriverTest, RenderToBufferBroadcastsEveryEventWithCopiesOfThePixels) {
  for (const bool toBuffer : {true, false}) {
    SCOPED_TRACE(toBuffer);
    BroadcastLog log;
    hosttest::SetPluginMessageListener([&log](Int32 id, void* message) { log.Receive(id, message); });
    data.renderCall = &call;
    data.renderThread.store(&thread);
    OtNode* node = MakeDriver(RenderContext::kPictureViewer);
    OxNodeSetBool(node, "render_to_buffer", toBuffer);
    DisplayDriverNodeMethods.common->Update(node);
    Feed(node, 4);
    OxNodeDestroy(node);
    hosttest::SetPluginMessageListener({});
    if (!toBuffer) {
      EXPECT_TRUE(log.ids.empty());
      continue;
    }
    const size_t buckets = Buckets(8).size();
    ASSERT_EQ(log.ids.size(), 2 * buckets + 3);
    EXPECT_EQ(log.ids.front(), kDriverMessageOpen);
    EXPECT_EQ(log.ids[log.ids.size() - 2], kDriverMessageClose);
    EXPECT_EQ(log.ids.back(), kDriverMessageFinish);
    EXPECT_EQ(log.opens, std::vector<std::string>{"2 64x32 RGBA:6 Z:4"});
    EXPECT_EQ(log.prepares, static_cast<int>(buckets));
    EXPECT_EQ(log.bucketsWithRightPixels, static_cast<int>(buckets));
    EXPECT_EQ(log.bucketsWithWrongPixels, 0);
    // The driver itself still drew every bucket after its message.
    Float32 r, g, b;
    image->GetPixelFloat(kWidth - 1, kHeight - 1, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, float(kWidth - 1) / kWidth);
  }
}

TEST_F(DisplayDriverTest, MaterialSwatchBucketsReachThePreviewGadgetsAndUserArea) {
  RegisterCustomDataTypesAndGuis();
  BaseBitmap* swatch = BaseBitmap::Alloc();
  swatch->Init(kWidth, kHeight, 24);
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  iOstrelMatPreviewCustomGui gadget(BaseContainer(), nullptr, 1), other(BaseContainer(), nullptr, 2);
  OstrelMatPreviewData shown;
  shown.Init(material);
  gadget.SetData(GeData(kOstrelMatPreviewDataType, shown));
  ASSERT_EQ(GetMatPreviewRegistry().GetGadgets(material).count(&gadget), 1u);
  ImageArea previewArea;
  previewArea.InitImage(kWidth, kHeight);
  data.targetBitmap = swatch;
  data.previewMaterial = material;
  data.previewUserArea = &previewArea;
  data.queueMode = 0;
  types = {OX_TYPE_RGBA};
  OtNode* node = MakeDriver(RenderContext::kMaterialPreview);
  OxTestingFeedDriver(node, {{"RGBA", OX_TYPE_RGBA}}, kWidth, kHeight, Buckets(16), 2, &Values, this);
  std::uint16_t r, g, b;
  ImageArea& shownArea = gadget.GetArea();
  shownArea.GetImage()->GetPixel(shownArea.GetImageWidth() - 1, shownArea.GetImageHeight() / 2, &r, &g, &b);
  EXPECT_GT(r, 200) << "the gadget shows the whole swatch";
  ImageArea& otherArea = other.GetArea();
  otherArea.GetImage()->GetPixel(otherArea.GetImageWidth() - 1, otherArea.GetImageHeight() / 2, &r, &g, &b);
  EXPECT_EQ(r, 0) << "a gadget of no material is left alone";
  EXPECT_EQ(hosttest::UserAreaRedrawRequests(previewArea), static_cast<Int32>(Buckets(16).size()));
  previewArea.GetImage()->GetPixel(kWidth - 1, kHeight / 2, &r, &g, &b);
  EXPECT_GT(r, 200) << "each bucket reaches the area's own picture before its redraw";
  gadget.SetData(GeData(kOstrelMatPreviewDataType, OstrelMatPreviewData()));
  EXPECT_TRUE(GetMatPreviewRegistry().GetGadgets(material).empty()) << "a gadget leaves its old material";
  BaseMaterial::Free(material);
  BaseBitmap::Free(swatch);
}

}  // namespace

}  // namespace display_driver_test
