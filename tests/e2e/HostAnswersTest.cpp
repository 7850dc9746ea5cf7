// Commands whose windows an answers file works (-command ID -answers FILE): the examples run
// through the `host` program in a folder of their own and write what they should, read back
// by readers nobody here wrote where the format has one; answers that name what the window
// does not have fail the run with the step and the reason.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/HashName.h"
#include "support/OrangeTextureCube.h"
#include "support/OutsideReaders.h"
#include "support/RenderScript.h"

namespace host_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

using testsupport::RunFolder;

// `host` on a document with one command and its answers, in the folder (relative file names
// of the answers land there); extra arguments follow.
testsupport::ProgramRun RunCommand(const std::string& document, const char* command, const std::string& answers,
                                   const fs::path& folder, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR, "-load", kExamples + document, "-command", command,
                                "-answers", answers};
  args.insert(args.end(), extra.begin(), extra.end());
  return testsupport::RunHost(args, folder.string());
}

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

TEST(HostAnswers, TheBakeWindowWritesTheSelectedCubeAsAnObj) {
  const RunFolder folder("answers_bake");
  const auto run = RunCommand("cube_selected.json", "1051627", kExamples + "answers/bake_geometry.json", folder.path);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const fs::path obj = folder.path / "cube.obj";
  ASSERT_TRUE(fs::exists(obj)) << Joined(run.lines);
  // The 200 cm cube in the window's default unit, centimetres: corners at +-100.
  std::ifstream in(obj);
  int vertices = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("v ", 0) != 0) continue;
    std::istringstream values(line.substr(2));
    for (double value = 0; values >> value;) EXPECT_DOUBLE_EQ(std::fabs(value), 100.0) << line;
    ++vertices;
  }
  EXPECT_EQ(vertices, 8);

  RUN_OUTSIDE_READER(reader, "obj_summary.mjs", {obj.string()});
  ASSERT_EQ(reader.run.status, 0) << Joined(reader.run.lines);
  const json summary = json::parse(Joined(reader.run.lines));
  ASSERT_EQ(summary["objects"].size(), 1u) << summary.dump(1);
  const json& cube = summary["objects"][0];
  EXPECT_EQ(cube["positions"], 8) << summary.dump(1);
  EXPECT_EQ(cube["triangles"], 12) << summary.dump(1);
  EXPECT_EQ(cube["normals"], true) << "the answers switched normals on";
}

// The object list of the bake texture window takes the plane the answers drop on it; the bake
// runs on the window's thread, which the program waits for.
TEST(HostAnswers, TheBakeTextureWindowBakesTheDroppedPlane) {
  const RunFolder folder("answers_bake_texture");
  const auto run = RunCommand("bake.json", "1041323", kExamples + "answers/bake_texture.json", folder.path);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const fs::path image = folder.path / "Plane.png";
  ASSERT_TRUE(fs::exists(image)) << Joined(run.lines);
  BaseBitmap* picture = BaseBitmap::Alloc();
  ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK);
  EXPECT_EQ(picture->GetBw(), 32);
  std::uint16_t r = 0, g = 0, b = 0;
  picture->GetPixel(16, 16, &r, &g, &b);
  BaseBitmap::Free(picture);
  EXPECT_GT(r, 2 * g) << "the plane's red material";
  EXPECT_GT(r, 2 * b);
  // The image was renamed into place: no temporary file is left beside it.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.path)) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"Plane.png"});
}

