// Substance assets of a document through the `host` program: a host material's Substance
// shader and a node material's Substance node render the colour of their asset's output (the
// renderer reads the picture the plug-in bakes of it into the document's texture cache, which
// the image library reads back), and the conversion command turns the selected asset into a
// shader-network material whose surface the asset's outputs feed, which an object then wears in
// an interactive render. The texture cache: a material's swatch bakes into the user's folder, an
// edit of the asset in an interactive render bakes it again, and the flush-caches command removes
// the cache folders.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <filesystem>
#include <fstream>
#include <array>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/PictureFile.h"
#include "support/ProgramRun.h"
#include "support/RedPictureRender.h"
#include "support/RenderScript.h"

namespace substance_assets_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
namespace OIIO = OIIO_NAMESPACE;
using json = nlohmann::json;
using testsupport::Joined;

constexpr int kSubstanceShader = 1032171, kNetworkMaterial = 1033991, kConvertCommand = 1038816, kFlushCaches = 1034280;
constexpr int kFlushSubstanceCache = 1004;
constexpr int kBaseColourOutput = 7;

// The asset "Metal": a green base colour, a grey roughness, a normal map, a bump map and a
// height, each flat (selected), and the asset "Wood" (not selected) with a base colour of its own.
json Substances() {
  return json::parse(R"([
    {"name": "Metal", "selected": true, "graphs": [{"name": "metal", "outputs": [
      {"uid": 7, "name": "basecolor", "type": 1, "color": [0.1, 0.8, 0.1]},
      {"uid": 8, "name": "roughness", "type": 15, "color": [0.5, 0.5, 0.5]},
      {"uid": 9, "name": "normal", "type": 7, "color": [0.5, 0.5, 1.0]},
      {"uid": 10, "name": "bump", "type": 8, "color": [0.5, 0.5, 0.5]},
      {"uid": 11, "name": "height", "type": 9, "color": [0.5, 0.5, 0.5]}]}]},
    {"name": "Wood", "graphs": [{"name": "wood", "outputs": [{"uid": 3, "name": "basecolor", "type": 1, "color": [0.6, 0.3, 0.1]}]}]}
  ])");
}

json Cube(const char* name, double x, const char* material) {
  return {{"type", "cube"},
          {"name", name},
          {"position", {x, 0, 0}},
          {"parameters", {{"1100", {150, 150, 150}}}},
          {"tags", json::array({{{"type", "texture"}, {"name", "Texture"}, {"material", material}}})}};
}

// Left, a host material's Substance shader of "Metal"'s base colour; right, a node material's
// Substance node of "Wood"'s.
json TwoCubesDocument(const std::string& name) {
  json document = testsupport::CameraAndLightDocument(name);
  document["substances"] = Substances();
  const json host = {{"type", "material"},
                     {"name", "Host"},
                     {"parameters", {{"2100", {1, 1, 1}}, {"8000", {{"link", "Sub"}}}}},
                     {"shaders", json::array({{{"type", kSubstanceShader},
                                               {"name", "Sub"},
                                               {"parameters", {{"1000", {{"link", "Metal"}}}, {"1001", kBaseColourOutput}}}}})}};
  const json node = {
      {"type", "material"},
      {"name", "Node"},
      {"nodeGraphs",
       json::array({{{"space", "com.quandrel.ostrel.nodespace"},
                     {"nodes", json::array({{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}},
                                            {{"id", "surface"}, {"asset", "com.quandrel.ostrel.shader.standard_surface"}},
                                            {{"id", "sub"},
                                             {"asset", "com.quandrel.ostrel.shader.c4d_substance_shader"},
                                             {"ports", {{"asset", {{"link", "Wood"}}}, {"channel", 3}}}}})},
                     {"connections", json::array({{{"from", {"sub", "output"}}, {"to", {"surface", "base_color"}}},
                                                  {{"from", {"surface", "output"}}, {"to", {"material", "shader"}}}})}}})}};
  document["materials"] = json::array({host, node});
  document["objects"].push_back(Cube("Left", -150, "Host"));
  document["objects"].push_back(Cube("Right", 150, "Node"));
  return document;
}

