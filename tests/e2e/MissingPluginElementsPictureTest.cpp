// A document made where other plug-ins were installed, through the `host` program: its
// material, shader and video post of plug-ins that are not installed here, and values of their
// data types, are kept as the host keeps them, each named on loading; the picture shows what the installed plug-ins
// render, and a save writes the kept elements back as the document held them, in a JSON
// document and in the host's own format alike.
#include <gtest/gtest.h>

#include <OpenImageIO/strutil.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// A value of a data type as the host's typed stream stores it, in the form a plug-in of the
// type writes it (its data level, then a text): tag 14 and the type, a block (tag 15, its size),
// inside it tag 4 and the level, tag 10, the text's size and the text.
json ValueOfDataType(std::int32_t type, std::int32_t level, const std::string& text) {
  std::string bytes;
  const auto put = [&bytes](unsigned char tag, const void* data, std::size_t size) {
    bytes.push_back(static_cast<char>(tag));
    bytes.append(static_cast<const char*>(data), size);
  };
  std::string block;
  block.push_back(4);
  block.append(reinterpret_cast<const char*>(&level), 4);
  const std::int64_t length = static_cast<std::int64_t>(text.size());
  block.push_back(10);
  block.append(reinterpret_cast<const char*>(&length), 8);
  block += text;
  const std::int64_t blockSize = static_cast<std::int64_t>(block.size());
  put(14, &type, 4);
  put(15, &blockSize, 8);
  bytes += block;
  return {{"data", {{"type", type}, {"bytes", OIIO::Strutil::base64_encode(bytes)}}}};
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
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

// Values of data types of plug-ins that are not installed, in a material and an object: the
// document loads, each type is named once, the material still renders its own colour, and a
// save (JSON, and the host's own format and back) writes the values as the document held them.
TEST(MissingPluginElementsPicture, ValuesOfDataTypesNobodyProvidesAreKept) {
  const testsupport::RunFolder folder("missing_plugin_data_types");
  const json oak = ValueOfDataType(1099010, 3, "oak"), elm = ValueOfDataType(1099010, 1, "elm"),
             ash = ValueOfDataType(1099011, 0, "ash");
  json document = testsupport::CameraAndLightDocument("missing_plugin_data_types");
  document["materials"] = testsupport::RedMaterials();
  document["materials"][0]["parameters"]["990001"] = oak;
  json wall = testsupport::RedWall();
  wall["parameters"] = {{"990002", elm}, {"990003", ash}};
  document["objects"].push_back(wall);
  std::ofstream(folder.path / "kept.json") << document.dump(2);

  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", "kept.json", "-oimage", "kept.png",
                                         "-save", "saved.json"},
                                        folder.path.string());
  const std::string lines = Joined(run.lines);
  ASSERT_EQ(run.status, 0) << lines;
  for (const char* type : {"1099010", "1099011"})
    EXPECT_EQ(Occurrences(lines, std::string("values of data type ") + type +
                                     ", which no installed plug-in provides, are kept as they were"),
              1u)
        << type << "\n" << lines;
  const testsupport::Picture picture = testsupport::LoadPicture(folder.path / "kept.png");
  ASSERT_TRUE(picture) << lines;
  const testsupport::Rgb middle = testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
  EXPECT_GT(middle.r, 2 * middle.g + 40) << lines;
  EXPECT_GT(middle.r, 2 * middle.b + 40) << lines;

  // The three values as a saved document holds them (null where one is missing).
  const auto heldValues = [&](const char* file) {
    std::ifstream in(folder.path / file);
    const json saved = json::parse(in, nullptr, false);
    json values = json::array({nullptr, nullptr, nullptr});
    if (!saved.is_object()) return values;
    values[0] = saved.value(json::json_pointer("/materials/0/parameters/990001"), json());
    for (const json& object : saved.value("objects", json::array()))
      if (object.value("name", "") == "Wall") {
        values[1] = object.value(json::json_pointer("/parameters/990002"), json());
        values[2] = object.value(json::json_pointer("/parameters/990003"), json());
      }
    return values;
  };
  const json expected = json::array({oak, elm, ash});
  EXPECT_EQ(heldValues("saved.json"), expected);

  const auto save = [&](const char* from, const char* to) {
    const auto again = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", from, "-save", to}, folder.path.string());
    EXPECT_EQ(again.status, 0) << Joined(again.lines);
    return Joined(again.lines);
  };
  // Through the host's own format twice: saved, opened (the type named again) and saved again.
  save("kept.json", "first.c4d");
  EXPECT_NE(save("first.c4d", "second.c4d").find("values of data type 1099011, which no installed plug-in provides"),
            std::string::npos);
  save("second.c4d", "back.json");
  EXPECT_EQ(heldValues("back.json"), expected);
}

}  // namespace missing_plugin_elements_picture_test
