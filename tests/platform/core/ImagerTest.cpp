// Imagers linked to a driver run on its finished pixels in link order, each as its
// parameters say; the file drivers write colours into their colour space.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <OpenColorIO/OpenColorIO.h>
#include <OpenImageIO/imageio.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ox/ox.h"
#include "ox_testing.h"
#include "support/CoreQuadScene.h"
#include "support/TempFolderTree.h"

namespace imager_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using testsupport::CapturedRender;

class ImagerTest : public testsupport::CoreQuadSceneTest {
 public:
  void SetUp() override {
    CoreQuadSceneTest::SetUp();
    // The colour runs from 0 at the left edge to 4 at the right (u x 4), on an even sky.
    OtNode* state = Node("state_float", "u");
    OxNodeSetStr(state, "variable", "u");
    OtNode* ramp = Node("multiply", "ramp");
    OxNodeLink(state, "input1", ramp);
    OxNodeSetRGB(ramp, "input2", 4.0f, 2.0f, 1.0f);
    OxNodeLink(ramp, "base_color", surface_);
  }

  // Appends an imager to the capturing driver's chain.
  OtNode* AddImager(const char* entry, const char* name) {
    OtNode* imager = Node(entry, name);
    OxNodeSetPtr(imager, "input", OxNodeGetPtr(capture_, "input"));
    OxNodeSetPtr(capture_, "input", imager);
    return imager;
  }

  // The linear colour of pixel column x without imagers.
  static std::vector<float> Plain(int x) { return {4 * U(x), 2 * U(x), U(x)}; }
};

float Reinhard(float x) { return x / (1 + x); }

struct ImagerCase {
  const char* name;
  std::function<void(ImagerTest&)> build;
  // Expected red of a pixel whose plain colour is `plain` (linear).
  std::function<float(float plain)> red;
};

class ImagerChainTest : public ImagerTest, public ::testing::WithParamInterface<ImagerCase> {};