// The colours of a picture's left and right cube.
std::pair<testsupport::Rgb, testsupport::Rgb> CubeColours(const fs::path& file) {
  const testsupport::Picture picture = testsupport::LoadPicture(file);
  if (!picture) return {};
  const Int32 quarter = picture->GetBw() / 4, middle = picture->GetBh() / 2;
  return {testsupport::PixelAt(picture, quarter, middle), testsupport::PixelAt(picture, 3 * quarter, middle)};
}

// The mean colour of a baked picture, read by the image library; none when it cannot be read.
std::optional<std::array<float, 3>> BakedColour(const fs::path& file) {
  OIIO::ImageBuf baked(file.string());
  if (!baked.read(0, 0, true, OIIO::TypeDesc::FLOAT)) return std::nullopt;
  const OIIO::ImageBufAlgo::PixelStats stats = OIIO::ImageBufAlgo::computePixelStats(baked);
  return std::array<float, 3>{stats.avg[0], stats.avg[1], stats.avg[2]};
}

// The texts the host's status bar showed, in their order (the host prints each new one).
std::vector<std::string> StatusTexts(const std::vector<std::string>& lines) {
  const std::string prefix = "host: status: ";
  std::vector<std::string> texts;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) texts.push_back(line.substr(prefix.size()));
  return texts;
}

// The files below a folder, one a line, for a failure's message.
std::string Listing(const fs::path& root) {
  std::string text;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(root, error))
    if (entry.is_regular_file(error)) text += fs::relative(entry.path(), root, error).string() + "\n";
  return text;
}

TEST(SubstanceAssetsPicture, AShaderAndANodeRenderTheirAssetsOutputBakedIntoTheTextureCache) {
  const testsupport::RunFolder folder("substance_assets");
  std::ofstream(folder.path / "substances.json") << TwoCubesDocument("substance_assets").dump(2);

  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-render", "substances.json", "-oimage", "substances.png", "-save", "saved.json"},
      folder.path.string());
  const std::string lines = Joined(run.lines);
  ASSERT_EQ(run.status, 0) << lines;
  const testsupport::Picture picture = testsupport::LoadPicture(folder.path / "substances.png");
  ASSERT_TRUE(picture) << lines;
  const Int32 quarter = picture->GetBw() / 4, middle = picture->GetBh() / 2;
  const testsupport::Rgb metal = testsupport::PixelAt(picture, quarter, middle);
  const testsupport::Rgb wood = testsupport::PixelAt(picture, 3 * quarter, middle);
  EXPECT_GT(metal.g, 2 * metal.r + 20) << "the metal's green base colour\n" << lines;
  EXPECT_GT(metal.g, 2 * metal.b + 20) << lines;
  EXPECT_GT(wood.r, wood.g + 20) << "the wood's brown\n" << lines;
  EXPECT_GT(wood.g, wood.b) << lines;

  // The baked pictures of the outputs, where the document lies, read by the image library.
  for (const auto& [file, channel] : {std::pair{"Metal_7.tif", 1}, std::pair{"Wood_3.tif", 0}}) {
    OIIO::ImageBuf baked((folder.path / "tex" / "substance_cache" / file).string());
    ASSERT_TRUE(baked.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << file << ": " << baked.geterror() << "\n" << lines;
    const OIIO::ImageBufAlgo::PixelStats stats = OIIO::ImageBufAlgo::computePixelStats(baked);
    EXPECT_GT(stats.avg[channel], 0.5f) << file;
  }

  // A scene export names the baked pictures alone and finds them through its texture search
  // folders.
  const auto exported = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                              "scene=substances.json;filename=scene.osc;format=osc;startFrame=0;endFrame=0"},
                                             folder.path.string());
  ASSERT_EQ(exported.status, 0) << Joined(exported.lines);
  std::ifstream sceneFile(folder.path / "scene.osc");
  const std::string scene((std::istreambuf_iterator<char>(sceneFile)), {});
  const std::string cache = (folder.path / "tex" / "substance_cache").string();
  EXPECT_NE(scene.find("\"Metal_7.tif\""), std::string::npos) << scene;
  EXPECT_EQ(scene.find(cache + "/Metal_7.tif"), std::string::npos) << scene;
  EXPECT_NE(scene.find(cache), std::string::npos) << "the cache among the search folders\n" << scene;

  // A save keeps the assets and the links to them.
  std::ifstream in(folder.path / "saved.json");
  const json saved = json::parse(in, nullptr, false);
  ASSERT_FALSE(saved.is_discarded()) << lines;
  EXPECT_EQ(saved["substances"], Substances()) << saved["substances"].dump(1);
  EXPECT_EQ(saved["materials"][0]["shaders"][0]["parameters"]["1000"], json({{"link", "Metal"}}));
  json nodeLink;
  for (const json& saved_node : saved["materials"][1]["nodeGraphs"][0]["nodes"])
    if (saved_node["asset"] == "com.quandrel.ostrel.shader.c4d_substance_shader") nodeLink = saved_node["ports"]["asset"];
  EXPECT_EQ(nodeLink, json({{"link", "Wood"}})) << saved["materials"][1].dump(1);
}

