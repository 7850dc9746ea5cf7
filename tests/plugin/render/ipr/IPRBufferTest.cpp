/*
 * Follows rendered pixels from an image buffer through the area's float view into its 8-bit view
 * bitmap, checking sizes, pixel-type conversions, stereo and dirty rectangles along the way. The
 * first tests use a bare buffer, the middle ones fill buffers by hand and call the area's update
 * and flush steps, and the last ones feed 8 x 8 buckets through the display driver from several
 * threads. The fixture's area, display sync and clock are shared by these steps. A driver test
 * begins a pass before it feeds, and a view bitmap is current only after a flush.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "IprFixture.h"
#include "c4d_bitmap.h"
#include "host_testing_app.h"
#include "ox_testing.h"
#include "ox_testing_render.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/util/ids/HashName.h"

namespace ipr_buffer_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Matches part of a line, so text around the message does not matter. The console is cleared
// beforehand, or a line left by an earlier test could answer for this one.
bool ConsoleHas(const char* text) {
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(IPRBufferSizes, LargePresetsAreComputedIn64Bits) {
  // The largest preset's float view: 11811 x 16700 pixels of 16 bytes.
  EXPECT_EQ(IprPixelBytes(11811, 16700, 16), 3155899200ull);
  // The byte count exceeds 2147483647, so a product formed in signed 32-bit arithmetic would
  // overflow before it was widened.
  EXPECT_GT(IprPixelBytes(11811, 16700, 16), static_cast<std::size_t>(INT_MAX));
  // An empty or negative dimension counts as no bytes. Converted unchecked, -4 * 10 * 16 = -640
  // would become an enormous unsigned size.
  EXPECT_EQ(IprPixelBytes(0, 10, 16), 0u);
  EXPECT_EQ(IprPixelBytes(-4, 10, 16), 0u);
}

// A refused allocation leaves the buffer object usable: the data pointer is null, a message is
// logged, and Allocate can be tried again.
TEST(IPRBufferSizes, RefusedAllocationFailsCleanly) {
  hosttest::ClearConsole();
  OxTestingRefuseNextAllocations(1);
  IPRBuffer buffer("RGBA", OX_TYPE_RGBA, 8, 4);
  EXPECT_EQ(buffer.pixels.data, nullptr);
  // The wanted size, 8 * 4 * 16 = 512, is kept although nothing was allocated, so a non-zero size
  // does not prove that there are pixels; the pointer has to be tested.
  EXPECT_EQ(buffer.pixels.size, 8u * 4u * 16u);
  EXPECT_TRUE(ConsoleHas("Failed to allocate 512 bytes"));
  // A later allocation works again.
  EXPECT_TRUE(buffer.Allocate(2, 2));
  EXPECT_NE(buffer.pixels.data, nullptr);
  // Resets the refusal count, so that no refusal can carry over into a later test.
  OxTestingRefuseNextAllocations(0);
}

// The eye buffers follow their parent: they take its type and size when stereo is turned on, are
// resized by its Allocate, and go away when stereo is turned off.
TEST(IPRBufferSizes, BufferIdTypeAndStereo) {
  IPRBuffer buffer("Z", OX_TYPE_FLOAT, 4, 3);
  EXPECT_EQ(buffer.id, static_cast<Int32>(HashName("Z")));
  EXPECT_EQ(buffer.pixels.size, 4u * 3u * 4u);
  // One 4-byte float is stored per pixel, yet three channels are reported; the channel count is
  // therefore no measure of the storage size.
  EXPECT_EQ(buffer.GetChannelCount(), 3);
  buffer.SetStereo(true);
  ASSERT_TRUE(buffer.left && buffer.right);
  EXPECT_EQ(buffer.left->pixels.size, 48u);
  buffer.Allocate(2, 2);
  EXPECT_EQ(buffer.right->width, 2);
  // 2 * 2 pixels of one 4-byte float give 16 bytes, down from 4 * 3 * 4 = 48.
  EXPECT_EQ(buffer.right->pixels.size, 16u);
  buffer.SetStereo(false);
  EXPECT_FALSE(buffer.left || buffer.right);
}

class IPRImageBuffersTest : public IprTest {};

TEST_F(IPRImageBuffersTest, StartsWithTheRgbaBufferAsCurrent) {
  ASSERT_EQ(area->GetBuffers().size(), 1u);
  EXPECT_EQ(area->GetCurrentBuffer()->name, "RGBA");
  EXPECT_EQ(area->GetCurrentBuffer()->type, OX_TYPE_RGBA);
  EXPECT_TRUE(Shared()->HasSingleRgbaOutput());
  area->SetImageSize(6, 4);
  EXPECT_EQ(area->GetCurrentBuffer()->width, 6);
  // A view pixel takes 16 bytes: three colour floats and one alpha float.
  EXPECT_EQ(area->GetView()->size, 6u * 4u * 16u);
  EXPECT_EQ(area->GetViewBitmap()->GetBw(), 6);
  EXPECT_NE(area->GetViewBitmap()->GetInternalChannel(), nullptr);
}

// Selecting a name the area does not hold yet creates its buffer at the image's size; selecting a
// known one returns the same object, which is why the count stays at two after the switch back.
TEST_F(IPRImageBuffersTest, SelectBufferCreatesAlphaAsRgbaAndClearsShown) {
  area->SetImageSize(4, 4);
  area->GetCurrentBuffer()->shown = true;
  IPRBuffer* rgba = area->GetCurrentBuffer();
  area->SelectBuffer("alpha", IPRImageArea::AlphaId());
  // Losing the shown flag makes the buffer count as never shown, so its next update copies it
  // whole and not just its dirty part.
  EXPECT_FALSE(rgba->shown);
  IPRBuffer* alpha = area->GetCurrentBuffer();
  EXPECT_EQ(alpha->name, "alpha");
  EXPECT_EQ(alpha->type, OX_TYPE_RGBA);
  EXPECT_EQ(alpha->width, 4);
  EXPECT_FALSE(Shared()->HasSingleRgbaOutput());
  area->SelectBuffer("RGBA", IPRImageArea::RgbaId());
  EXPECT_EQ(area->GetCurrentBuffer(), rgba);
  EXPECT_EQ(area->GetBuffers().size(), 2u);
  area->RemoveBuffer(alpha);
  EXPECT_TRUE(Shared()->HasSingleRgbaOutput());
}

// The end coordinates are exclusive: 4 is valid for a width of 4. A region reaching to 5 is
// dropped as a whole, not clipped, and leaves no dirt behind.
TEST_F(IPRImageBuffersTest, UpdateRegionAcceptsTheImageWidthButNotBeyond) {
  area->SetImageSize(4, 2);
  IPRBuffer* rgba = area->GetCurrentBuffer();
  Fill(rgba, 0.5f, 0.25f, 1.0f, 1.0f);
  area->UpdateRegion(rgba, area->GetView(), 0, 0, 5, 2);
  EXPECT_TRUE(area->GetView()->TakeDirtyRect().IsEmpty());
  area->UpdateRegion(rgba, area->GetView(), 0, 0, 4, 2);
  const PixelRect dirty = area->GetView()->TakeDirtyRect();
  EXPECT_EQ(dirty.x1, 4);
  EXPECT_EQ(dirty.y1, 2);
  // The view stores interleaved RGB for the whole image, followed by a separate alpha plane. Pixel
  // (3, 1) has index 3 + 1 * 4 = 7, so its blue is at 7 * 3 + 2 = 23 and its alpha at 3 * 4 * 2 +
  // 7 = 31.
  const auto* view = static_cast<const float*>(area->GetView()->data);
  EXPECT_FLOAT_EQ(view[3 * 7 + 2], 1.0f);         // pixel (3, 1) blue
  EXPECT_FLOAT_EQ(view[3 * 4 * 2 + 7], 1.0f);     // its alpha plane value
}

// Per-type conversions into the float view: what reaches R, G, B and alpha.
TEST_F(IPRImageBuffersTest, ConversionsByPixelType) {
  area->SetImageSize(1, 1);
  struct Case {
    const char* name;
    uint8_t type;
    std::vector<unsigned char> bytes;
    float expected[4];
  };
  // Appends the raw bytes of each value. The arguments of one call must share a type, because they
  // form a single initializer list.
  auto bytesOf = [](auto... values) {
    std::vector<unsigned char> out;
    for (auto v : {values...}) {
      const auto* p = reinterpret_cast<const unsigned char*>(&v);
      out.insert(out.end(), p, p + sizeof v);
    }
    return out;
  };
  // Single values are repeated into R, G and B without clamping, so -3 stays -3. A two-component
  // vector leaves blue at 0, and the types without an alpha of their own give 0 there.
  const std::vector<Case> cases = {
      {"int", OX_TYPE_INT, bytesOf(int32_t{-3}), {-3, -3, -3, 0}},
      {"uint", OX_TYPE_UINT, bytesOf(uint32_t{7}), {7, 7, 7, 0}},
      {"float", OX_TYPE_FLOAT, bytesOf(2.5f), {2.5f, 2.5f, 2.5f, 0}},
      {"rgb", OX_TYPE_RGB, bytesOf(0.1f, 0.2f, 0.3f), {0.1f, 0.2f, 0.3f, 0}},
      {"vector", OX_TYPE_VECTOR, bytesOf(-1.0f, 0.0f, 1.0f), {-1, 0, 1, 0}},
      {"rgba", OX_TYPE_RGBA, bytesOf(0.1f, 0.2f, 0.3f, 0.4f), {0.1f, 0.2f, 0.3f, 0.4f}},
      {"vector2", OX_TYPE_VECTOR2, bytesOf(4.0f, 5.0f), {4, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This buffer does not belong to the area; UpdateRegion converts from whichever buffer it is
    // handed, here one of the image's size.
    IPRBuffer buffer(c.name, c.type, 1, 1);
    std::memcpy(buffer.pixels.data, c.bytes.data(), c.bytes.size());
    auto* view = static_cast<float*>(area->GetView()->data);
    view[3] = 9.0f;  // the alpha plane is overwritten for every type
    area->UpdateRegion(&buffer, area->GetView(), 0, 0, 1, 1);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(view[i], c.expected[i]) << i;
  }
}

// With mode 0 red comes from the left eye, green and blue from the right, and alpha is the larger
// of 0.3 and 0.8. With mode 1 the view shows the left eye's values.
TEST_F(IPRImageBuffersTest, AnaglyphTakesRedLeftGreenBlueRightAndTheLargerAlpha) {
  area->SetImageSize(2, 1);
  area->SetStereo(true);
  IPRBuffer* rgba = area->GetCurrentBuffer();
  Fill(rgba->left.get(), 1.0f, 0.1f, 0.2f, 0.3f);
  Fill(rgba->right.get(), 0.0f, 0.6f, 0.7f, 0.8f);
  area->stereoMode = 0;
  area->UpdateView(0, 0, 2, 1);
  // For 2 x 1 pixels the alpha plane starts at float 3 * 2 * 1 = 6.
  const auto* view = static_cast<const float*>(area->GetView()->data);
  EXPECT_FLOAT_EQ(view[0], 1.0f);
  EXPECT_FLOAT_EQ(view[1], 0.6f);
  EXPECT_FLOAT_EQ(view[2], 0.7f);
  EXPECT_FLOAT_EQ(view[6], 0.8f);  // alpha plane of pixel 0
  area->stereoMode = 1;
  area->UpdateView(0, 0, 2, 1);
  EXPECT_FLOAT_EQ(view[1], 0.1f);
  EXPECT_FLOAT_EQ(view[6], 0.3f);
}

TEST_F(IPRImageBuffersTest, FlushWritesTheViewBitmapAndClearImageBlackensIt) {
  area->SetImageSize(3, 2);
  IPRBuffer* rgba = area->GetCurrentBuffer();
  Fill(rgba, 1.0f, 0.0f, 0.0f, 0.5f);
  area->filter.on = false;  // no filtered copy
  area->UpdateViewFromBuffer();  // never shown: the whole buffer
  EXPECT_TRUE(rgba->shown);
  area->FlushView();
  std::uint16_t r = 0, g = 0, b = 0;
  area->GetViewBitmap()->GetPixel(2, 1, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  // The alpha of 0.5 gives 127.5 on the 8-bit scale and is stored as 127, cut off and not rounded
  // up.
  EXPECT_EQ(area->GetViewBitmap()->GetAlphaPixel(2, 1), 127);
  area->ClearImage();
  area->GetViewBitmap()->GetPixel(2, 1, &r, &g, &b);
  EXPECT_EQ(r, 0);
  // The float view keeps the last image.
  EXPECT_FLOAT_EQ(static_cast<const float*>(area->GetView()->data)[0], 1.0f);
}

// The display driver's interactive path, with buckets on several threads.
class IprDriverTest : public IprTest {
 protected:
  // Both dimensions are multiples of 8, so the buckets made by Feed tile the image exactly, four
  // across and two down.
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 16;

  void SetUp() override {
    IprTest::SetUp();
    ASSERT_TRUE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, kDisplayDriverEntryName, nullptr,
                                   &DisplayDriverNodeMethods, OxGetVersionString()));
    area->SetImageSize(kWidth, kHeight);
  }

  // Update is called by hand once the parameters are set, as these tests feed the node without
  // starting a render. The postfix selects the eye whose buffers receive the pixels; an empty one
  // means the plain buffers.
  OtNode* MakeDriver(const char* postfix = "") {
    OtNode* node = OxNode(universe_, kDisplayDriverEntryName);
    OxNodeSetUInt(node, "render_mode", RenderContext::kIpr);
    OxNodeSetPtr(node, "render_data_ptr", Shared());
    OxNodeSetStr(node, "aov_postfix", postfix);
    DisplayDriverNodeMethods.common->Update(node);
    return node;
  }

  // Delivers a bucket's pixels for one output, numbered in the order of Feed's list: 0 is RGBA, 1
  // is Z. Values depend on the absolute pixel position, so a misplaced bucket shows up; Z at (5,
  // 3) is 5 + 3 * 100 = 305.
  static const void* Values(int output, const OxTestingFeedBucket& b, void* user) {
    auto* self = static_cast<IprDriverTest*>(user);
    std::lock_guard lock(self->mutex);
    auto& store = self->store.emplace_back();
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const float px = float(b.x + x), py = float(b.y + y);
        if (output == 0) store.insert(store.end(), {px / kWidth, py / kHeight, 0.25f, 1.0f});
        else store.push_back(px + py * 100.0f);
      }
    return store.data();
  }

  // Splits the frame into 8 x 8 buckets and hands them to the driver on the given number of
  // threads. The tests read the buffers as soon as this returns, so they rely on the delivery
  // having ended by then.
  void Feed(OtNode* node, int threads) {
    std::vector<OxTestingFeedBucket> buckets;
    for (int y = 0; y < kHeight; y += 8)
      for (int x = 0; x < kWidth; x += 8) buckets.push_back({x, y, 8, 8});
    OxTestingFeedDriver(node, {{"RGBA", OX_TYPE_RGBA}, {"Z", OX_TYPE_FLOAT}}, kWidth, kHeight, buckets, threads,
                        &Values, this);
  }

  std::mutex mutex;
  // A list, because the feed keeps reading returned pointers after the lock is released: adding an
  // element leaves earlier ones in place, where a growing vector of vectors would not promise that
  // for its elements.
  std::list<std::vector<float>> store;
};

TEST_F(IprDriverTest, BucketsFillTheBuffersAndFirstFlushDefersTheView) {
  // Selecting Z creates its buffer; going back to RGBA keeps that one shown while both outputs are
  // received.
  area->SelectBuffer("Z", static_cast<Int32>(HashName("Z")));
  area->SelectBuffer("RGBA", IPRImageArea::RgbaId());
  IPRBuffer* depth = area->FindBuffer("Z");
  ASSERT_NE(depth, nullptr);
  depth->type = OX_TYPE_RGBA;  // the open retypes it to the output's type
  sync->BeginPass();
  Feed(MakeDriver(), 4);
  EXPECT_EQ(depth->type, OX_TYPE_FLOAT);
  EXPECT_TRUE(depth->hasData);
  const auto* z = static_cast<const float*>(depth->pixels.data);
  EXPECT_FLOAT_EQ(z[5 + 3 * kWidth], 305.0f);
  IPRBuffer* rgba = area->GetCurrentBuffer();
  const auto* p = static_cast<const float*>(rgba->pixels.data);
  EXPECT_FLOAT_EQ(p[(7 + 9 * kWidth) * 4], 7.0f / kWidth);
  // Within the first 200 ms the view was not touched: the buffer only collected dirt.
  EXPECT_TRUE(area->GetView()->TakeDirtyRect().IsEmpty());
  // Copied, not taken, so the dirt is still there for the redraw below.
  const PixelRect pending = rgba->pixels.dirty;
  EXPECT_EQ(pending.x1, kWidth);
  EXPECT_TRUE(area->GetBucketsInProgress().empty());
  // 200 ms on, the next redraw copies the whole buffer at once.
  clock.AdvanceMs(201);
  sync->Redraw(false);
  EXPECT_FALSE(sync->IsFirstFlushPending());
  const auto* view = static_cast<const float*>(area->GetView()->data);
  EXPECT_FLOAT_EQ(view[(7 + 9 * kWidth) * 3], 7.0f / kWidth);
  // Later buckets go straight into the view.
  area->GetView()->TakeDirtyRect();
  // The view's dirt from the redraw has just been taken, so whatever is found next comes from this
  // feed. No new pass is begun, and the deferral stays over.
  Feed(MakeDriver(), 2);
  EXPECT_FALSE(area->GetView()->TakeDirtyRect().IsEmpty());
}

// Render threads copy their buckets side by side while the host flushes the view into the
// view bitmap and samples it: the flushes see whole buckets, and at the end the bitmap
// shows the whole frame. (Under the thread sanitizer, reads across buckets that overlap a
// copy are reported.)
TEST_F(IprDriverTest, BucketsArriveSideBySideWhileTheViewIsFlushedAndSampled) {
  area->filter.on = false;
  sync->ToggleEnabled();  // no first-flush window: every bucket goes into the view
  sync->BeginPass();
  std::atomic<bool> fed{false};
  std::thread host([&] {
    Int32 ix = 0, iy = 0;
    uint16_t colour[4];
    float value[4];
    while (!fed.load()) {
      area->FlushView();
      // The sampled values are not checked; the call is here to read while the buckets are being
      // written.
      area->SamplePixel(0, 0, ix, iy, colour, value, false);
    }
  });
  Feed(MakeDriver(), 4);
  fed = true;
  host.join();
  // The host thread's last flush may have come before the last bucket, so one more is needed
  // before the bitmap is compared.
  area->FlushView();
  for (const auto& [x, y] : {std::pair{0, 0}, {7, 9}, {kWidth - 1, kHeight - 1}}) {
    std::uint16_t r = 0, g = 0, b = 0;
    area->GetViewBitmap()->GetPixel(x, y, &r, &g, &b);
    // A tolerance of one step allows for the conversion to 8 bits: x = 7 gives 255 * 7 / 32 =
    // 55.78.
    EXPECT_NEAR(r, 255.0f * x / kWidth, 1.0f) << x << "," << y;
    EXPECT_NEAR(g, 255.0f * y / kHeight, 1.0f) << x << "," << y;
  }
}

TEST_F(IprDriverTest, PostfixWritesTheEyeBuffersAndSuspendedCopiesNothing) {
  area->SetStereo(true);
  sync->ToggleEnabled();  // no first-flush window
  sync->BeginPass();
  Feed(MakeDriver("right"), 3);
  IPRBuffer* rgba = area->GetCurrentBuffer();
  EXPECT_TRUE(rgba->right->hasData);
  EXPECT_FALSE(rgba->left->hasData);
  // The pixels went to the right eye alone; the parent buffer's own flag stays unset.
  EXPECT_FALSE(rgba->hasData);
  // The right view's bucket was composed into the view at once.
  EXPECT_FALSE(area->GetView()->TakeDirtyRect().IsEmpty());
  // Set before the feed, this makes the driver drop the left eye's buckets, so that buffer never
  // reports data.
  Shared()->suspended = true;
  Feed(MakeDriver("left"), 2);
  EXPECT_FALSE(rgba->left->hasData);
}

}  // namespace

}  // namespace ipr_buffer_test