TEST(HostAnswers, TheSceneExportWindowWritesAUsdFileAUsdReaderReads) {
  const RunFolder folder("answers_scene");
  const auto run = RunCommand("cube.json", "1032533", kExamples + "answers/scene_export.json", folder.path);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const fs::path scene = folder.path / "cube.usda";
  ASSERT_TRUE(fs::exists(scene)) << Joined(run.lines);

  RUN_OUTSIDE_READER(reader, "usd_summary.mjs", {scene.string()});
  ASSERT_EQ(reader.run.status, 0) << Joined(reader.run.lines);
  const json summary = json::parse(Joined(reader.run.lines));
  std::map<std::string, json> meshes;
  for (const json& mesh : summary["meshes"]) meshes[mesh["path"].get<std::string>()] = mesh;
  ASSERT_TRUE(meshes.count("/Cube")) << summary.dump(1);
  EXPECT_EQ(meshes["/Cube"]["positions"], 8);
  EXPECT_EQ(meshes["/Cube"]["triangles"], 12);
  // The cube's red material, bound to it.
  ASSERT_EQ(summary["materials"].size(), 1u) << summary.dump(1);
  const auto red = summary["materials"][0]["diffuseColor"].get<std::vector<double>>();
  ASSERT_EQ(red.size(), 3u);
  EXPECT_GT(red[0], 4 * red[1]) << summary.dump(1);
}

// The program waits for the work a command's window left running: an export pressed without
// a wait step once ended the run before its thread had written the file.
TEST(HostAnswers, AnExportPressedWithoutAWaitStepIsWaitedFor) {
  const RunFolder folder("answers_no_wait");
  const fs::path answers = folder.path / "answers.json";
  std::ofstream(answers) << R"({"steps": [
      {"dialog": "Ostrel Scene Export", "set": 1001, "value": "cube.usda"},
      {"dialog": "Ostrel Scene Export", "set": 5020, "value": false},
      {"dialog": "Ostrel Scene Export", "press": 4001}]})";
  const auto run = RunCommand("cube.json", "1032533", answers.string(), folder.path);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(fs::exists(folder.path / "cube.usda")) << Joined(run.lines);
}

TEST(HostAnswers, TheNodeEditorWritesTheSelectedNodeAsATexture) {
  const RunFolder folder("answers_texture");
  const auto run = RunCommand("node_texture.json", "1059139", kExamples + "answers/write_texture.json", folder.path);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const fs::path texture = folder.path / "flat.png";
  ASSERT_TRUE(fs::exists(texture)) << Joined(run.lines);
  // The file holds what its suffix says (the window's format once wrote TIFF data into it).
  auto reader = OIIO::ImageInput::open(texture.string());
  ASSERT_TRUE(reader) << OIIO::geterror();
  EXPECT_STREQ(reader->format_name(), "png");
  reader.reset();
  BaseBitmap* picture = BaseBitmap::Alloc();
  ASSERT_EQ(picture->InitFromFile(Filename(String(texture.string()))), IMAGERESULT_OK);
  EXPECT_EQ(picture->GetBw(), 32);
  EXPECT_EQ(picture->GetBh(), 16);
  std::uint16_t r = 0, g = 0, b = 0;
  picture->GetPixel(16, 8, &r, &g, &b);
  BaseBitmap::Free(picture);
  // The flat node's colour (0.9, 0.1, 0.1), unlit, in the colour manager's narrow space: an
  // 8-bit texture holds it sRGB-encoded.
  EXPECT_NEAR(r, 243, 4);
  EXPECT_NEAR(g, 89, 4);
  EXPECT_NEAR(b, 89, 4);
}