// The plug-in's user folder lies in the host's startup-write folder, below the run's temporary
// folder. A material's swatch is a preview: it bakes there, never beside the document, which a
// render does. The flush-caches command removes the cache folder of the document it runs on (none
// for the host's start document, which was never saved) and the user folder's, and the host's
// status bar tells its progress and its result.
TEST(SubstanceAssetsPicture, ASwatchBakesIntoTheUsersFolderAndTheFlushRemovesTheCacheFolders) {
  const testsupport::RunFolder folder("substance_user_cache");
  const fs::path temporary = folder.path / "host";
  fs::create_directories(temporary);
  const std::vector<std::string> environment = {"TMPDIR=" + temporary.string()};
  const fs::path userCache = temporary / "tamrik-host" / "prefs" / "2024" / "Tamrik" / "tex" / "substance_cache";
  const fs::path documentCache = folder.path / "tex" / "substance_cache";
  std::ofstream(folder.path / "substances.json") << TwoCubesDocument("substance_user_cache").dump(2);

  // The conversion makes "Metal" a shader-network material; the user clicks it in the material
  // manager, which renders its swatch. Then the document renders.
  std::ofstream(folder.path / "select.json") << R"({"steps": [{"select": "Metal"}]})";
  const auto baked = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", "substances.json", "-command",
                                           std::to_string(kConvertCommand), "-answers", "select.json", "-oimage", "substances.png"},
                                          folder.path.string(), environment);
  const std::string lines = Joined(baked.lines);
  ASSERT_EQ(baked.status, 0) << lines;
  const std::optional<std::array<float, 3>> swatch = BakedColour(userCache / "Metal_7.tif");
  ASSERT_TRUE(swatch) << "the swatch's bake in the user's folder\n" << lines << Listing(folder.path);
  EXPECT_GT((*swatch)[1], 0.5f) << "the metal's green";
  for (const char* file : {"Metal_8.tif", "Metal_9.tif", "Metal_10.tif", "Metal_11.tif"})
    EXPECT_TRUE(fs::exists(userCache / file)) << file << "\n" << lines;
  EXPECT_FALSE(fs::exists(userCache / "Wood_3.tif")) << "the render bakes beside the document";
  for (const char* file : {"Metal_7.tif", "Wood_3.tif"}) EXPECT_TRUE(fs::exists(documentCache / file)) << file << "\n" << lines;
  EXPECT_FALSE(fs::exists(documentCache / "Metal_8.tif")) << "the swatch bakes in the user's folder alone";

  // On the start document only the user's folder is flushed; on the loaded one its own folder too.
  const auto unsaved = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-command", std::to_string(kFlushCaches) + ":" + std::to_string(kFlushSubstanceCache)},
      folder.path.string(), environment);
  ASSERT_EQ(unsaved.status, 0) << Joined(unsaved.lines);
  EXPECT_FALSE(fs::exists(userCache)) << Joined(unsaved.lines);
  EXPECT_TRUE(fs::exists(userCache.parent_path())) << "the flush removes the cache folder alone";
  EXPECT_TRUE(fs::exists(documentCache / "Metal_7.tif"));
  // The Substance flush first flushes the renderer's textures, which tells its own progress.
  EXPECT_EQ(StatusTexts(unsaved.lines),
            (std::vector<std::string>{"Flushing Substance texture cache...", "Flushing caches...",
                                      "Flush caches executed successfully",
                                      "Substance texture cache folder is removed successfully"}))
      << Joined(unsaved.lines);

  const auto loaded = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "substances.json", "-command",
                                            std::to_string(kFlushCaches)},
                                           folder.path.string(), environment);
  ASSERT_EQ(loaded.status, 0) << Joined(loaded.lines);
  EXPECT_FALSE(fs::exists(documentCache)) << Joined(loaded.lines);
  EXPECT_TRUE(fs::exists(folder.path / "tex"));
  EXPECT_EQ(StatusTexts(loaded.lines),
            (std::vector<std::string>{"Flushing caches...", "Flush caches executed successfully",
                                      "Flushing Substance texture cache...", "Flushing caches...",
                                      "Flush caches executed successfully",
                                      "Substance texture cache folder is removed successfully",
                                      "Flush caches executed successfully"}))
      << Joined(loaded.lines);

  // A document cache folder that is a link to another folder is left alone, and the status bar
  // says the flush failed instead of claiming success.
  const fs::path elsewhere = folder.path / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "keep.txt") << "kept";
  fs::create_directory_symlink(elsewhere, documentCache);
  const auto linked = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "substances.json", "-command",
                                            std::to_string(kFlushCaches)},
                                           folder.path.string(), environment);
  const std::string linkedLines = Joined(linked.lines);
  EXPECT_TRUE(fs::exists(elsewhere / "keep.txt")) << linkedLines;
  EXPECT_NE(linkedLines.find("Flush Caches | Failed to delete folder: "), std::string::npos) << linkedLines;
  const std::vector<std::string> failed = StatusTexts(linked.lines);
  ASSERT_GE(failed.size(), 2u) << linkedLines;
  EXPECT_EQ(failed[failed.size() - 2], "Flush Substance texture cache failed") << linkedLines;
  EXPECT_EQ(failed.back(), "Flush caches failed") << linkedLines;
}

