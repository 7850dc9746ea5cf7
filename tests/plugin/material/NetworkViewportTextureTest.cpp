// The shader-network material's viewport texture, as the host's viewport asks for it: the
// network on the root's viewport port sampled once per pixel by eight workers, grey while
// off or unfed, cached by dirty count and size, and left alone by a stopped request.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "c4d_graphview.h"
#include "hostapp/material_texture.h"
#include "plugin/material/ViewportShaderSampleThread.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/viewport/HostShaderSampling.h"
#include "plugin/viewport/OstrelViewportShader.h"
#include "plugin/entry/Tamrik.h"
#include "support/StartedPluginFixture.h"

namespace network_viewport_texture_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Pixels = std::vector<std::vector<int>>;  // one {r, g, b} per pixel, row after row

struct Size {
  Int32 width, height;
};

// Never started as a thread. Passed along with a request, it reports a break from the first time
// it is asked, which makes a cancelled request without any timing.
class StoppedWork : public BaseThread {
public:
  Bool TestBreak() override { return true; }
};

// The tests add nodes to the material's graph, connect them to a root port and ask for a texture
// through the host. Read flattens the bitmap to a list of pixels, which is compared with a uniform
// list or with the one SingleThreadTexture samples without the workers.
class NetworkViewportTexture : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    // Set explicitly, so the expected bytes do not depend on the document's default colour
    // handling.
    doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, 1);
    material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    ASSERT_NE(material, nullptr);
    doc->InsertMaterial(material);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    ASSERT_NE(master, nullptr);
  }

  static Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }
  GvNode* Add(const char* type) {
    GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, Id(type), 0, 0, nullptr);
    // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_NE(node, nullptr) << type;
    return node;
  }
  // The port can be chosen so that a test can feed the surface and leave the viewport port empty.
  GvNode* Flat(const Vector& colour, Int32 rootPort = OSTREL_ROOT_PORT_VIEWPORT) {
    GvNode* node = Add("flat");
    node->GetOpContainerInstance()->SetVector(Id("flat.color"), colour);
    OstrelShaderNetwork::ConnectToGvRoot(node, 0, rootPort);
    return node;
  }
  // Red follows u, green 1 - v: every pixel tells where it was sampled.
  GvNode* Gradient() {
    GvNode* node = Add("utility");
    node->GetOpContainerInstance()->SetInt32(Id("utility.color_mode"), 5);
    OstrelShaderNetwork::ConnectToGvRoot(node, 0, OSTREL_ROOT_PORT_VIEWPORT);
    return node;
  }

  // The pixels are read even when the request reports false, so a test can see what a stopped
  // request left in the bitmap.
  bool Request(Int32 width, Int32 height, Pixels& pixels, BaseThread* thread = nullptr) {
    BaseBitmap texture;
    const bool done = hostapp::RequestMaterialTexture(material, doc, width, height, thread, &texture);
    pixels = Read(texture);
    return done;
  }
  Pixels Texture(Int32 width, Int32 height) {
    Pixels pixels;
    EXPECT_TRUE(Request(width, height, pixels)) << width << " x " << height;
    return pixels;
  }
  static Pixels Read(const BaseBitmap& bitmap) {
    Pixels pixels;
    std::uint16_t r = 0, g = 0, b = 0;
    // Rows come first, so pixel (x, y) stands at y * width + x; the corner checks further down
    // rely on this order.
    for (Int32 y = 0; y < bitmap.GetBh(); ++y)
      for (Int32 x = 0; x < bitmap.GetBw(); ++x) {
        bitmap.GetPixel(x, y, &r, &g, &b);
        pixels.push_back({r, g, b});
      }
    return pixels;
  }
  static Pixels Uniform(int r, int g, int b, Int32 count) { return Pixels(static_cast<size_t>(count), {r, g, b}); }

  // The texture sampled pixel by pixel on this thread alone, through a viewport shader of
  // its own.
  Pixels SingleThreadTexture(Int32 width, Int32 height) {
    BaseShader* shader = BaseShader::Alloc(kOstrelViewportShaderId);
    EXPECT_NE(shader, nullptr);
    if (!shader) return {};
    shader->GetDataInstance()->SetLink(VIEWPORT_SHADER_MATERIAL, material);
    shader->GetDataInstance()->SetInt32(VIEWPORT_SHADER_CHANNEL, 0);
    // Sampling needs this call first and FreeHostShaderSampling after the last sample, before the
    // shader itself is freed.
    InitHostShaderSampling(master, shader);
    Pixels pixels;
    for (Int32 y = 0; y < height; ++y)
      for (Int32 x = 0; x < width; ++x) {
        // Coordinates and bytes come from the sample thread's own helpers. A difference from the
        // material's texture therefore points to how the work is split or shared, not to rounding.
        const Vector c = SampleHostShader(shader, ViewportShaderSampleThread::PixelCoordinate(x, width),
                                          ViewportShaderSampleThread::PixelCoordinate(y, height));
        pixels.push_back({ViewportShaderSampleThread::ComponentToByte(c.x),
                          ViewportShaderSampleThread::ComponentToByte(c.y),
                          ViewportShaderSampleThread::ComponentToByte(c.z)});
      }
    FreeHostShaderSampling(shader);
    BaseShader::Free(shader);
    return pixels;
  }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};

