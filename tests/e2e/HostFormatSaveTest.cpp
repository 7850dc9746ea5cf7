// A save in the host's own format through the `host` program keeps the whole document: loaded
// back and saved as JSON it is the document the JSON save writes (tags with their data, points,
// polygons and segments, the frames and the rate, tracks, Substance assets, particle groups,
// render settings), it renders the same picture, and what it still cannot keep is named, each
// part, and counted in the save's closing warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/PictureFile.h"
#include "support/ProgramRun.h"
#include "support/RedPictureRender.h"

namespace host_format_save_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using json = nlohmann::json;
using testsupport::Joined;

json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

std::size_t LinesWith(const testsupport::ProgramRun& run, const std::string& text) {
  std::size_t count = 0;
  for (const std::string& line : run.lines) count += line.find(text) != std::string::npos;
  return count;
}

// A document with something in every part the JSON document form keeps beside materials and
// objects: a quad wearing a Substance asset's colour through a texture tag, with a vertex map,
// a polygon selection, a UVW tag and vertex colours, moved by a track to where it is at frame
// 5 of 0..60 at 30 frames a second; a red cube; a spline of two segments; a particle system
// with a group and a subgroup.
json FullDocument() {
  json document = testsupport::CameraAndLightDocument("full");
  document.update({{"fps", 30}, {"frame", 5}, {"minFrame", 0}, {"maxFrame", 60}});
  document["substances"] = json::parse(R"([{"name": "Metal", "selected": true, "graphs": [{"name": "metal", "outputs": [
      {"uid": 7, "name": "basecolor", "type": 1, "color": [0.1, 0.8, 0.1]}]}]}])");
  document["materials"] = json::parse(R"([
      {"type": "material", "name": "Host", "parameters": {"2100": [1, 1, 1], "8000": {"link": "Sub"}},
       "shaders": [{"type": 1032171, "name": "Sub", "parameters": {"1000": {"link": "Metal"}, "1001": 7}}]},
      {"type": "material", "name": "Red", "parameters": {"2100": [0.9, 0.05, 0.05]}}])");
  for (const json& object : json::parse(R"([
      {"type": "polygon", "name": "Quad", "position": [400, 0, 0],
       "points": [[-150, -150, 150], [150, -150, 150], [150, 150, 150], [-150, 150, 150]], "polygons": [[3, 2, 1, 0]],
       "tracks": [{"id": [903, 1000], "keys": [{"frame": 0, "value": -250}, {"frame": 10, "value": -50}]}],
       "tags": [{"type": "texture", "name": "Texture", "material": "Host"},
                {"type": 5682, "name": "Weights", "values": [0, 0.25, 0.5, 1]},
                {"type": 5673, "name": "Front", "elements": [0]},
                {"type": 5671, "name": "UVW"},
                {"type": 431000045, "name": "Paint", "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 1, 0.5]]}]},
      {"type": "cube", "name": "Right", "position": [200, 0, 0], "parameters": {"1100": [150, 150, 150]},
       "tags": [{"type": "texture", "name": "Texture", "material": "Red"}]},
      {"type": "spline", "name": "Path", "points": [[0, 0, 0], [10, 0, 0], [20, 5, 0], [30, 5, 0], [40, 0, 0]],
       "segments": [{"count": 2, "closed": false}, {"count": 3, "closed": true}]},
      {"type": 1030371, "name": "TP", "parameters": {"492453792": 0}}])"))
    document["objects"].push_back(object);
  document["particleGroups"] = json::parse(R"([
      {"name": "Sparks", "particles": [{"position": [1, 2, 3]}, {"position": [4, 5, 6], "size": 2.5}],
       "groups": [{"name": "Embers", "particles": [{"position": [7, 8, 9]}]}]}])");
  return document;
}

}  // namespace

