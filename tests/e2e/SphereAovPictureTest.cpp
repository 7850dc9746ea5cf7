// AOVs of the `host` program's renders: the sphere example's beauty in the picture viewer and
// its normals through a PNG driver object whose AOV names its own file; the names of AOVs' own
// files; the sky the camera
// sees in the background AOV; one line for an AOV whose light-group AOVs stay black.
#include <gtest/gtest.h>
#include <algorithm>

#include <OpenImageIO/imageio.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/RenderScript.h"

namespace sphere_aov_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using Picture = std::unique_ptr<BaseBitmap, BitmapDeleter>;

Picture Load(const fs::path& file) {
  Picture image(BaseBitmap::Alloc());
  if (image->InitFromFile(Filename(String(file.string()))) != IMAGERESULT_OK) return nullptr;
  return image;
}

struct Rgb {
  std::uint16_t r = 0, g = 0, b = 0;
};
Rgb PixelAt(const Picture& image, Int32 x, Int32 y) {
  Rgb p;
  image->GetPixel(x, y, &p.r, &p.g, &p.b);
  return p;
}

TEST(SphereAovPicture, BeautyInThePictureAndNormalsInTheAovsOwnFile) {
  // The example names its AOV file relative to the document: a copy in the temporary folder
  // writes it there.
  const fs::path folder = testsupport::TempPath("sphere_aov");
  fs::create_directories(folder);
  const fs::path document = folder / "sphere_aov.json";
  fs::copy_file(std::string(TAMRIK_SOURCE_DIR) + "/examples/sphere_aov.json", document);

  const fs::path beautyFile = folder / "beauty.png";
  const auto run = RenderScript(document.string(), beautyFile);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);

  // The picture viewer's image: a lit sphere in the middle, its lit side brighter, empty
  // corners.
  Picture beauty = Load(beautyFile);
  ASSERT_NE(beauty, nullptr);
  ASSERT_EQ(beauty->GetBw(), 160);
  ASSERT_EQ(beauty->GetBh(), 120);
  EXPECT_EQ(beauty->GetAlphaPixel(80, 60), 255);
  EXPECT_EQ(beauty->GetAlphaPixel(1, 1), 0);
  const Rgb left = PixelAt(beauty, 55, 60), right = PixelAt(beauty, 105, 60);
  EXPECT_GT(left.r + right.r, 0);
  EXPECT_NE(left.r, right.r) << "one side faces the light";

  // The AOV's file, named as the AOV names it. Normals facing the
  // camera are blue in the middle, and the left and right edges lean apart in red.
  Picture normals = Load(folder / "sphere_N.png");
  ASSERT_NE(normals, nullptr) << Joined(run.lines);
  // No other file lands beside it.
  EXPECT_FALSE(fs::exists(folder / "sphere_N_N.png"));
  EXPECT_EQ(normals->GetBw(), 160);
  const Rgb centre = PixelAt(normals, 80, 60);
  EXPECT_GT(centre.b, 200);
  EXPECT_LT(centre.r, 40);
  EXPECT_LT(centre.g, 40);
  EXPECT_GT(PixelAt(normals, 110, 60).r, PixelAt(normals, 50, 60).r);
  fs::remove_all(folder);
}

// An EXR driver object with one AOV object of the name and type (5 RGB) in its own file.
nlohmann::json ExrDriver(const std::vector<std::pair<std::string, fs::path>>& aovs, bool lightGroups) {
  constexpr int kDriverObject = 1030141, kAovObject = 1030369, kExrDriver = 9504161;
  nlohmann::json children = nlohmann::json::array();
  for (const auto& [name, file] : aovs)
    children.push_back({{"type", kAovObject},
                        {"name", name},
                        {"parameters", {{"104", 5}, {"105", true}, {"106", {{"file", file.string()}}}, {"202", lightGroups}}}});
  return {{"type", kDriverObject}, {"name", "EXR"}, {"parameters", {{"101", kExrDriver}, {"103", true}, {"105", false}}},
          {"children", children}};
}

float MeanOfRow(const fs::path& file, int row) {
  auto in = OIIO::ImageInput::open(file.string());
  if (!in) return -1;
  const OIIO::ImageSpec& layout = in->spec();
  std::vector<float> pixels(static_cast<size_t>(layout.width) * layout.height * 3);
  if (!in->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, pixels.data())) return -1;
  float sum = 0;
  for (int x = 0; x < layout.width; ++x)
    for (int c = 0; c < 3; ++c) sum += pixels[(static_cast<size_t>(row) * layout.width + x) * 3 + c];
  return sum / static_cast<float>(layout.width);
}