// A command run alone, with no user in its windows, is followed by the host's idle time too: the
// material manager shows the network material the conversion made, and its swatch bakes the
// asset into the user's folder.
TEST(SubstanceAssetsPicture, TheSwatchOfTheMaterialACommandMadeRendersOnceTheHostIdles) {
  const testsupport::RunFolder folder("substance_command_swatch");
  const fs::path temporary = folder.path / "host";
  fs::create_directories(temporary);
  const fs::path userCache = temporary / "tamrik-host" / "prefs" / "2024" / "Tamrik" / "tex" / "substance_cache";
  std::ofstream(folder.path / "substances.json") << TwoCubesDocument("substance_command_swatch").dump(2);
  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", "substances.json", "-command", std::to_string(kConvertCommand)},
      folder.path.string(), {"TMPDIR=" + temporary.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::optional<std::array<float, 3>> swatch = BakedColour(userCache / "Metal_7.tif");
  ASSERT_TRUE(swatch) << "the swatch's bake in the user's folder\n" << Joined(run.lines) << Listing(folder.path);
  EXPECT_GT((*swatch)[1], 0.5f) << "the metal's green";
}

// The user loads an asset into the host's start document, which was never saved, makes it a
// material and puts it on a new cube in an interactive render: with no document folder the
// asset's pictures bake into the user's folder, and the cube shows the asset's colour.
TEST(SubstanceAssetsPicture, AnAssetOfTheUnsavedStartDocumentBakesIntoTheUsersFolder) {
  const testsupport::RunFolder folder("substance_unsaved");
  const fs::path temporary = folder.path / "host";
  fs::create_directories(temporary);
  const fs::path userCache = temporary / "tamrik-host" / "prefs" / "2024" / "Tamrik" / "tex" / "substance_cache";
  json cube = Cube("Box", 0, "Metal");
  cube["position"] = {0, 0, 600};
  const json light = {{"type", 5102}, {"name", "Light"}, {"position", {0, 300, 0}}};
  const json edits = {{"edits", json::array({{{"edit", "loadSubstance"}, {"loadSubstance", Substances()[0]}},
                                             {{"edit", "command"}, {"command", kConvertCommand}},
                                             {{"edit", "add"}, {"add", light}},
                                             {{"edit", "add"}, {"add", cube}}})}};
  std::ofstream(folder.path / "edits.json") << edits.dump();
  const auto session = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ipr", "-edits", "edits.json", "-oimage", "ipr.png"},
                                            folder.path.string(), {"TMPDIR=" + temporary.string()});
  const std::string lines = Joined(session.lines);
  ASSERT_EQ(session.status, 0) << lines;
  const std::optional<std::array<float, 3>> baked = BakedColour(userCache / "Metal_7.tif");
  ASSERT_TRUE(baked) << "the bake in the user's folder\n" << lines << Listing(folder.path);
  EXPECT_GT((*baked)[1], 0.5f) << "the metal's green";
  EXPECT_FALSE(fs::exists(folder.path / "tex")) << "nothing bakes beside the program's working folder";
  const testsupport::Picture picture = testsupport::LoadPicture(folder.path / "ipr_0004.png");
  ASSERT_TRUE(picture) << lines;
  const testsupport::Rgb centre = testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
  EXPECT_GT(centre.g, 2 * centre.r + 20) << "the asset's green on the cube\n" << lines;

  // An asset the library cannot read ends the session with the edit's place.
  std::ofstream(folder.path / "broken.json")
      << json{{"edits", json::array({{{"edit", "loadSubstance"},
                                      {"loadSubstance", {{"name", "Bad"}, {"graphs", {{{"name", "g"}, {"outputs", {{{"uid", "x"}}}}}}}}}}})}}
             .dump();
  const auto broken = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ipr", "-edits", "broken.json", "-oimage", "broken.png"},
                                           folder.path.string(), {"TMPDIR=" + temporary.string()});
  EXPECT_EQ(broken.status, 1) << Joined(broken.lines);
  EXPECT_NE(Joined(broken.lines).find("edits[0].loadSubstance.graphs[0].outputs[0]: expected an object with a whole-number \"uid\""),
            std::string::npos)
      << Joined(broken.lines);
}