// A document the JSON form keeps whole is kept whole in the host's own format: nothing is
// named as left out, and the document loaded back holds the tags' data, the points and the
// render settings of the user's.
TEST(HostFormatSave, KeepsTagsOwnDataAndRenderSettingsAndNamesOnlyWhatItCannotKeep) {
  const testsupport::RunFolder folder("host_format_save");
  const json document = json::parse(R"({
      "renderData": [{"name": "Final", "active": true}],
      "materials": [{"type": "material", "name": "Red"}],
      "objects": [
        {"type": "polygon", "name": "Quad",
         "points": [[0, 0, 0], [100, 0, 0], [100, 100, 0], [0, 100, 0]], "polygons": [[0, 1, 2, 3]],
         "tags": [{"type": "texture", "name": "Paint", "material": "Red"},
                  {"type": 5682, "name": "Weights", "values": [0, 0.25, 0.5, 1]},
                  {"type": 5673, "name": "Front", "elements": [0]},
                  {"type": 5671, "name": "UVW"}],
         "children": [{"type": "cube", "name": "Whole"}]}]})");
  std::ofstream(folder.path / "tagged.json") << document.dump(2);

  const auto run = testsupport::RunHost({"-load", "tagged.json", "-save", "tagged.c4d"}, folder.path.string());
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_EQ(LinesWith(run, "Not saved"), 0u) << Joined(run.lines);
  EXPECT_EQ(LinesWith(run, "saved without"), 0u) << Joined(run.lines);
  const auto back = testsupport::RunHost({"-load", "tagged.c4d", "-save", "back.json"}, folder.path.string());
  ASSERT_EQ(back.status, 0) << Joined(back.lines);
  const json saved = ReadJson(folder.path / "back.json");
  ASSERT_TRUE(saved.is_object()) << Joined(back.lines);
  const json& quad = saved["objects"][0];
  EXPECT_EQ(quad["points"], document["objects"][0]["points"]);
  EXPECT_EQ(quad["polygons"], document["objects"][0]["polygons"]);
  ASSERT_EQ(quad["tags"].size(), 4u) << quad.dump();
  EXPECT_EQ(quad["tags"][0]["material"], "Red");
  EXPECT_EQ(quad["tags"][1]["values"], json({0, 0.25, 0.5, 1}));
  EXPECT_EQ(quad["tags"][2]["elements"], json({0}));
  EXPECT_EQ(quad["tags"][3]["name"], "UVW");
  EXPECT_EQ(quad["children"][0]["name"], "Whole");
  ASSERT_EQ(saved["renderData"].size(), 1u);
  EXPECT_EQ(saved["renderData"][0]["name"], "Final");

  // What neither form can keep (a link to the unnamed segment tag a spline keeps as its
  // "segments") is named and counted in the closing warning; the file is still written.
  std::ofstream(folder.path / "spline.json") << R"({"objects": [{"type": "spline", "name": "S",
      "points": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]], "segments": [2, 2]},
      {"type": "null", "name": "B", "parameters": {"9999": {"link": ""}}}]})";
  const auto lossy = testsupport::RunHost({"-load", "spline.json", "-save", "spline.c4d"}, folder.path.string());
  EXPECT_EQ(lossy.status, 0) << Joined(lossy.lines);
  EXPECT_EQ(LinesWith(lossy, "Not saved in the document: \"B\" (type 5140) value 9999: a link to an element without a name"), 1u)
      << Joined(lossy.lines);
  EXPECT_EQ(LinesWith(lossy, "Not saved in the document"), 1u) << Joined(lossy.lines);
  EXPECT_EQ(LinesWith(lossy, "Warning: document \"spline.c4d\" saved without 1 part of it that its format cannot keep (named above)"), 1u)
      << Joined(lossy.lines);
  EXPECT_TRUE(std::filesystem::exists(folder.path / "spline.c4d")) << "what the format keeps is saved";
}