nlohmann::json ReadExample(const std::string& name) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/" + name);
  return nlohmann::json::parse(in);
}

// AOVs that name a file of their own write it with their label put in: "$AOV" replaced, else
// the label before the suffix. Two AOVs naming one file keep two files, and each light
// group's output of an AOV one of its own.
TEST(SphereAovPicture, AnAovsOwnFileCarriesItsLabel) {
  const fs::path folder = testsupport::TempPath("aov_files");
  fs::remove_all(folder);
  fs::create_directories(folder);
  nlohmann::json document = ReadExample("light_group_outputs.json");
  constexpr int kAovObject = 1030369;
  auto aov = [&](const char* name, int type, const std::string& file, bool lightGroups) {
    return nlohmann::json{{"type", kAovObject},
                          {"name", name},
                          {"parameters", {{"104", type}, {"105", true}, {"106", {{"file", (folder / file).string()}}}, {"202", lightGroups}}}};
  };
  for (nlohmann::json& object : document["objects"])
    if (object["name"] == "EXR")
      object["children"] = {aov("beauty", 6, "lights.exr", true), aov("Z", 4, "depth.exr", false),
                            aov("N", 7, "depth.exr", false), aov("P", 7, "where_$AOV.exr", false)};
  const fs::path file = folder / "aovs.json";
  std::ofstream(file) << document.dump(2);
  const auto run = RenderScript(file.string(), folder / "picture.png");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  for (const char* written : {"lights_beauty.exr", "lights_beauty_key.exr", "lights_beauty_fill.exr", "depth_Z.exr",
                              "depth_N.exr", "where_P.exr"})
    EXPECT_TRUE(fs::exists(folder / written)) << written << "\n" << Joined(run.lines);
  for (const char* unwritten : {"lights.exr", "depth.exr", "where_$AOV.exr"})
    EXPECT_FALSE(fs::exists(folder / unwritten)) << unwritten;
  // The depth's file holds one channel, the normals' file three: neither overwrote the other.
  auto channels = [](const fs::path& exr) {
    auto in = OIIO::ImageInput::open(exr.string());
    return in ? in->spec().nchannels : -1;
  };
  EXPECT_EQ(channels(folder / "depth_Z.exr"), 1);
  EXPECT_EQ(channels(folder / "depth_N.exr"), 3);
  if (!HasFailure()) fs::remove_all(folder);
}

// The sky of the example fills the picture's top row: the background AOV holds it there.
TEST(SphereAovPicture, TheSkyTheCameraSeesIsTheBackground) {
  const fs::path folder = testsupport::TempPath("sky_background");
  fs::create_directories(folder);
  nlohmann::json document = ReadExample("sky_color_correct.json");
  document["objects"].push_back(ExrDriver({{"background", folder / "sky.exr"}}, false));
  const fs::path file = folder / "sky.json";
  std::ofstream(file) << document.dump(2);
  const auto run = RenderScript(file.string(), folder / "sky.png");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  // The AOV's file carries its label.
  ASSERT_TRUE(fs::exists(folder / "sky_background.exr")) << Joined(run.lines);
  EXPECT_GT(MeanOfRow(folder / "sky_background.exr", 0), 0.1f) << "the sky is missing from the background";
  fs::remove_all(folder);
}

// Two light groups and an AOV the core leaves black per light group: one line names it.
TEST(SphereAovPicture, AnAovBlackPerLightGroupIsNamedOnce) {
  const fs::path folder = testsupport::TempPath("black_groups");
  fs::create_directories(folder);
  nlohmann::json document = ReadExample("light_group_outputs.json");
  document["objects"].push_back(ExrDriver({{"specular", folder / "specular.exr"}}, true));
  const fs::path file = folder / "groups.json";
  std::ofstream(file) << document.dump(2);
  const auto run = RenderScript(file.string(), folder / "groups.png", {"-ostrelLogToConsole", "on"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  int lines = 0;
  // The lines naming the written files carry the folder's name, "black_groups".
  for (const std::string& line : run.lines)
    lines += line.find("stay black") != std::string::npos && line.find("specular") != std::string::npos;
  EXPECT_EQ(lines, 1) << Joined(run.lines);
  fs::remove_all(folder);
}

}  // namespace

}  // namespace sphere_aov_picture_test