// The Tx manager, told to switch after creating (its default settings, which convert the
// texture to the rendering space), creates the cube's texture's .tx file and points the
// bitmap at the file it wrote: the saved document names a file that exists, and its render
// shows the texture, not the missing-texture colour.
TEST(HostAnswers, TheTxManagerSwitchesATextureToTheTxFileItWrote) {
  const RunFolder folder("answers_tx");
  testsupport::WriteOrangeTextureCube(folder.path);
  std::ofstream(folder.path / "answers.json") << R"({"steps": [
      {"dialog": "Tx Manager", "set": 1027, "value": true},
      {"dialog": "Tx Manager", "press": 1007},
      {"dialog": "Tx Manager", "press": 1014}]})";
  const fs::path saved = folder.path / "after.json";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", (folder.path / "quad.json").string(),
                                         "-command", "1034460", "-answers", (folder.path / "answers.json").string(),
                                         "-save", saved.string()},
                                        folder.path.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::string texture;
  const json after = ReadJson(saved);
  for (const json& material : after["materials"])
    for (const json& shader : material.value("shaders", json::array()))
      if (shader["name"] == "Quad") texture = shader["parameters"]["1000"]["file"].get<std::string>();
  ASSERT_NE(texture.find(".tx"), std::string::npos) << "switched to the .tx file: " << texture;
  const fs::path written = fs::path(texture).is_absolute() ? fs::path(texture) : folder.path / texture;
  EXPECT_TRUE(fs::exists(written)) << texture;

  const fs::path picture = folder.path / "after.png";
  const auto render = testsupport::RenderScript(saved.string(), picture, {"-ostrelLogToConsole", "on"});
  ASSERT_EQ(render.status, 0) << Joined(render.lines);
  for (const std::string& line : render.lines) EXPECT_EQ(line.find("missing-texture"), std::string::npos) << line;
  // The lit orange (red over green over blue), as the PNG itself renders it.
  const fs::path fromPng = folder.path / "before.png";
  ASSERT_EQ(testsupport::RenderScript((folder.path / "quad.json").string(), fromPng).status, 0);
  auto centre = [](const fs::path& file) {
    BaseBitmap* image = BaseBitmap::Alloc();
    std::array<std::uint16_t, 3> rgb{};
    if (image->InitFromFile(Filename(String(file.string()))) == IMAGERESULT_OK) image->GetPixel(160, 120, &rgb[0], &rgb[1], &rgb[2]);
    BaseBitmap::Free(image);
    return rgb;
  };
  const auto tx = centre(picture);
  const auto png = centre(fromPng);
  EXPECT_GT(tx[0], tx[1]) << tx[0] << " " << tx[1] << " " << tx[2];
  EXPECT_GT(tx[1], tx[2]) << tx[0] << " " << tx[1] << " " << tx[2];
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(tx[c], png[c], 2) << "channel " << c;
}