TEST_F(NetworkViewportTexture, AConstantColourOnTheViewportPortIsTheTexture) {
  struct Case {
    Vector colour;
    std::vector<int> bytes;
  };
  // The values are scaled by 255 and cut off: 0.999 gives 254.745 and so 254, 0.5 gives 127.5 and
  // so 127, 0.25 gives 63.75 and so 63. Values outside 0..1 are clamped.
  const Case cases[] = {
      {Vector(1.0, 0.999, 0.5), {255, 254, 127}},
      {Vector(-0.2, 1.5, 0.25), {0, 255, 63}},
  };
  GvNode* flat = Flat(cases[0].colour);
  for (const Case& c : cases) {
    flat->GetOpContainerInstance()->SetVector(Id("flat.color"), c.colour);
    // A change in the node's container does not raise the material's dirty count. Without this
    // line the second case would get the first colour from the cache.
    material->SetDirty(DIRTYFLAGS_DATA);
    EXPECT_EQ(Texture(10, 6), Pixels(60, c.bytes)) << c.colour.x << " " << c.colour.y << " " << c.colour.z;
  }
}

TEST_F(NetworkViewportTexture, ComponentsBecomeBytesByTruncationAndNotANumberIsBlack) {
  struct Case {
    Float value;
    int byte;
  };
  // Not-a-number and the infinities have to be settled before the conversion, since casting them
  // to an integer is undefined in C++.
  const Case cases[] = {{1.0, 255}, {0.999, 254}, {0.5, 127}, {0.0, 0}, {-0.001, 0}, {1.001, 255},
                        {std::numeric_limits<Float>::quiet_NaN(), 0}, {std::numeric_limits<Float>::infinity(), 255},
                        {-std::numeric_limits<Float>::infinity(), 0}};
  for (const Case& c : cases) EXPECT_EQ(ViewportShaderSampleThread::ComponentToByte(c.value), c.byte) << c.value;
}

TEST_F(NetworkViewportTexture, GreyWhileTexturesAreOffOrNothingFeedsTheViewportPort) {
  BaseContainer* prefs = GetOstrelPreferences();
  ASSERT_NE(prefs, nullptr);
  // The preferences outlive this test, so they are copied here and written back before the last
  // check.
  const BaseContainer saved = *prefs;
  const Pixels grey = Uniform(204, 204, 204, 12);

  // Only the surface is fed: the viewport port is not.
  Flat(Vector(1, 0, 0), OSTREL_ROOT_PORT_SHADER);
  EXPECT_EQ(Texture(4, 3), grey);

  GvNode* viewport = Flat(Vector(1, 0, 0));
  EXPECT_EQ(Texture(4, 3), Uniform(255, 0, 0, 12));
  // Changes the network only: the material's dirty count stays, so a sampled texture would
  // show blue and the cached one shows red.
  viewport->GetOpContainerInstance()->SetVector(Id("flat.color"), Vector(0, 0, 1));

  material->GetDataInstance()->SetBool(208, false);
  EXPECT_EQ(Texture(4, 3), grey) << "the material's switch";
  // Switched on again before the preference goes off, so that the next grey texture is due to the
  // preference alone.
  material->GetDataInstance()->SetBool(208, true);
  prefs->SetBool(1403, false);
  EXPECT_EQ(Texture(4, 3), grey) << "the preference";
  *prefs = saved;
  EXPECT_EQ(Texture(4, 3), Uniform(255, 0, 0, 12)) << "grey fills left the cache as it was";
}

TEST_F(NetworkViewportTexture, TheCacheServesWhileDirtyCountAndSizeStayAndAStopLeavesIt) {
  GvNode* flat = Flat(Vector(1, 0, 0));
  EXPECT_EQ(Texture(8, 8), Uniform(255, 0, 0, 64));
  // From here on the node is blue and the cache red, so the colour of a texture tells which of the
  // two it came from.
  flat->GetOpContainerInstance()->SetVector(Id("flat.color"), Vector(0, 0, 1));  // not seen by the dirty count
  EXPECT_EQ(Texture(8, 8), Uniform(255, 0, 0, 64)) << "same material, same size: the cache";

  StoppedWork stopped;
  Pixels pixels;
  // Asks for a size the cache does not hold. Had the stopped request replaced the cache, the next
  // 8 x 8 texture would be sampled again and come out blue.
  EXPECT_FALSE(Request(16, 16, pixels, &stopped));
  EXPECT_EQ(pixels, Uniform(128, 128, 128, 256)) << "the host's default texture";
  EXPECT_EQ(Texture(8, 8), Uniform(255, 0, 0, 64)) << "a stopped request left the cache as it was";

  EXPECT_EQ(Texture(16, 16), Uniform(0, 0, 255, 256)) << "another size samples again";
  flat->GetOpContainerInstance()->SetVector(Id("flat.color"), Vector(0, 1, 0));
  // The size stays at 16 x 16, so the new dirty count is the only reason left to sample again.
  material->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_EQ(Texture(16, 16), Uniform(0, 255, 0, 256)) << "a changed material samples again";
}

