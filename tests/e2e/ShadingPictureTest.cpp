// Shading seen through the `host` program: a host noise shader in a material's colour
// varies over the surface between its two colours, the beauty's light-group files hold
// each group's light and add up to the beauty, and an exposure imager on the render
// settings' video posts brightens the picture.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/color.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "plugin/util/ids/HashName.h"
#include "support/RenderScript.h"

namespace shading_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;

std::string ReadExample(const char* name) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Red and blue of every opaque pixel of a rendered picture.
struct Pixels {
  std::vector<int> red, blue;
};

Pixels Render(const std::string& document, const fs::path& folder, const std::string& name) {
  const fs::path file = folder / (name + ".json");
  std::ofstream(file) << document;
  const fs::path image = folder / (name + ".png");
  const auto run = RenderScript(file.string(), image);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  Pixels pixels;
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> picture(BaseBitmap::Alloc(), [](BaseBitmap* b) { BaseBitmap::Free(b); });
  if (picture->InitFromFile(Filename(String(image.string()))) != IMAGERESULT_OK) {
    ADD_FAILURE() << "no picture " << image;
    return pixels;
  }
  for (Int32 y = 0; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x) {
      if (picture->GetAlphaPixel(x, y) < 255) continue;
      std::uint16_t r = 0, g = 0, b = 0;
      picture->GetPixel(x, y, &r, &g, &b);
      pixels.red.push_back(r);
      pixels.blue.push_back(b);
    }
  return pixels;
}

double Mean(const std::vector<int>& values) {
  double sum = 0;
  for (int v : values) sum += v;
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

TEST(ShadingPicture, ANoiseInTheColourVariesBetweenItsColoursWhereThePlainColourDoesNot) {
  const fs::path folder = testsupport::TempPath("noise_material");
  fs::create_directories(folder);
  const std::string noisy = ReadExample("noise_material.json");
  std::string plain = noisy;
  Replace(plain, R"(, "8000": { "link": "Noise" })", "");

  const Pixels withNoise = Render(noisy, folder, "noise");
  const Pixels withoutNoise = Render(plain, folder, "plain");
  ASSERT_GT(withNoise.red.size(), 1000u);
  ASSERT_EQ(withNoise.red.size(), withoutNoise.red.size()) << "the same sphere";
  // The plain red sphere is red everywhere; the noise shows both of its colours.
  int blueOverRed = 0, redOverBlue = 0;
  for (size_t i = 0; i < withNoise.red.size(); ++i) {
    EXPECT_GE(withoutNoise.red[i], withoutNoise.blue[i]);
    blueOverRed += withNoise.blue[i] > withNoise.red[i];
    redOverBlue += withNoise.red[i] > withNoise.blue[i];
  }
  EXPECT_GT(blueOverRed, static_cast<int>(withNoise.red.size() / 10));
  EXPECT_GT(redOverBlue, static_cast<int>(withNoise.red.size() / 10));
  // Red and blue trade places: their sum keeps about the plain colour's.
  const double noiseSum = Mean(withNoise.red) + Mean(withNoise.blue);
  const double plainSum = Mean(withoutNoise.red) + Mean(withoutNoise.blue);
  EXPECT_NEAR(noiseSum / plainSum, 1.0, 0.25);
}

std::vector<float> ReadExr(const fs::path& file, int& width, int& height) {
  auto in = OIIO::ImageInput::open(file.string());
  if (!in) return {};
  const OIIO::ImageSpec& layout = in->spec();
  width = layout.width;
  height = layout.height;
  std::vector<float> pixels(static_cast<size_t>(layout.width) * layout.height * 4, 0.0f);
  if (!in->read_image(0, 0, 0, std::min(layout.nchannels, 4), OIIO::TypeDesc::FLOAT, pixels.data(), 4 * sizeof(float)))
    return {};
  return pixels;
}

TEST(ShadingPicture, LightGroupFilesHoldTheirGroupsAndAddUpToTheBeauty) {
  const fs::path folder = testsupport::TempPath("light_groups");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string document = ReadExample("light_group_outputs.json");
  Replace(document, "light_groups.exr", (folder / "light_groups.exr").string());
  const fs::path file = folder / "light_groups.json";
  std::ofstream(file) << document;
  const auto run = RenderScript(file.string(), folder / "picture.png");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  // The beauty's file and one file per group, each named after its group.
  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".exr") continue;
    std::string group = "beauty";
    for (const char* g : {"key", "fill", "default"})
      if (name.find(std::string("_") + g + ".exr") != std::string::npos) group = g;
    files[group] = entry.path();
  }
  ASSERT_EQ(files.size(), 4u) << Joined(run.lines);
  int width = 0, height = 0;
  std::map<std::string, std::vector<float>> images;
  for (const auto& [group, path] : files) {
    images[group] = ReadExr(path, width, height);
    ASSERT_FALSE(images[group].empty()) << path;
  }
  float keyTotal = 0, fillTotal = 0;
  size_t keyOnly = 0, fillOnly = 0;
  for (size_t i = 0; i < images["beauty"].size(); ++i) {
    if (i % 4 == 3) continue;  // alpha
    const float key = images["key"][i], fill = images["fill"][i];
    EXPECT_NEAR(key + fill + images["default"][i], images["beauty"][i], 1e-4f) << "value " << i;
    keyTotal += key;
    fillTotal += fill;
    keyOnly += key > 1e-3f && fill < 1e-6f;
    fillOnly += fill > 1e-3f && key < 1e-6f;
  }
  EXPECT_GT(keyTotal, 0.0f);
  EXPECT_GT(fillTotal, 0.0f);
  // The lights come from either side: each lights a part of the sphere the other does not.
  EXPECT_GT(keyOnly, 0u);
  EXPECT_GT(fillOnly, 0u);
}