TEST(HostAnswers, TheLightManagerRenamesAGroupAndAddsOneThroughItsModalDialog) {
  const RunFolder folder("answers_lights");
  const fs::path saved = folder.path / "after.json";
  const auto run = RunCommand("light_groups.json", "1039255", kExamples + "answers/light_groups.json", folder.path,
                              {"-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const json document = ReadJson(saved);
  ASSERT_TRUE(document.is_object()) << Joined(run.lines);
  std::map<std::string, std::string> groups;
  for (const json& object : document["objects"])
    if (object["parameters"].contains("9011")) groups[object["name"]] = object["parameters"]["9011"];
  EXPECT_EQ(groups, (std::map<std::string, std::string>{{"Key Light", "rim"}, {"Fill Light", "fill"}}));
  // The key light's intensity ("point_light.intensity", 1920590149) typed beyond its
  // slider's range (0 to 10): a typed value keeps.
  for (const json& object : document["objects"])
    if (object["name"] == "Key Light") { EXPECT_EQ(object["parameters"]["1920590149"], 25.0); }
  // The document's group records hold the renamed group and the one added, no longer the old name.
  const std::string settings = document["settings"].dump();
  EXPECT_NE(settings.find("\"rim\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"spare\""), std::string::npos) << settings;
  EXPECT_EQ(settings.find("\"key\""), std::string::npos) << settings;
}

// The light manager's rename reaches every light mixer of the render settings: the layer of
// the old group goes on under the new name with its own intensity, the other layer stays.
TEST(HostAnswers, ARenamedLightGroupRenamesTheLightMixersLayerAndKeepsItsMix) {
  const RunFolder folder("answers_light_mixer");
  json document = ReadJson(kExamples + "light_groups.json");
  // Layer fields: 10000 + 50 * layer + field (0 the group's name, 1 its intensity); the mixer
  // has its layers already ("imager_light_mixer.initialized", 2048287847), so it keeps them.
  const json mixerValues = {{"101", 1284065973}, {"2048287847", true}, {"10000", "key"}, {"10001", 2.5}, {"10050", "fill"}};
  document["renderData"][0]["videoPosts"].push_back(
      {{"type", 1055310},
       {"name", "Mixer"},
       {"shaders", json::array({{{"type", 1055723}, {"name", "Mixer"}, {"parameters", mixerValues}}})}});
  const fs::path loaded = folder.path / "mixer.json", saved = folder.path / "after.json";
  std::ofstream(loaded) << document.dump(1);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", loaded.string(), "-command", "1039255",
                                         "-answers", kExamples + "answers/light_groups.json", "-save", saved.string()},
                                        folder.path.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const json after = ReadJson(saved);
  ASSERT_TRUE(after.is_object()) << Joined(run.lines);
  const json* mixer = nullptr;
  for (const json& post : after["renderData"][0]["videoPosts"])
    if (post.value("name", "") == "Mixer") mixer = &post;
  ASSERT_NE(mixer, nullptr) << after["renderData"].dump(1);
  const json& values = (*mixer)["shaders"][0]["parameters"];
  std::map<std::string, double> layers;  // name -> intensity
  for (int layer = 0; values.value(std::to_string(10000 + 50 * layer), "") != ""; ++layer)
    layers[values[std::to_string(10000 + 50 * layer)]] = values.value(std::to_string(10001 + 50 * layer), 1.0);
  EXPECT_EQ(layers, (std::map<std::string, double>{{"fill", 1.0}, {"rim", 2.5}})) << values.dump(1);
}

// A host light's row in the light manager's grid: its intensity cell writes the light's own
// intensity and gives the light the renderer's tag it had none of; its exposure cell then
// writes the point light's exposure on that tag.
TEST(HostAnswers, TheLightManagersGridWritesAHostLightAndItsNewTag) {
  const RunFolder folder("answers_host_light");
  json document = ReadJson(kExamples + "light_groups.json");
  for (json& object : document["objects"])
    if (object["name"] == "Fill Light") {
      object = json::object();
      object["type"] = "light";
      object["name"] = "Lamp";
      object["position"] = json::array({300, 200, -400});
      object["parameters"] = {{"90002", 0}, {"9011", "fill"}};
    }
  const fs::path loaded = folder.path / "lamp.json", answers = folder.path / "answers.json", saved = folder.path / "after.json";
  std::ofstream(loaded) << document.dump(1);
  // The grid's rows are 20 gadgets apart from 1000: the "fill" group is row 0, its lamp row 1;
  // intensity and exposure are the row's gadgets 6 and 7.
  std::ofstream(answers) << R"({ "steps": [
    { "dialog": "Ostrel Light Manager", "set": 1026, "value": 2.5 },
    { "dialog": "Ostrel Light Manager", "set": 1027, "value": 1.5 },
    { "dialog": "Ostrel Light Manager", "close": true } ] })";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", loaded.string(), "-command", "1039255",
                                         "-answers", answers.string(), "-save", saved.string()},
                                        folder.path.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const json after = ReadJson(saved);
  ASSERT_TRUE(after.is_object()) << Joined(run.lines);
  const json* lamp = nullptr;
  for (const json& object : after["objects"])
    if (object["name"] == "Lamp") lamp = &object;
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ((*lamp)["parameters"].value("90001", 0.0), 2.5) << "the host light's intensity";
  constexpr int kOstrelTag = 1029989;
  const json* tag = nullptr;
  if (lamp->contains("tags"))
    for (const json& t : (*lamp)["tags"])
      if (t.value("type", 0) == kOstrelTag) tag = &t;
  ASSERT_NE(tag, nullptr) << "the light got the renderer's tag";
  EXPECT_EQ((*tag)["parameters"].value(std::to_string(NameId("point_light", "exposure")), 0.0), 1.5);
}