// The user changes an asset's inputs in an interactive render: the shader and the node of that
// asset bake their picture again and the render shows the new colour.
TEST(SubstanceAssetsPicture, AnEditOfTheAssetBakesItsPictureAgainInAnInteractiveRender) {
  const testsupport::RunFolder folder("substance_rebake");
  std::ofstream(folder.path / "substances.json") << TwoCubesDocument("substance_rebake").dump(2);
  const json edits = {{"edits", json::array({{{"edit", "substance"}, {"substance", "Metal"}, {"outputs", {{"7", {0.8, 0.1, 0.1}}}}},
                                             {{"edit", "substance"}, {"substance", "Wood"}, {"outputs", {{"3", {0.1, 0.1, 0.8}}}}}})}};
  std::ofstream(folder.path / "edits.json") << edits.dump();
  const auto session = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", "substances.json", "-ipr", "-edits", "edits.json", "-oimage", "ipr.png"},
      folder.path.string());
  const std::string lines = Joined(session.lines);
  ASSERT_EQ(session.status, 0) << lines;
  const auto [greenMetal, brownWood] = CubeColours(folder.path / "ipr_0000.png");
  const auto [redMetal, brownStill] = CubeColours(folder.path / "ipr_0001.png");
  const auto [redStill, blueWood] = CubeColours(folder.path / "ipr_0002.png");
  EXPECT_GT(greenMetal.g, 2 * greenMetal.r + 20) << lines;
  EXPECT_GT(brownWood.r, brownWood.b + 20) << lines;
  EXPECT_GT(redMetal.r, 2 * redMetal.g + 20) << "the metal's new red\n" << lines;
  EXPECT_GT(brownStill.r, brownStill.b + 20) << "the wood is not edited yet";
  EXPECT_GT(redStill.r, 2 * redStill.g + 20);
  EXPECT_GT(blueWood.b, 2 * blueWood.r + 20) << "the wood's new blue\n" << lines;
  const fs::path cache = folder.path / "tex" / "substance_cache";
  const std::optional<std::array<float, 3>> metal = BakedColour(cache / "Metal_7.tif"), wood = BakedColour(cache / "Wood_3.tif");
  ASSERT_TRUE(metal && wood) << lines;
  EXPECT_GT((*metal)[0], 0.5f);
  EXPECT_GT((*wood)[2], 0.5f);

  // An output the asset lacks ends the session with the edit's place.
  std::ofstream(folder.path / "missing.json")
      << json{{"edits", json::array({{{"edit", "substance"}, {"substance", "Metal"}, {"outputs", {{"99", {1, 0, 0}}}}}})}}.dump();
  const auto missing = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", "substances.json", "-ipr", "-edits", "missing.json", "-oimage", "missing.png"},
      folder.path.string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(Joined(missing.lines).find("host: edits[0].outputs.99: the asset \"Metal\" has no output 99"), std::string::npos)
      << Joined(missing.lines);
}