// The exposure example (+1 stop) against the same document at 0, both without the
// colour manager's display view (a tone curve would bend the ratio): the pictures' linear
// values (the files are sRGB-encoded) double where they do not clip.
TEST(ShadingPicture, AnExposureImagerDoublesTheLinearPicture) {
  const fs::path folder = testsupport::TempPath("imager_exposure");
  fs::create_directories(folder);
  std::string exposed = ReadExample("imager_exposure.json");
  Replace(exposed, R"("name": "Ostrel"
        })", R"("name": "Ostrel", "parameters": { "1150": false }
        })");
  std::string plain = exposed;
  Replace(plain, R"("1084404573": 1.0)", R"("1084404573": 0.0)");
  const Pixels bright = Render(exposed, folder, "exposed");
  const Pixels dim = Render(plain, folder, "plain");
  ASSERT_EQ(bright.red.size(), dim.red.size());
  const auto linear = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  int compared = 0;
  for (size_t i = 0; i < dim.red.size(); ++i) {
    if (dim.red[i] < 40 || dim.red[i] > 150) continue;
    EXPECT_NEAR(linear(bright.red[i]) / linear(dim.red[i]), 2.0, 0.1) << "pixel " << i;
    ++compared;
  }
  EXPECT_GT(compared, 100);
  if (!HasFailure()) fs::remove_all(folder);
}


nlohmann::json ReadDocument(const char* name) { return nlohmann::json::parse(ReadExample(name)); }

// An imager video post: one host imager shader of the kind `kind` (its entry's name hash).
nlohmann::json ImagerVideoPost(const char* name, int kind, nlohmann::json parameters = nlohmann::json::object()) {
  parameters["101"] = kind;
  return {{"type", 1055310},
          {"name", name},
          {"shaders", nlohmann::json::array({{{"type", 1055723}, {"name", name}, {"parameters", std::move(parameters)}}})}};
}

// Renders `document` through the host into an EXR: the picture viewer's float values.
std::vector<float> RenderFloat(const nlohmann::json& document, const fs::path& folder, const std::string& name,
                               int& width, int& height) {
  const fs::path file = folder / (name + ".json");
  std::ofstream(file) << document.dump();
  const fs::path image = folder / (name + ".exr");
  const auto run = RenderScript(file.string(), image);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  return ReadExr(image, width, height);
}

