// Shading seen through the `host` program: a host noise shader in a material's colour
// varies over the surface between its two colours, the beauty's light-group files hold
// each group's light and add up to the beauty, and an exposure imager on the render
// settings' video posts brightens the picture.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/RenderScript.h"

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
  const OIIO::ImageSpec& spec = in->spec();
  width = spec.width;
  height = spec.height;
  std::vector<float> pixels(static_cast<size_t>(spec.width) * spec.height * 4, 0.0f);
  if (!in->read_image(0, 0, 0, std::min(spec.nchannels, 4), OIIO::TypeDesc::FLOAT, pixels.data(), 4 * sizeof(float)))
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

}  // namespace