TEST_P(ImagerChainTest, ChangesThePictureAsItsParametersSay) {
  GetParam().build(*this);
  const CapturedRender image = Render();
  ASSERT_EQ(image.result, OX_SUCCESS);
  for (int x = 0; x < kSize; x += 3)
    EXPECT_NEAR(image.At("RGBA", x, 8)[0], GetParam().red(Plain(x)[0]), 1e-4f) << "pixel " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Imagers, ImagerChainTest,
    ::testing::Values(
        ImagerCase{"ExposureDoublesLinearValues",
                   [](ImagerTest& t) { OxNodeSetFlt(t.AddImager("imager_exposure", "plus_one"), "exposure", 1.0f); },
                   [](float v) { return 2 * v; }},
        ImagerCase{"ReinhardCompressesHighlights",
                   [](ImagerTest& t) { OxNodeSetStr(t.AddImager("imager_tonemap", "tone"), "mode", "reinhard"); },
                   Reinhard},
        // Link order: exposure first, the tone map of the doubled values after it.
        ImagerCase{"InLinkOrder",
                   [](ImagerTest& t) {
                     OxNodeSetFlt(t.AddImager("imager_exposure", "first"), "exposure", 1.0f);
                     OxNodeSetStr(t.AddImager("imager_tonemap", "second"), "mode", "reinhard");
                   },
                   [](float v) { return Reinhard(2 * v); }},
        ImagerCase{"DisabledImagersDoNothing",
                   [](ImagerTest& t) {
                     OtNode* off = t.AddImager("imager_exposure", "off");
                     OxNodeSetFlt(off, "exposure", 3.0f);
                     OxNodeSetBool(off, "enable", false);
                   },
                   [](float v) { return v; }},
        // An imager whose selection leaves the beauty out does not touch it.
        ImagerCase{"SelectionLeavesOtherLayers",
                   [](ImagerTest& t) {
                     OtNode* exposure = t.AddImager("imager_exposure", "diffuse_only");
                     OxNodeSetFlt(exposure, "exposure", 1.0f);
                     OxNodeSetStr(exposure, "layer_selection", "diffuse*");
                   },
                   [](float v) { return v; }},
        // A curve from (0, 1) to (4, 0) inverts the range.
        ImagerCase{"ColourCurves",
                   [](ImagerTest& t) {
                     OtNode* curves = t.AddImager("imager_color_curves", "curves");
                     OtArray* positions = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
                     OxArraySetFlt(positions, 0, 0.0f);
                     OxArraySetFlt(positions, 1, 4.0f);
                     OtArray* values = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
                     OxArraySetFlt(values, 0, 1.0f);
                     OxArraySetFlt(values, 1, 0.0f);
                     OxNodeSetArray(curves, "RGB_position", positions);
                     OxNodeSetArray(curves, "RGB_value", values);
                   },
                   [](float v) { return 1 - v / 4; }},
        ImagerCase{"DenoiserPassesThrough", [](ImagerTest& t) { t.AddImager("imager_denoiser_oidn", "denoise"); },
                   [](float v) { return v; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImagerTest, FilmicToneMapKeepsOrderAndRollsOffTheHighlights) {
  OxNodeSetStr(AddImager("imager_tonemap", "tone"), "mode", "filmic");
  const CapturedRender image = Render();
  float previous = -1;
  for (int x = 0; x < kSize; ++x) {
    const float v = image.At("RGBA", x, 8)[0];
    EXPECT_GT(v, previous) << "pixel " << x;
    previous = v;
  }
  // Doubling the light less than doubles the result at the bright end.
  const float at2 = image.At("RGBA", 7, 8)[0], at4 = image.At("RGBA", 15, 8)[0];  // about 1.9 and 3.9
  EXPECT_LT(at4, 1.6f * at2);
  EXPECT_LE(at4, 1.0f);
}

TEST_F(ImagerTest, WhiteBalanceByTemperatureAndByColour) {
  OtNode* balance = AddImager("imager_white_balance", "balance");
  OxNodeSetStr(balance, "mode", "temperature");
  OxNodeSetFlt(balance, "temperature", 6504.0f);  // the working space's own white
  CapturedRender image = Render();
  EXPECT_NEAR(image.At("RGBA", 8, 8)[0], Plain(8)[0], 1e-4f);

  // A warm light's white is made white: red goes down against blue.
  OxNodeSetFlt(balance, "temperature", 3000.0f);
  image = Render();
  EXPECT_LT(image.At("RGBA", 8, 8)[0] / image.At("RGBA", 8, 8)[2], 0.8f * Plain(8)[0] / Plain(8)[2]);

  OxNodeSetStr(balance, "mode", "custom");
  OxNodeSetRGB(balance, "custom", 1.0f, 0.5f, 0.5f);
  image = Render();
  EXPECT_NEAR(image.At("RGBA", 8, 8)[1] / image.At("RGBA", 8, 8)[0], 2 * Plain(8)[1] / Plain(8)[0], 1e-3f);
}

TEST_F(ImagerTest, LightMixerGainZeroRemovesAGroup) {
  OxNodeSetStr(sky_, "aov", "sky");
  OtNode* key = Node("distant_light", "key");
  OxNodeSetStr(key, "aov", "key");
  OxNodeSetFlt(key, "intensity", 3.0f);
  SetOutputs({"RGBA RGBA filter capture", "RGBA_sky RGBA filter capture", "RGBA_key RGBA filter capture"});
  OtNode* mixer = AddImager("imager_light_mixer", "mixer");
  OtArray* names = OxArrayAllocate(2, 1, OX_TYPE_STRING);
  OxArraySetStr(names, 0, "RGBA_key");
  OxArraySetStr(names, 1, "RGBA_sky");
  OtArray* intensities = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
  OxArraySetFlt(intensities, 0, 0.0f);
  OxArraySetFlt(intensities, 1, 2.0f);
  OxNodeSetArray(mixer, "layer_name", names);
  OxNodeSetArray(mixer, "layer_intensity", intensities);
  const CapturedRender image = Render();
  ASSERT_EQ(image.result, OX_SUCCESS);
  for (int x = 1; x < kSize; x += 4) {
    ASSERT_GT(image.At("RGBA_key", x, 8)[0], 0.01f);
    EXPECT_NEAR(image.At("RGBA", x, 8)[0], 2 * image.At("RGBA_sky", x, 8)[0], 1e-4f) << "pixel " << x;
  }
}

// A session keeps its pixel records from render to render: a render with fewer light groups
// than the one before mixes only its own groups' light.
TEST_F(ImagerTest, ASessionsNextRenderMixesOnlyItsOwnLightGroups) {
  OxNodeSetStr(sky_, "aov", "sky");
  OtNode* key = Node("distant_light", "key");
  OxNodeSetStr(key, "aov", "key");
  OxNodeSetFlt(key, "intensity", 3.0f);
  OtRenderSession* session = OxRenderSession(universe_);
  ASSERT_EQ(testsupport::RenderCaptured(session).result, OX_SUCCESS);  // the groups default, sky and key
  OxNodeSetStr(sky_, "aov", "");
  OxNodeSetStr(key, "aov", "");
  const CapturedRender plain = Render();
  // The one group left, its light doubled.
  OtNode* mixer = AddImager("imager_light_mixer", "mixer");
  OtArray* names = OxArrayAllocate(1, 1, OX_TYPE_STRING);
  OxArraySetStr(names, 0, "RGBA_default");
  OtArray* intensities = OxArrayAllocate(1, 1, OX_TYPE_FLOAT);
  OxArraySetFlt(intensities, 0, 2.0f);
  OxNodeSetArray(mixer, "layer_name", names);
  OxNodeSetArray(mixer, "layer_intensity", intensities);
  const CapturedRender mixed = testsupport::RenderCaptured(session);
  OxRenderSessionDestroy(session);
  ASSERT_EQ(mixed.result, OX_SUCCESS);
  for (int x = 1; x < kSize; x += 4) {
    ASSERT_GT(plain.At("RGBA", x, 8)[0], 0.01f);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(mixed.At("RGBA", x, 8)[c], 2 * plain.At("RGBA", x, 8)[c], 1e-4f) << "pixel " << x << " channel " << c;
  }
}

TEST_F(ImagerTest, OverlayDrawsItsTextInItsCorner) {
  OxNodeSetInt(options_, "xres", 64);
  OxNodeSetInt(options_, "yres", 32);
  OtNode* overlay = AddImager("imager_overlay", "overlay");
  OxNodeSetStr(overlay, "text", "HI");
  OxNodeSetInt(overlay, "font_size", 8);
  OxNodeSetRGB(overlay, "font_color", 0, 1, 0);
  OxNodeSetFlt(overlay, "background_opacity", 1.0f);
  OxNodeSetInt(overlay, "valign", 0);
  OxNodeSetInt(overlay, "halign", 0);
  OxNodeSetInt(overlay, "margin_left", 2);
  OxNodeSetInt(overlay, "margin_top", 2);
  const CapturedRender image = Render();
  // The box: 2 characters of 6 pixels and a pixel's margin, 8 + 1 rows, from (2, 2). The H's
  // left stem is its first column; its middle row is full.
  EXPECT_EQ(image.At("RGBA", 3, 3)[1], 1.0f);   // H, top left
  EXPECT_EQ(image.At("RGBA", 5, 6)[1], 1.0f);   // H, crossbar
  EXPECT_EQ(image.At("RGBA", 5, 4)[1], 0.0f);   // inside the H: the opaque black box
  EXPECT_EQ(image.At("RGBA", 5, 4)[0], 0.0f);
  EXPECT_GT(image.At("RGBA", 40, 20)[0], 0.1f);  // outside the box: the picture
}

// The overlay's text with the renderer's tokens filled in: from the options, the camera, the
// frame's render time, the devices and the machine; a token the renderer does not know stays.
TEST_F(ImagerTest, OverlayTokensAreFilledInFromTheRenderAndTheMachine) {
  struct GpusCleared {
    ~GpusCleared() { OxTestingClearGpus(); }
  } cleared;
  OtNode* lens = Node("persp_camera", "lens");
  OxNodeSetFlt(lens, "fov", 40.0f);
  using ::testing::MatchesRegex;
  struct Case {
    const char* name;
    std::function<void()> setup;
    const char* text;
    double seconds;
    ::testing::Matcher<std::string> expected;
  } cases[] = {
      {"frame and rate", [&] { OxNodeSetFlt(options_, "frame", 12); OxNodeSetFlt(options_, "fps", 25); }, "<frame> at <fps>", 0,
       "12 at 25"},
      {"timecode", [&] { OxNodeSetFlt(options_, "frame", 91532); }, "<timecode>", 0, "01:01:01:07"},
      {"timecode before zero", [&] { OxNodeSetFlt(options_, "frame", -30); OxNodeSetFlt(options_, "fps", 24); },
       "<timecode>", 0, "-00:00:01:06"},
      {"timecode without a rate", [&] { OxNodeSetFlt(options_, "frame", 7); OxNodeSetFlt(options_, "fps", 0); },
       "<timecode>", 0, "00:00:00:07"},
      {"frame time", [] {}, "<frame_time>", 3725.9, "01:02:05"},
      {"frame time at the start", [] {}, "<frame_time>", 0, "00:00:00"},
      {"no field of view through an orthographic camera", [] {}, "[<fov>]", 0, "[]"},
      {"field of view", [&] { OxNodeSetPtr(options_, "camera", lens); }, "<fov>", 0, "40.00"},
      {"memory", [] {}, "<memory>", 0, MatchesRegex("[0-9]+\\.[0-9][0-9] MB")},
      {"cpu", [] {}, "<cpu_info>", 0, MatchesRegex(".+ \\([0-9]+ threads\\)")},
      {"the cpu renders", [] {}, "<render_device_info>", 0, MatchesRegex(".+ \\([0-9]+ threads\\)")},
      {"no gpu", [] {}, "<gpu_info>|<gpu_driver>|<gpu_memory>", 0, "none|none|none"},
      {"gpus",
       [] {
         OxTestingAddGpu(3, "Fake GPU", 8192, 6000, "551.23");
         OxTestingAddGpu(4, "Other", 4096, 4096);
       },
       "<gpu_info>|<gpu_driver>|<gpu_memory>", 0, "Fake GPU, Other|551.23, unknown|2192 / 8192 MB, 0 / 4096 MB"},
      {"a gpu renders", [&] { OxNodeSetInt(options_, "render_device", 1); }, "<render_device> <render_device_info>", 0,
       "GPU Fake GPU, Other"},
      {"machine", [] {}, "<date> <time> <ostrel_version>", 0,
       MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} 7\\.3\\.4\\.1")},
      {"unknown and unclosed tokens", [] {}, "<scene> <frame", 0, "<scene> <frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    EXPECT_THAT(OxTestingOverlayText(c.text, universe_, c.seconds), c.expected);
  }
  // None of the renderer's tokens is drawn as written.
  const std::string all = OxTestingOverlayText(
      "<ostrel_version><cpu_info><date><fov><fps><frame><frame_time><gpu_driver><gpu_info><gpu_memory><hostname>"
      "<memory><os><render_device><render_device_info><resolution><samples><time><timecode>",
      universe_, 1.0);
  EXPECT_EQ(all.find('<'), std::string::npos) << all;
}

// The EXR driver writes colours in its colour space: a display view of the shipped
// configuration, as the colour library computes it.
TEST_F(ImagerTest, FileDriverWritesItsColourSpaceAsTheConfigurationSays) {
  TempFolderTree folder;
  const std::string path = folder.Path("view.exr");
  OtNode* exr = Node("driver_exr", "exr");
  OxNodeSetStr(exr, "filename", path.c_str());
  OxNodeSetStr(exr, "color_space", "ACES 1.0 SDR-video (sRGB)");
  SetOutputs({"RGBA RGBA filter capture", "RGBA RGBA filter exr"});
  const CapturedRender image = Render();
  ASSERT_EQ(image.result, OX_SUCCESS);
  auto in = OIIO::ImageInput::open(path);
  ASSERT_TRUE(in) << path;
  std::vector<float> written(static_cast<size_t>(kSize * kSize * 4));
  ASSERT_TRUE(in->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, written.data()));

  namespace OCIO = OCIO_NAMESPACE;
  const auto config = OCIO::Config::CreateFromFile(TAMRIK_SOURCE_DIR "/platform/core/ocio/config.ocio");
  auto view = OCIO::DisplayViewTransform::Create();
  view->setSrc("scene-linear Rec.709-sRGB");
  view->setDisplay("sRGB");
  view->setView("ACES 1.0 SDR-video");
  const auto processor = config->getProcessor(view)->getDefaultCPUProcessor();
  for (int x = 0; x < kSize; x += 5) {
    std::vector<float> expected = image.At("RGBA", x, 8);
    processor->applyRGBA(expected.data());
    const float* got = &written[(static_cast<size_t>(8) * kSize + x) * 4];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[static_cast<size_t>(c)], 1e-4f) << "pixel " << x;
    EXPECT_GT(std::fabs(got[0] - image.At("RGBA", x, 8)[0]) + (x == 0 ? 1.0f : 0.0f), 1e-3f) << "the view changes values";
  }
}

}  // namespace

}  // namespace imager_test