// Two suns in the groups "key" and "fill" light a sphere; a light mixer with the fill layer at
// gain 0 gives the picture the key sun alone gives.
TEST(ShadingPicture, ALightMixerLayerAtGainZeroRemovesItsGroup) {
  const fs::path folder = testsupport::TempPath("light_mixer");
  fs::create_directories(folder);
  nlohmann::json document = ReadDocument("light_group_outputs.json");
  testsupport::WithoutDisplayView(document);
  auto& objects = document["objects"];
  objects.erase(std::remove_if(objects.begin(), objects.end(), [](const nlohmann::json& o) { return o["name"] == "EXR"; }),
                objects.end());
  int width = 0, height = 0;
  const std::vector<float> both = RenderFloat(document, folder, "both", width, height);

  nlohmann::json mixed = document;
  // Layer rows of ten thousand and up, fifty ids apart: name, then intensity.
  mixed["renderData"][0]["videoPosts"].push_back(ImagerVideoPost(
      "Light Mixer", 1284065973, {{"10000", "fill"}, {"10001", 0.0}, {"10050", "key"}, {"10051", 1.0}}));
  const std::vector<float> withoutFill = RenderFloat(mixed, folder, "mixed", width, height);

  nlohmann::json keyOnly = document;
  for (nlohmann::json& object : keyOnly["objects"])
    if (object["name"] == "Fill") object["parameters"]["90002"] = 0;  // intensity
  const std::vector<float> key = RenderFloat(keyOnly, folder, "key", width, height);

  ASSERT_FALSE(both.empty());
  ASSERT_EQ(withoutFill.size(), both.size());
  ASSERT_EQ(key.size(), both.size());
  int changed = 0;
  for (size_t i = 0; i < both.size(); ++i) {
    if (i % 4 == 3) continue;
    EXPECT_NEAR(withoutFill[i], key[i], 1e-3f) << "value " << i;
    changed += std::fabs(both[i] - withoutFill[i]) > 1e-3f;
  }
  EXPECT_GT(changed, 100) << "the fill group lit part of the sphere";
  if (!HasFailure()) fs::remove_all(folder);
}

// The exposure example at +3 stops drives the cube's lit side past 1; a filmic tone map after
// the exposure brings every value below 1 and keeps their order.
TEST(ShadingPicture, AToneMapCompressesTheHighlightsAndKeepsTheOrder) {
  const fs::path folder = testsupport::TempPath("tone_map");
  fs::create_directories(folder);
  nlohmann::json document = ReadDocument("imager_exposure.json");
  testsupport::WithoutDisplayView(document);
  auto& posts = document["renderData"][0]["videoPosts"];
  posts[1]["shaders"][0]["parameters"]["1084404573"] = 3.0;
  int width = 0, height = 0;
  const std::vector<float> bright = RenderFloat(document, folder, "bright", width, height);
  posts.push_back(ImagerVideoPost("Tone Map", 1779136301, {{"1799621952", 0}}));  // mode: filmic
  const std::vector<float> mapped = RenderFloat(document, folder, "mapped", width, height);
  ASSERT_FALSE(bright.empty());
  ASSERT_EQ(mapped.size(), bright.size());

  std::vector<std::pair<float, float>> reds;  // (before, after) of every opaque pixel
  for (size_t i = 0; i < bright.size(); i += 4)
    if (bright[i + 3] >= 1.0f) reds.emplace_back(bright[i], mapped[i]);
  ASSERT_GT(reds.size(), 100u);
  std::sort(reds.begin(), reds.end());
  EXPECT_GT(reds.back().first, 1.5f) << "highlights past 1 before the tone map";
  EXPECT_LT(reds.back().second, 1.0f) << "and below 1 after it (from " << reds.back().first << ")";
  for (size_t i = 1; i < reds.size(); ++i)
    EXPECT_GE(reds[i].second + 1e-4f, reds[i - 1].second) << "order kept at " << reds[i].first;
}

