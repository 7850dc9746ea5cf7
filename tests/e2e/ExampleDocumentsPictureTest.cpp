// The `host` program on the example documents: each renders through the plug-in's own
// registrations without an error and shows what it describes (the sky lights the sphere in the
// colour its colour correction gives, the sky's object mask covers the background, lights light
// what the camera sees, a fog dims the wall behind it).
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/HashName.h"
#include "support/RenderScript.h"

namespace example_documents_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

TEST(ExampleDocuments, SkyAndBackgroundMaskRenderWithoutErrors) {
  for (const char* example : {"sky_color_correct", "background_mask"}) {
    const fs::path image = testsupport::TempPath(std::string(example) + ".png");
    const auto run = RenderScript(std::string(TAMRIK_SOURCE_DIR) + "/examples/" + example + ".json", image);
    const std::string text = Joined(run.lines);
    ASSERT_EQ(run.status, 0) << example << "\n" << text;
    // The host stand-in's application folder has no material-preview library, so the start
    // reports the two preview scenes it preloads; any other error fails the example.
    for (const std::string& line : run.lines)
      if (line.find("Material preview scene not found") == std::string::npos) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << example << "\n" << text;
      }
    std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
    ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK) << example;
    EXPECT_EQ(picture->GetBw(), 160);
    // The sphere in the middle, lit by the sky alone.
    EXPECT_EQ(picture->GetAlphaPixel(80, 60), 255) << example;
    std::uint16_t r = 0, g = 0, b = 0;
    picture->GetPixel(80, 60, &r, &g, &b);
    EXPECT_GT(r + g + b, 0) << example;
    fs::remove(image);
  }
}

using Picture = std::unique_ptr<BaseBitmap, BitmapDeleter>;
using json = nlohmann::json;

json ReadExample(const std::string& name) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/examples/" + name + ".json");
  return json::parse(in);
}

json& ObjectNamed(json& document, const std::string& name) {
  for (json& object : document["objects"])
    if (object["name"] == name) return object;
  ADD_FAILURE() << "no object " << name;
  static json none;
  return none;
}

// The sky's colour correction (saturation 0) turns its blue grey: the sphere it lights is grey
// where it is on, blue where it is off.
TEST(ExampleDocuments, TheSkyLightsTheSphereInTheColourItsCorrectionGives) {
  constexpr const char* kCorrection = "1795372458";
  for (const bool corrected : {true, false}) {
    const testsupport::RunFolder folder(corrected ? "sky_corrected" : "sky_uncorrected");
    json document = ReadExample("sky_color_correct");
    ObjectNamed(document, "Sky")["parameters"][kCorrection] = corrected;
    const fs::path file = folder.path / "sky.json", image = folder.path / "sky.png";
    std::ofstream(file) << document.dump(1);
    const auto run = RenderScript(file.string(), image);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    Picture picture(BaseBitmap::Alloc());
    ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK);
    std::uint16_t r = 0, g = 0, b = 0;
    picture->GetPixel(80, 60, &r, &g, &b);
    ASSERT_GT(r + g + b, 60) << "the sphere is lit\n" << Joined(run.lines);
    if (corrected) {
      EXPECT_LE(std::abs(r - b), 3) << "grey: " << r << " " << g << " " << b;
      EXPECT_LE(std::abs(g - b), 3) << "grey: " << r << " " << g << " " << b;
    } else {
      EXPECT_GT(b, 2 * r) << "blue: " << r << " " << g << " " << b;
    }
  }
}