// The viewport draws a texture anew only when its dirty mark moved: grey, sampled and cached
// textures are all marked; a stopped request is not.
TEST_F(NetworkViewportTexture, EveryFilledTextureIsMarkedChanged) {
  const auto marks = [&](BaseThread* thread = nullptr) {
    // A new bitmap for each request keeps the marks from adding up, so 0 really means untouched.
    BaseBitmap texture;
    hostapp::RequestMaterialTexture(material, doc, 4, 4, thread, &texture);
    return texture.GetDirty();
  };
  EXPECT_GT(marks(), 0u) << "grey: nothing feeds the viewport port";
  Flat(Vector(1, 0, 0));
  EXPECT_GT(marks(), 0u) << "sampled";
  EXPECT_GT(marks(), 0u) << "from the cache";
  // Makes the cache stale; otherwise the stopped request could be answered from it without any
  // sampling to stop.
  material->SetDirty(DIRTYFLAGS_DATA);
  StoppedWork stopped;
  EXPECT_EQ(marks(&stopped), 0u) << "a stopped request leaves the texture alone";
}

TEST_F(NetworkViewportTexture, EightBandsWriteEveryRowOnceAndThinSidesSampleTheirMiddle) {
  Gradient();
  // Heights below eight leave bands empty; one-pixel sides have no first and last pixel.
  const Size sizes[] = {{16, 16}, {9, 17}, {5, 3}, {3, 7}, {1, 9}, {7, 1}, {1, 1}};
  for (const Size& s : sizes) {
    const Pixels texture = Texture(s.width, s.height);
    // Fatal, because the lookup below indexes the list without a bounds check.
    ASSERT_EQ(texture.size(), static_cast<size_t>(s.width * s.height));
    EXPECT_EQ(texture, SingleThreadTexture(s.width, s.height)) << s.width << " x " << s.height;
    const auto at = [&](Int32 x, Int32 y) { return texture[static_cast<size_t>(y * s.width + x)]; };
    // A side of one pixel is sampled at 0.5, which gives 127. For 1 x 9, red is 127 at both
    // corners, while green runs from 255 in the first row to 0 in the last.
    const int firstRed = s.width == 1 ? 127 : 0, lastRed = s.width == 1 ? 127 : 255;
    const int firstGreen = s.height == 1 ? 127 : 255, lastGreen = s.height == 1 ? 127 : 0;
    EXPECT_EQ(at(0, 0), std::vector<int>({firstRed, firstGreen, 0})) << s.width << " x " << s.height;
    EXPECT_EQ(at(s.width - 1, s.height - 1), std::vector<int>({lastRed, lastGreen, 0})) << s.width << " x " << s.height;
  }
}

TEST_F(NetworkViewportTexture, ViewportsAskingAtOnceGetWhatOneThreadSamples) {
  Gradient();
  // The sizes all differ, so no request can be served with another's picture while the four
  // compete for the one material's cache.
  const Size sizes[] = {{32, 24}, {24, 32}, {17, 9}, {40, 40}};
  std::vector<Pixels> expected;
  // Sampled before the threads start, so the reference does not run beside them.
  for (const Size& s : sizes) expected.push_back(SingleThreadTexture(s.width, s.height));
  // Both lists get their full length up front. Each thread then writes its own element and nothing
  // is moved, so no lock is needed.
  std::vector<Pixels> results(std::size(sizes));
  // Holds int because a vector of bool packs its values into shared bits, and threads writing
  // neighbouring ones would race.
  std::vector<int> done(std::size(sizes), 0);
  {
    std::vector<std::thread> viewports;
    for (size_t i = 0; i < std::size(sizes); ++i)
      viewports.emplace_back([&, i] { done[i] = Request(sizes[i].width, sizes[i].height, results[i]); });
    for (std::thread& viewport : viewports) viewport.join();
  }
  for (size_t i = 0; i < std::size(sizes); ++i) {
    EXPECT_TRUE(done[i]);
    EXPECT_EQ(results[i], expected[i]) << sizes[i].width << " x " << sizes[i].height;
  }
}

}  // namespace

}  // namespace network_viewport_texture_test