// The cube with the colour manager's display view on is the cube without it put through the
// shipped configuration's view ("ACES 1.0 SDR-video" of the display "sRGB") by OpenColorIO.
TEST(ShadingPicture, TheDisplayViewIsTheConfigurationsViewTransform) {
  const fs::path folder = testsupport::TempPath("display_view");
  fs::create_directories(folder);
  nlohmann::json document = ReadDocument("cube.json");
  int width = 0, height = 0;
  const std::vector<float> viewed = RenderFloat(document, folder, "viewed", width, height);
  testsupport::WithoutDisplayView(document);
  const std::vector<float> linear = RenderFloat(document, folder, "linear", width, height);
  ASSERT_FALSE(viewed.empty());
  ASSERT_EQ(linear.size(), viewed.size());

  const OIIO::ImageBuf source(OIIO::ImageSpec(width, height, 4, OIIO::TypeDesc::FLOAT), const_cast<float*>(linear.data()));
  OIIO::ColorConfig config(std::string(TAMRIK_SOURCE_DIR) + "/platform/core/ocio/config.ocio");
  const OIIO::ImageBuf expected =
      OIIO::ImageBufAlgo::ociodisplay(source, "sRGB", "ACES 1.0 SDR-video", "scene_linear", "", false, "", "", &config);
  ASSERT_FALSE(expected.has_error()) << expected.geterror();
  std::vector<float> want(linear.size());
  ASSERT_TRUE(expected.get_pixels(OIIO::ROI::All(), OIIO::TypeDesc::FLOAT, want.data()));
  int compared = 0, differs = 0;
  for (size_t i = 0; i < viewed.size(); i += 4) {
    if (linear[i + 3] < 1.0f) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(viewed[i + k], want[i + k], 2e-3f) << "pixel " << i / 4 << " channel " << k;
      differs += std::fabs(viewed[i + k] - linear[i + k]) > 1e-2f;
    }
    ++compared;
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(differs, compared) << "the view changes the picture";
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace

// The cube's shader network: two mix nodes feed each other's first input (a circle), A's
// second input is blue and A feeds the surface's base colour. The render ends with the core's
// warning that it cut the loop; the cube shows A's mix of blue and the cut input's default.
TEST(ShadingPicture, AShaderNetworkWhoseConnectionsRunInACircleRendersWithTheLoopCut) {
  constexpr int kShaderNode = 1033990, kNetworkMaterial = 1033991, kRootSurface = 537905099;
  const int standardSurface = static_cast<int>(HashName("standard_surface"));
  const int mix = static_cast<int>(HashName("mix_rgba"));
  const int baseColor = static_cast<int>(HashName("standard_surface.base_color"));
  const int input1 = static_cast<int>(HashName("mix_rgba.input1"));
  const std::string input2 = std::to_string(HashName("mix_rgba.input2"));
  std::ifstream in(testsupport::kCubeExample);
  nlohmann::json document = nlohmann::json::parse(in);
  const nlohmann::json nodes = nlohmann::json::array(
      {{{"type", kShaderNode}, {"name", "A"}, {"position", {100, 100, 0}},
        {"parameters", {{"200", mix}, {input2, {0.1, 0.2, 0.9}}}}},
       {{"type", kShaderNode}, {"name", "B"}, {"position", {0, 100, 0}}, {"parameters", {{"200", mix}}}},
       {{"type", kShaderNode}, {"name", "Surface"}, {"position", {300, 100, 0}}, {"parameters", {{"200", standardSurface}}}}});
  const nlohmann::json connections = nlohmann::json::array(
      {{{"from", "B"}, {"output", 0}, {"to", "A"}, {"input", input1}},
       {{"from", "A"}, {"output", 0}, {"to", "B"}, {"input", input1}},
       {{"from", "A"}, {"output", 0}, {"to", "Surface"}, {"input", baseColor}},
       {{"from", "Surface"}, {"output", 0}, {"to", nullptr}, {"input", kRootSurface}}});
  document["materials"] = nlohmann::json::array(
      {{{"type", kNetworkMaterial}, {"name", "Red"}, {"graph", {{"nodes", nodes}, {"connections", connections}}}}});
  const fs::path folder = testsupport::TempPath("shading_network_circle");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "circle.json", image = folder / "circle.png";
  std::ofstream(file) << document.dump(1);
  const auto run = RenderScript(file.string(), image);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [](const std::string& line) {
    return line.find("shader /Red|A links back into itself; its default is used") != std::string::npos;
  })) << Joined(run.lines);
  const testsupport::Picture picture = testsupport::LoadPicture(image);
  ASSERT_TRUE(picture);
  const testsupport::Rgb centre = testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
  EXPECT_GT(centre.b, centre.r + 20) << centre.r << " " << centre.g << " " << centre.b;
  EXPECT_GT(centre.b, centre.g + 20);
  fs::remove_all(folder);
}

}  // namespace shading_picture_test