// A picture round the scene: the sky's texture tag wears a material whose colour is a bitmap,
// blue in its upper half and green in its lower half (a lat-long picture: above the horizon
// and below it). The sphere is lit blue from above and green from below, and the camera sees
// the picture behind it, blue above and green below.
TEST(ExampleDocuments, TheSkysPictureLightsTheSphereAndShowsRoundIt) {
  const testsupport::RunFolder folder("sky_picture");
  const fs::path texture = folder.path / "sky_picture.png";
  {
    OIIO::ImageBuf picture(OIIO::ImageSpec(8, 4, 3, OIIO::TypeDesc::UINT8));
    const float blue[] = {0, 0, 1}, green[] = {0, 1, 0};
    OIIO::ImageBufAlgo::fill(picture, blue, OIIO::ROI(0, 8, 0, 2));
    OIIO::ImageBufAlgo::fill(picture, green, OIIO::ROI(0, 8, 2, 4));
    ASSERT_TRUE(picture.write(texture.string())) << picture.geterror();
  }
  json document = ReadExample("sky_color_correct");
  document["materials"].push_back({{"type", "material"},
                                   {"name", "Sky picture"},
                                   {"parameters", {{"8000", {{"link", "Sky texture"}}}}},
                                   {"shaders", json::array({{{"type", "bitmap"},
                                                             {"name", "Sky texture"},
                                                             {"parameters", {{"1000", {{"file", texture.string()}}}}}}})}});
  json& sky = ObjectNamed(document, "Sky");
  sky["parameters"]["1795372458"] = false;  // no colour correction
  sky["tags"] = json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", "Sky picture"}}});
  const fs::path file = folder.path / "sky.json", image = folder.path / "sky.exr";  // the background's colours keep their alpha of 0
  std::ofstream(file) << document.dump(1);
  const auto run = RenderScript(file.string(), image);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  OIIO::ImageBuf rendered(image.string());
  ASSERT_TRUE(rendered.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << rendered.geterror();
  const auto pixel = [&](int x, int y) {
    std::array<float, 3> rgb{};
    for (int c = 0; c < 3; ++c) rgb[c] = rendered.getchannel(x, y, 0, c);
    return rgb;
  };
  const auto blueish = [](const std::array<float, 3>& p) { return p[2] > 2 * p[1] && p[2] > 2 * p[0] && p[2] > 0.05f; };
  const auto greenish = [](const std::array<float, 3>& p) { return p[1] > 2 * p[2] && p[1] > 2 * p[0] && p[1] > 0.05f; };
  const auto text = [](const std::array<float, 3>& p) {
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
  };
  for (const auto& [x, y, above, what] : {std::tuple{4, 5, true, "the sky above"}, std::tuple{4, 115, false, "the sky below"},
                                          std::tuple{80, 28, true, "the sphere's top"}, std::tuple{80, 92, false, "its bottom"}}) {
    const std::array<float, 3> p = pixel(x, y);
    EXPECT_TRUE(above ? blueish(p) : greenish(p)) << what << ": " << text(p) << "\n" << Joined(run.lines);
  }
}

// The value of a pixel's first channel in an EXR file; -1 when it cannot be read.
float ExrValue(const fs::path& file, int x, int y) {
  OIIO::ImageBuf image(file.string());
  if (!image.read(0, 0, true, OIIO::TypeDesc::FLOAT)) return -1;
  const OIIO::ROI region = image.roi();
  if (x < region.xbegin || x >= region.xend || y < region.ybegin || y >= region.yend) return -1;
  return image.getchannel(x, y, 0, 0);
}

// The background example's sky carries an object mask: its AOV is 1 where the camera sees the
// background and 0 on the sphere. With the sphere half transparent, masks that blend by opacity
// are covered as the colour is: the sphere's front and back surfaces each cover half of what
// lies behind them, three quarters together, so the sky's mask shows a quarter through the
// sphere and the sphere's own mask three quarters; masks that do not blend hold the front
// surface's value whole (the sky's 0, the sphere's 1).
TEST(ExampleDocuments, TheSkysObjectMaskCoversTheBackgroundAndBlendsThroughASurface) {
  constexpr int kNetworkMaterial = 1033991, kRendererShaderNode = 1033990, kEntryParameter = 200;
  constexpr int kRootSurfacePort = 537905099, kObjectMaskTag = 1034693;
  constexpr int kDriverObject = 1030141, kAovObject = 1030369, kExrDriver = 9504161, kRgb = 5;
  constexpr const char* kBlendOpacity = "2101";
  const auto aov = [&](const char* name, const fs::path& file) {
    return json{{"type", kAovObject},
                {"name", name},
                {"parameters", {{"104", kRgb}, {"105", true}, {"106", {{"file", file.string()}}}, {"202", false}}}};
  };
  struct Case {
    const char* name;
    bool half;   // the sphere half transparent
    bool blend;  // both masks blend by opacity
    float skyOnSphere, sphereOnSphere;
  };
  for (const Case& c : {Case{"opaque", false, false, 0.0f, 1.0f}, Case{"whole", true, false, 0.0f, 1.0f},
                        Case{"blended", true, true, 0.25f, 0.75f}}) {
    const testsupport::RunFolder folder(std::string("background_mask_") + c.name);
    json document = ReadExample("background_mask");
    json& sky = ObjectNamed(document, "Sky");
    sky["tags"][0]["parameters"][kBlendOpacity] = c.blend;
    json& sphere = ObjectNamed(document, "Sphere");
    sphere["tags"].push_back(json{{"type", kObjectMaskTag},
                                  {"name", "Sphere mask"},
                                  {"parameters", {{"2100", "sphere_mask"}, {"2107", 0}, {kBlendOpacity, c.blend}}}});
    if (c.half) {
      const json surface = {{"type", kRendererShaderNode},
                            {"name", "Surface"},
                            {"position", {400, 100, 0}},
                            {"parameters", {{std::to_string(kEntryParameter), NameId("standard_surface")},
                                            {std::to_string(NameId("standard_surface", "opacity")), {0.5, 0.5, 0.5}}}}};
      document["materials"].push_back(
          {{"type", kNetworkMaterial},
           {"name", "Half"},
           {"graph", {{"nodes", {surface}}, {"connections", {{{"from", "Surface"}, {"to", nullptr}, {"input", kRootSurfacePort}}}}}}});
      sphere["tags"][1]["material"] = "Half";
    }
    const fs::path skyFile = folder.path / "sky.exr", sphereFile = folder.path / "sphere.exr";
    document["objects"].push_back({{"type", kDriverObject},
                                   {"name", "EXR"},
                                   {"parameters", {{"101", kExrDriver}, {"103", true}, {"105", false}}},
                                   {"children", {aov("sky_mask", skyFile), aov("sphere_mask", sphereFile)}}});
    const fs::path file = folder.path / "mask.json";
    std::ofstream(file) << document.dump(1);
    const auto run = RenderScript(file.string(), folder.path / "mask.png");
    ASSERT_EQ(run.status, 0) << c.name << "\n" << Joined(run.lines);
    // Each AOV's file carries its label.
    const fs::path skyWritten = folder.path / "sky_sky_mask.exr", sphereWritten = folder.path / "sphere_sphere_mask.exr";
    ASSERT_TRUE(fs::exists(skyWritten) && fs::exists(sphereWritten)) << c.name << "\n" << Joined(run.lines);
    EXPECT_NEAR(ExrValue(skyWritten, 2, 2), 1.0f, 1e-3f) << c.name << ": the background is masked";
    EXPECT_NEAR(ExrValue(sphereWritten, 2, 2), 0.0f, 1e-3f) << c.name;
    EXPECT_NEAR(ExrValue(skyWritten, 80, 60), c.skyOnSphere, 0.02f) << c.name;
    EXPECT_NEAR(ExrValue(sphereWritten, 80, 60), c.sphereOnSphere, 0.02f) << c.name;
  }
}

// Renders a copy of the examples folder's document: the files an example's drivers write
// beside it stay out of the source tree.
Picture RenderExample(const std::string& example, std::string& log) {
  const fs::path folder = testsupport::TempPath("examples_" + example), image = folder / (example + ".png");
  fs::remove_all(folder);
  fs::copy(std::string(TAMRIK_SOURCE_DIR) + "/examples", folder, fs::copy_options::recursive);
  const auto run = RenderScript((folder / (example + ".json")).string(), image);
  log = Joined(run.lines);
  EXPECT_EQ(run.status, 0) << example << "\n" << log;
  Picture picture(BaseBitmap::Alloc());
  const bool read = picture->InitFromFile(Filename(String(image.string()))) == IMAGERESULT_OK;
  fs::remove_all(folder);
  return read ? std::move(picture) : nullptr;
}

int Brightness(const Picture& picture, Int32 x, Int32 y) {
  std::uint16_t r = 0, g = 0, b = 0;
  picture->GetPixel(x, y, &r, &g, &b);
  return r + g + b;
}

// Lit examples: where the camera sees their objects, the objects are lit on average to more
// than a tenth of white (a light from behind or too weak a light leaves them near black).
TEST(ExampleDocuments, TheLitExamplesShowTheirObjectsLit) {
  for (const char* example : {"light_groups", "displaced_plane", "cube"}) {
    std::string log;
    const Picture picture = RenderExample(example, log);
    ASSERT_TRUE(picture) << example << "\n" << log;
    long sum = 0, covered = 0;
    for (Int32 y = 0; y < picture->GetBh(); ++y)
      for (Int32 x = 0; x < picture->GetBw(); ++x)
        if (picture->GetAlphaPixel(x, y) == 255) {
          sum += Brightness(picture, x, y);
          ++covered;
        }
    ASSERT_GT(covered, 100) << example;
    EXPECT_GT(sum / covered, 3 * 255 / 10) << example << "\n" << log;
  }
}

// The volume example reads the fog file beside it: the fog in the middle dims the lit wall
// behind it.
TEST(ExampleDocuments, TheVolumeExamplesFogDimsTheWallBehindIt) {
  std::string log;
  const Picture picture = RenderExample("vdb_volume", log);
  ASSERT_TRUE(picture) << log;
  EXPECT_EQ(log.find("cannot be read"), std::string::npos) << log;
  const Int32 mx = picture->GetBw() / 2, my = picture->GetBh() / 2;
  const int behind = Brightness(picture, mx, my), beside = Brightness(picture, 10, my);
  ASSERT_GT(beside, 60) << log;
  EXPECT_LT(behind, beside / 2) << log;
}

}  // namespace

}  // namespace example_documents_picture_test