// The grid's rows of a sky and of an object with a mesh-light tag write the renderer's skydome
// and mesh-light parameters: the sky's on the sky itself, the mesh light's on its tag.
TEST(HostAnswers, TheLightManagersGridWritesASkyAndAMeshLight) {
  const RunFolder folder("answers_sky_mesh_light");
  json document = ReadJson(kExamples + "light_groups.json");
  json objects = json::array();
  for (json& object : document["objects"])
    if (object["type"] == "camera" || object["type"] == "cube") objects.push_back(object);
  for (json& object : objects)
    if (object["type"] == "cube") object["tags"].push_back({{"type", 1032418}, {"name", "Glow"}});
  objects.push_back({{"type", 1034624}, {"name", "Sky"}});
  document["objects"] = objects;
  const fs::path loaded = folder.path / "lights.json", answers = folder.path / "answers.json", saved = folder.path / "after.json";
  std::ofstream(loaded) << document.dump(1);
  // Row 0 is the group, row 1 the cube's mesh light, row 2 the sky (rows 20 gadgets apart from
  // 1000; intensity and exposure are a row's gadgets 6 and 7).
  std::ofstream(answers) << R"({ "steps": [
    { "dialog": "Ostrel Light Manager", "set": 1026, "value": 2.5 },
    { "dialog": "Ostrel Light Manager", "set": 1027, "value": 0.5 },
    { "dialog": "Ostrel Light Manager", "set": 1046, "value": 3.5 },
    { "dialog": "Ostrel Light Manager", "set": 1047, "value": 1.5 },
    { "dialog": "Ostrel Light Manager", "close": true } ] })";
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", loaded.string(), "-command", "1039255",
                                         "-answers", answers.string(), "-save", saved.string()},
                                        folder.path.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const json after = ReadJson(saved);
  ASSERT_TRUE(after.is_object()) << Joined(run.lines);
  json glow, sky;
  for (const json& object : after["objects"]) {
    if (object["name"] == "Sky") sky = object["parameters"];
    for (const json& tag : object.value("tags", json::array()))
      if (tag.value("type", 0) == 1032418) glow = tag["parameters"];
  }
  ASSERT_TRUE(glow.is_object() && sky.is_object()) << after["objects"].dump(1);
  EXPECT_EQ(glow.value(std::to_string(NameId("mesh_light", "intensity")), 0.0), 2.5) << glow.dump();
  EXPECT_EQ(glow.value(std::to_string(NameId("mesh_light", "exposure")), 0.0), 0.5) << glow.dump();
  EXPECT_EQ(sky.value(std::to_string(NameId("skydome_light", "intensity")), 0.0), 3.5) << sky.dump();
  EXPECT_EQ(sky.value(std::to_string(NameId("skydome_light", "exposure")), 0.0), 1.5) << sky.dump();
}