// The selected asset becomes a shader-network material named after it, first among the
// materials, with a texture node per output feeding the surface; the asset nobody selected
// makes none. In an interactive render the cube then wears it and shows the asset's green.
TEST(SubstanceAssetsPicture, TheConversionCommandMakesTheSelectedAssetANetworkMaterial) {
  const testsupport::RunFolder folder("substance_conversion");
  std::ifstream example(testsupport::kCubeExample);
  json document = json::parse(example, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  document["substances"] = Substances();
  std::ofstream(folder.path / "document.json") << document.dump(2);

  const auto converted = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "document.json", "-command",
                                               std::to_string(kConvertCommand), "-save", "converted.json"},
                                              folder.path.string());
  ASSERT_EQ(converted.status, 0) << Joined(converted.lines);
  std::ifstream in(folder.path / "converted.json");
  const json saved = json::parse(in, nullptr, false);
  ASSERT_FALSE(saved.is_discarded());
  ASSERT_EQ(saved["materials"].size(), 2u) << saved["materials"].dump(1);
  const json& material = saved["materials"][0];
  EXPECT_EQ(material["name"], "Metal");
  EXPECT_EQ(material["type"], kNetworkMaterial);
  std::set<std::string> nodes;
  for (const json& gv : material["graph"]["nodes"]) nodes.insert(gv["name"].get<std::string>());
  // The bump's and the normal map's texture nodes are both "normal", the displacement's texture
  // node shares its node's name: a saved graph names them apart.
  EXPECT_EQ(nodes, (std::set<std::string>{"main", "base", "roughness", "bump", "normal_map", "normal", "normal 2", "displacement",
                                          "displacement 2"}))
      << material["graph"].dump(1);
  // The surface and the displacement feed the material; the normal map feeds the bump, which
  // feeds the surface's normal.
  std::set<std::string> wires;
  for (const json& c : material["graph"]["connections"])
    wires.insert(c["from"].get<std::string>() + " > " + (c["to"].is_null() ? std::string("root") : c["to"].get<std::string>()));
  for (const char* wire : {"main > root", "displacement > root", "bump > main", "normal_map > bump", "base > main"})
    EXPECT_EQ(wires.count(wire), 1u) << wire << "\n" << material["graph"].dump(1);

  const fs::path edits = folder.path / "edits.json";
  std::ofstream(edits) << json{{"edits",
                                json::array({{{"edit", "window"}, {"steps", json::array({{{"command", kConvertCommand}}})}},
                                             {{"edit", "material"}, {"object", "Cube"}, {"material", "Metal"}}})}}
                              .dump();
  const auto session = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", "document.json", "-ipr", "-edits",
                                             edits.string(), "-oimage", "ipr.png"},
                                            folder.path.string());
  ASSERT_EQ(session.status, 0) << Joined(session.lines);
  const auto centre = [&](const char* file) {
    const testsupport::Picture picture = testsupport::LoadPicture(folder.path / file);
    EXPECT_TRUE(picture) << file << "\n" << Joined(session.lines);
    return picture ? testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2) : testsupport::Rgb{};
  };
  const testsupport::Rgb red = centre("ipr_0000.png"), green = centre("ipr_0002.png");
  EXPECT_GT(red.r, 2 * red.g) << "the cube's own red first";
  EXPECT_GT(green.g, 2 * green.r) << "the asset's green base colour\n" << Joined(session.lines);
}

}  // namespace

}  // namespace substance_assets_picture_test