// The whole document through the host's own format: loaded back and saved as JSON it is the
// document the JSON save of the original writes, and it renders the same picture (the quad in
// the asset's green where its track puts it at the document's frame, the cube in red).
TEST(HostFormatSave, ADocumentLoadedBackIsTheJsonSavesDocumentAndRendersTheSamePicture) {
  const testsupport::RunFolder folder("host_format_full");
  std::ofstream(folder.path / "full.json") << FullDocument().dump(2);
  const std::string plugins = TAMRIK_PLUGINS_DIR;

  const auto direct = testsupport::RunHost({"-plugins", plugins, "-load", "full.json", "-save", "direct.json"}, folder.path.string());
  ASSERT_EQ(direct.status, 0) << Joined(direct.lines);
  const auto binary = testsupport::RunHost({"-plugins", plugins, "-load", "full.json", "-save", "full.c4d"}, folder.path.string());
  ASSERT_EQ(binary.status, 0) << Joined(binary.lines);
  EXPECT_EQ(LinesWith(binary, "Not saved"), 0u) << Joined(binary.lines);
  const auto back = testsupport::RunHost({"-plugins", plugins, "-load", "full.c4d", "-save", "back.json"}, folder.path.string());
  ASSERT_EQ(back.status, 0) << Joined(back.lines);
  const json expected = ReadJson(folder.path / "direct.json"), loaded = ReadJson(folder.path / "back.json");
  ASSERT_TRUE(expected.is_object() && loaded.is_object()) << Joined(direct.lines) << Joined(back.lines);
  for (const char* part : {"fps", "frame", "minFrame", "maxFrame", "substances", "particleGroups", "materials", "objects", "renderData"})
    EXPECT_TRUE(expected.contains(part)) << part << " in the JSON save";
  EXPECT_EQ(loaded, expected) << "from the host's own format:\n" << loaded.dump(1) << "\nthe JSON save:\n" << expected.dump(1);

  const auto render = [&](const std::string& file, const std::string& image) {
    const auto run = testsupport::RunHost({"-plugins", plugins, "-render", file, "-oimage", image}, folder.path.string());
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    return testsupport::LoadPicture(folder.path / image);
  };
  const testsupport::Picture fromJson = render("full.json", "json.png"), fromBinary = render("full.c4d", "binary.png");
  ASSERT_TRUE(fromJson && fromBinary);
  ASSERT_EQ(fromJson->GetBw(), fromBinary->GetBw());
  ASSERT_EQ(fromJson->GetBh(), fromBinary->GetBh());
  int green = 0, red = 0, differing = 0;
  for (Int32 y = 0; y < fromJson->GetBh(); ++y)
    for (Int32 x = 0; x < fromJson->GetBw(); ++x) {
      const testsupport::Rgb a = testsupport::PixelAt(fromJson, x, y), b = testsupport::PixelAt(fromBinary, x, y);
      if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2) ++differing;
      green += b.g > 2 * b.r + 20 && b.g > 2 * b.b + 20;
      red += b.r > 2 * b.g + 20 && b.r > 2 * b.b + 20;
    }
  EXPECT_EQ(differing, 0) << "pixels that differ between the two renders";
  EXPECT_GT(green, 100) << "the quad in the asset's green";
  EXPECT_GT(red, 100) << "the red cube";
  // At frame 5 the track puts the quad at x = -150, left of the middle: its green is there,
  // not at x = 400 where its parameter alone would put it (off to the right).
  const testsupport::Rgb left = testsupport::PixelAt(fromBinary, fromBinary->GetBw() / 4, fromBinary->GetBh() / 2);
  EXPECT_GT(left.g, 2 * left.r + 20) << "the quad where its track puts it";
}

// A document with an empty link in a container (the renderer light's target) saved in the
// host's own format, loaded back and saved again, gives the same bytes.
TEST(HostFormatSave, ASaveOfALoadedDocumentHoldsTheSameBytes) {
  const testsupport::RunFolder folder("host_format_stable");
  std::ofstream(folder.path / "lit.json") << testsupport::CameraAndLightDocument("lit").dump(2);
  const std::string plugins = TAMRIK_PLUGINS_DIR;
  for (const auto& [from, to] : {std::pair{"lit.json", "first.c4d"}, std::pair{"first.c4d", "second.c4d"}}) {
    const auto run = testsupport::RunHost({"-plugins", plugins, "-load", from, "-save", to}, folder.path.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
  }
  const auto bytes = [&](const char* name) {
    std::ifstream in(folder.path / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  ASSERT_FALSE(bytes("first.c4d").empty());
  EXPECT_EQ(bytes("second.c4d"), bytes("first.c4d"));
}

}  // namespace host_format_save_test
