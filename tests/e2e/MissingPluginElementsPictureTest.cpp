// A document made where other plug-ins were installed, through the `host` program: its
// material, shader and video post of plug-ins that are not installed here are kept as the host
// keeps such elements, each named on loading; the picture shows what the installed plug-ins
// render, and a save writes the kept elements back as the document held them, in a JSON
// document and in the host's own format alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/PictureFile.h"
#include "support/ProgramRun.h"
#include "support/RedPictureRender.h"
#include "support/RenderScript.h"

namespace missing_plugin_elements_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(MissingPluginElementsPicture, ADocumentWithThemRendersWhatItCanAndSavesThemBack) {
  const testsupport::RunFolder folder("missing_plugin_elements");
  json document = testsupport::CameraAndLightDocument("missing_plugin_elements");
  const json material = json::parse(R"({"type": 1099001, "name": "Foreign", "parameters": {"2000": 0.5, "7": "wood"},
      "shaders": [{"type": 1099002, "name": "Grain", "parameters": {"3": 4}}], "pluginData": {"level": 2, "bytes": "Bwg="}})");
  const json shader = json::parse(R"({"type": 1099002, "name": "Speckle", "parameters": {"10": [0.25, 0.5, 1.0]},
      "pluginData": {"level": 0, "bytes": "CQ=="}})");
  const json post = json::parse(R"({"type": 1099003, "name": "Glow", "parameters": {"1": 3, "2": 0.75}, "shaders": [],
      "pluginData": {"level": 5, "bytes": "Cgs="}})");
  json red = testsupport::RedMaterials()[0];
  red["shaders"] = json::array({shader});
  document["materials"] = json::array({red, material});
  document["renderData"][0]["videoPosts"].push_back(post);
  const auto cube = [](const char* name, double x, const char* textured) {
    return json{{"type", "cube"},
                {"name", name},
                {"position", {x, 0, 0}},
                {"parameters", {{"1100", {150, 150, 150}}}},
                {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", textured}}})}};
  };
  document["objects"].push_back(cube("Red cube", -150, "Red"));
  document["objects"].push_back(cube("Foreign cube", 150, "Foreign"));
  std::ofstream(folder.path / "foreign.json") << document.dump(2);

  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", "foreign.json", "-oimage", "foreign.png",
                                         "-save", "saved.json"},
                                        folder.path.string());
  const std::string lines = Joined(run.lines);
  EXPECT_EQ(run.status, 0) << lines;
  for (const char* named : {"\"Foreign\" is a material of type 1099001", "\"Grain\" is a shader of type 1099002",
                            "\"Speckle\" is a shader of type 1099002", "\"Glow\" is a video post of type 1099003"})
    EXPECT_NE(lines.find(std::string(named) + ", which no installed plug-in provides; it is kept as it was"), std::string::npos)
        << named << "\n" << lines;
  // The red cube is red (its material's foreign shader feeds nothing); the cube of the foreign
  // material is there, in the renderer's default grey.
  const testsupport::Picture picture = testsupport::LoadPicture(folder.path / "foreign.png");
  ASSERT_TRUE(picture) << lines;
  const Int32 quarter = picture->GetBw() / 4, middle = picture->GetBh() / 2;
  const testsupport::Rgb left = testsupport::PixelAt(picture, quarter, middle);
  const testsupport::Rgb right = testsupport::PixelAt(picture, 3 * quarter, middle);
  EXPECT_GT(left.r, 2 * left.g + 40) << lines;
  EXPECT_GT(right.r, 60) << lines;
  EXPECT_EQ(right.r, right.g);
  EXPECT_EQ(right.g, right.b);

  std::ifstream in(folder.path / "saved.json");
  const json saved = json::parse(in, nullptr, false);
  ASSERT_FALSE(saved.is_discarded()) << lines;
  EXPECT_EQ(saved["materials"][1], material) << saved["materials"].dump(1);
  EXPECT_EQ(saved["materials"][0]["shaders"], json::array({shader})) << saved["materials"].dump(1);
  EXPECT_EQ(saved["renderData"][0]["videoPosts"][1], post) << saved["renderData"].dump(1);
}