// The light manager's other edits: Alt+G moves the selected light into a new group, the
// Delete key removes the selected group (its lights fall back to the default group), "Create
// Default Groups" gives each light of the default group a group of its own, and a group's mute
// switch mutes it; the saved document keeps all of it.
TEST(HostAnswers, TheLightManagerMovesDeletesSplitsAndMutesGroups) {
  const RunFolder folder("answers_light_edits");
  const fs::path answers = folder.path / "answers.json";
  // 1078: the mute switch of the grid's fourth row, the group "moved" (1000 + 20 * row + 18).
  std::ofstream(answers) << R"({"steps": [
      {"dialog": "Ostrel Light Manager", "tree": 200, "row": "Key Light", "click": true},
      {"dialog": "Ostrel Light Manager", "key": "G", "qualifiers": ["alt"]},
      {"dialog": "Add new light group", "set": 201, "value": "moved"},
      {"dialog": "Add new light group", "press": 300},
      {"dialog": "Ostrel Light Manager", "tree": 200, "row": "key", "click": true},
      {"dialog": "Ostrel Light Manager", "key": "Delete", "in": 200},
      {"dialog": "Ostrel Light Manager", "tree": 200, "row": "fill", "click": true},
      {"dialog": "Ostrel Light Manager", "key": "Delete", "in": 200},
      {"dialog": "Ostrel Light Manager", "press": 207},
      {"dialog": "Ostrel Light Manager", "press": 1078},
      {"dialog": "Ostrel Light Manager", "close": true}]})";
  const fs::path saved = folder.path / "after.json";
  const auto run = RunCommand("light_groups.json", "1039255", answers.string(), folder.path, {"-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const json document = ReadJson(saved);
  ASSERT_TRUE(document.is_object()) << Joined(run.lines);
  std::map<std::string, std::string> lightGroups;
  for (const json& object : document["objects"])
    if (object["parameters"].contains("9011")) lightGroups[object["name"]] = object["parameters"]["9011"];
  EXPECT_EQ(lightGroups, (std::map<std::string, std::string>{{"Key Light", "moved"}, {"Fill Light", "Fill_Light"}}));
  // The group records (name 100, mute 101) in the renderer's document settings.
  std::map<std::string, int> records;
  for (const auto& [id, group] : document["settings"]["2"]["1029988"]["container"]["1056240"]["container"].items())
    records[group["container"]["100"]] = group["container"]["101"];
  EXPECT_EQ(records, (std::map<std::string, int>{{"default", 0}, {"moved", 1}, {"Fill_Light", 0}}))
      << document["settings"].dump(1);
}

TEST(HostAnswers, AnswersNamingWhatTheWindowDoesNotHaveFailTheRun) {
  struct Case {
    const char* steps;
    const char* message;
  };
  const Case cases[] = {
      {R"({"dialog": "Ostrel Bake Geometry", "press": 999})",
       "steps[0]: the dialog \"Ostrel Bake Geometry\" (1051627) has no gadget 999"},
      {R"({"dialog": "Ostrel Bake Geometry", "press": 1000}, {"dialog": "Bake Textures", "press": 1})",
       "steps[1]: no open dialog \"Bake Textures\" (open: \"Ostrel Bake Geometry\" (1051627))"},
      {R"({"dialog": "Ostrel Bake Geometry", "set": 205, "value": "yes"})",
       "steps[0]: the gadget 205 of \"Ostrel Bake Geometry\" (1051627) takes true or false"},
      {R"({"dialog": "Ostrel Bake Geometry", "drop": 1000, "element": "Cone"})",
       "steps[0]: the document has no object, tag, material, graph node or video post named \"Cone\""},
      {R"({"dialog": "Ostrel Bake Geometry", "drop": 1000, "element": "Cube"})",
       "steps[0]: the gadget 1000 of \"Ostrel Bake Geometry\" (1051627) is a button, which takes no drop"},
      {R"({"dialog": "Ostrel Bake Geometry", "close": true}, {"command": 999999})",
       "steps[1]: the host has no command 999999"},
  };
  const RunFolder folder("answers_bad");
  const fs::path saved = folder.path / "never.json";
  for (const Case& c : cases) {
    const fs::path answers = folder.path / "answers.json";
    std::ofstream(answers) << "{\"steps\": [" << c.steps << "]}";
    const auto run = RunCommand("cube_selected.json", "1051627", answers.string(), folder.path, {"-save", saved.string()});
    EXPECT_EQ(run.status, 1) << c.steps;
    const std::string expected = "host: answers file \"" + answers.string() + "\": " + c.message;
    EXPECT_NE(Joined(run.lines).find(expected), std::string::npos) << expected << "\n" << Joined(run.lines);
    EXPECT_FALSE(fs::exists(saved)) << "nothing is saved after a failed step";
  }
  // A malformed file is refused before the command runs, and so is one standing alone (acting
  // on the document's elements, before any command).
  const fs::path malformed = folder.path / "malformed.json";
  std::ofstream(malformed) << R"({"steps": [{"dialog": "A"}]})";
  const auto run = RunCommand("cube_selected.json", "1051627", malformed.string(), folder.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(Joined(run.lines).find("steps[0]: has no action"), std::string::npos) << Joined(run.lines);
  const auto alone = testsupport::RunHost({"-answers", malformed.string(), "-command", "1051627"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_NE(Joined(alone.lines).find("steps[0]: has no action"), std::string::npos) << Joined(alone.lines);
}

}  // namespace

}  // namespace host_answers_test