// Saved in the host's own format where the fluid plug-in is installed, then opened and saved
// again where it is not: the fluid container, and a material and shader of a plug-in installed
// nowhere, are kept (each named), the elements after them are read, and the second file holds
// the same bytes as the first. Where the fluid plug-in is installed again, the document shows
// what a host with it saves of the first document.
TEST(MissingPluginElementsPicture, TheyCrossTheHostsOwnFormatUnchanged) {
  const testsupport::RunFolder folder("missing_plugin_elements_binary");
  const fs::path withoutFluids = folder.path / "plugins-without-fluids";
  fs::create_directories(withoutFluids);
  for (const fs::directory_entry& entry : fs::directory_iterator(TAMRIK_PLUGINS_DIR))
    if (entry.path().filename() != "turbulencefd") fs::create_directory_symlink(entry.path(), withoutFluids / entry.path().filename());
  const json material = json::parse(R"({"type": 1099001, "name": "Foreign", "parameters": {"2000": 0.5, "7": "wood"},
      "shaders": [{"type": 1099002, "name": "Grain", "parameters": {"3": 4}}], "pluginData": {"level": 2, "bytes": "Bwg="}})");
  const json document = {
      {"materials", json::array({material, {{"type", "material"}, {"name", "After"}}})},
      {"objects", json::array({{{"type", 1023131}, {"name", "Fluid"}, {"position", {10, 20, 30}}, {"parameters", {{"1003", 2}}},
                                {"children", json::array({{{"type", "cube"}, {"name", "Inside"}}})}},
                               {{"type", "cube"}, {"name", "After"}, {"position", {0, 50, 0}}}})}};
  std::ofstream(folder.path / "made.json") << document.dump(2);
  const auto save = [&](const fs::path& plugins, const char* from, const char* to) {
    const auto run = testsupport::RunHost({"-plugins", plugins.string(), "-load", from, "-save", to}, folder.path.string());
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    return Joined(run.lines);
  };
  save(TAMRIK_PLUGINS_DIR, "made.json", "made-here.json");
  save(TAMRIK_PLUGINS_DIR, "made.json", "first.c4d");
  const std::string first = FileBytes(folder.path / "first.c4d");
  ASSERT_EQ(first.rfind("TKELDOC", 0), 0u) << "the host's own format";

  const std::string lines = save(withoutFluids, "first.c4d", "second.c4d");
  for (const char* named : {"objects[0]: \"Fluid\" is an object of type 1023131", "materials[0]: \"Foreign\" is a material of type 1099001",
                            "materials[0].shaders[0]: \"Grain\" is a shader of type 1099002"})
    EXPECT_NE(lines.find(std::string(named) + ", which no installed plug-in provides; it is kept as it was"), std::string::npos)
        << named << "\n" << lines;
  EXPECT_EQ(FileBytes(folder.path / "second.c4d"), first);

  save(TAMRIK_PLUGINS_DIR, "second.c4d", "back.json");
  std::ifstream here(folder.path / "made-here.json"), back(folder.path / "back.json");
  const json madeHere = json::parse(here, nullptr, false), saved = json::parse(back, nullptr, false);
  ASSERT_FALSE(saved.is_discarded());
  EXPECT_EQ(saved["materials"][0], material) << saved["materials"].dump(1);
  EXPECT_EQ(saved["materials"][1], madeHere["materials"][1]) << saved["materials"].dump(1);
  EXPECT_EQ(saved["objects"], madeHere["objects"]) << saved["objects"].dump(1) << "\n" << madeHere["objects"].dump(1);
  EXPECT_EQ(saved["objects"][0]["parameters"]["903"], json({10, 20, 30})) << "the placement is kept";
}

}  // namespace missing_plugin_elements_picture_test
