// The plug-in's small dialogs as its users reach them through the `host` program: the colour
// space chooser from the texture manager's context menu, and the information window of the
// node editor's help. The answers work them as a user would; the saved document and the
// console show what they did.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "support/OrangeTextureCube.h"
#include "support/RenderScript.h"

namespace small_dialogs_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

// `host -load DOC -command ID -answers STEPS -save after.json` in the folder.
testsupport::ProgramRun RunCommand(const fs::path& folder, const fs::path& document, const char* command,
                                   const std::string& steps) {
  std::ofstream(folder / "answers.json") << R"({"steps": [)" << steps << "]}";
  return testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-command", command, "-answers",
                               (folder / "answers.json").string(), "-save", (folder / "after.json").string()},
                              folder.string());
}

// The bitmap's colour profile as saved (2017: 0 embedded, the default, 1 linear, 2 sRGB); -1
// without the bitmap.
int SavedProfile(const fs::path& saved) {
  const json document = ReadJson(saved);
  for (const json& material : document["materials"])
    for (const json& shader : material.value("shaders", json::array()))
      if (shader.value("name", "") == "Quad") return shader["parameters"].value("2017", 0);
  return -1;
}

std::array<std::uint16_t, 3> Centre(const fs::path& picture) {
  std::array<std::uint16_t, 3> rgb{};
  BaseBitmap* image = BaseBitmap::Alloc();
  if (image->InitFromFile(Filename(String(picture.string()))) == IMAGERESULT_OK)
    image->GetPixel(160, 120, &rgb[0], &rgb[1], &rgb[2]);
  BaseBitmap::Free(image);
  return rgb;
}

TEST(SmallDialogsAnswers, TheTextureManagersContextMenuChoosesATexturesColourSpace) {
  const RunFolder folder("small_dialogs_colour_space");
  const fs::path document = testsupport::WriteOrangeTextureCube(folder.path);
  // The texture's row (the manager shows one), its context menu, the chooser it opens.
  const std::string open = R"({"dialog": "Tx Manager", "tree": 1009, "row": "", "click": true},
      {"dialog": "Tx Manager", "tree": 1009, "row": "", "contextMenu": "Replace Color Space..."},
      {"dialog": "Select color space", "read": 202}, )";
  std::array<std::uint16_t, 3> centre[2];
  const struct {
    const char* answer;
    int profile;
  } cases[] = {{R"({"dialog": "Select color space", "set": 203, "value": 1}, {"dialog": 1055042, "press": 301})", 0},
               {R"({"dialog": "Select color space", "set": 203, "value": 1}, {"dialog": 1055042, "press": 300})", 1}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].answer);
    const auto run = RunCommand(folder.path, document, "1034460", open + cases[i].answer);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_TRUE(Has(run.lines, "the gadget 202 of \"Select color space\" (1055042) shows \"C4D Bitmap Color space\""))
        << Joined(run.lines);
    EXPECT_EQ(SavedProfile(folder.path / "after.json"), cases[i].profile) << "Cancel keeps the profile, OK takes Linear";
    const fs::path picture = folder.path / ("after" + std::to_string(i) + ".png");
    const auto render = testsupport::RenderScript((folder.path / "after.json").string(), picture);
    ASSERT_EQ(render.status, 0) << Joined(render.lines);
    centre[i] = Centre(picture);
  }
  // Read as linear, the orange's 8-bit values are not decoded from sRGB: a brighter orange.
  EXPECT_GT(centre[1][0], centre[0][0] + 5) << centre[0][0] << " -> " << centre[1][0];
  EXPECT_GT(centre[1][1], centre[0][1] + 5) << centre[0][1] << " -> " << centre[1][1];
  EXPECT_GT(centre[1][0], centre[1][1]);
}

// Two textures: the manager's rows share their name (an untiled texture's state tag is empty),
// so the answers tell them apart by the file their "Asset" column shows. Only the chosen
// texture's colour space changes.
TEST(SmallDialogsAnswers, ATextureManagerRowIsFoundByTheFileItShows) {
  const RunFolder folder("small_dialogs_two_textures");
  const fs::path document = testsupport::WriteOrangeTextureCube(folder.path);
  fs::copy_file(folder.path / "quad.png", folder.path / "other.png");
  json cube = ReadJson(document);
  json second = cube["materials"][0];
  second["name"] = "Other";
  second["shaders"][0]["name"] = "Other";
  second["shaders"][0]["parameters"]["1000"]["file"] = "other.png";
  second["parameters"]["8000"]["link"] = "Other";
  cube["materials"].push_back(second);
  std::ofstream(document) << cube.dump(2);
  const auto run = RunCommand(folder.path, document, "1034460", R"(
      {"dialog": "Tx Manager", "tree": 1009, "row": "other.png", "column": 1, "click": true},
      {"dialog": "Tx Manager", "tree": 1009, "row": "other.png", "column": 1, "contextMenu": "Replace Color Space..."},
      {"dialog": "Select color space", "set": 203, "value": 1}, {"dialog": 1055042, "press": 300})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const json after = ReadJson(folder.path / "after.json");
  std::vector<std::pair<std::string, int>> profiles;
  for (const json& material : after["materials"])
    for (const json& shader : material.value("shaders", json::array()))
      profiles.emplace_back(shader.value("name", ""), shader["parameters"].value("2017", 0));
  EXPECT_EQ(profiles, (std::vector<std::pair<std::string, int>>{{"Quad", 0}, {"Other", 1}}));

  // A file no row shows fails the run and names what the column shows.
  const auto wrong = RunCommand(folder.path, document, "1034460",
                                R"({"dialog": "Tx Manager", "tree": 1009, "row": "none.png", "column": 1, "click": true})");
  EXPECT_EQ(wrong.status, 1) << Joined(wrong.lines);
  EXPECT_TRUE(Has(wrong.lines, "shows no row \"none.png\" in column 1 (rows: ")) << Joined(wrong.lines);
  EXPECT_TRUE(Has(wrong.lines, "\"other.png\"")) << Joined(wrong.lines);
}

TEST(SmallDialogsAnswers, TheContextMenuStepNamesWhatTheMenuShows) {
  const RunFolder folder("small_dialogs_context_menu");
  const fs::path document = testsupport::WriteOrangeTextureCube(folder.path);
  const struct {
    const char* steps;
    const char* reason;
  } cases[] = {
      {R"({"dialog": "Tx Manager", "tree": 1009, "row": "", "contextMenu": "Paint"})",
       "the context menu of the row \"\" has no entry \"Paint\" (entries: "},
      // Nothing selected yet: the colour space of the selection cannot be replaced.
      {R"({"dialog": "Tx Manager", "tree": 1009, "row": "", "contextMenu": "Replace Color Space..."})",
       "the entry \"Replace Color Space...\" of the context menu of the row \"\" is disabled"},
      {R"({"dialog": "Tx Manager", "tree": 1009, "row": "", "contextMenu": "Open", "click": true})",
       "a tree step either clicks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const auto run = RunCommand(folder.path, document, "1034460", c.steps);
    EXPECT_EQ(run.status, 1) << Joined(run.lines);
    EXPECT_TRUE(Has(run.lines, c.reason)) << Joined(run.lines);
  }
}

TEST(SmallDialogsAnswers, TheNodeEditorsHelpListsEachShortcutWithItsSecondKeyUntilOkIsPressed) {
  const RunFolder folder("small_dialogs_help");
  const auto run = RunCommand(folder.path, kExamples + "cube.json", "1033989", R"(
      {"dialog": 1033989, "menu": "Info..."},
      {"dialog": "Ostrel Node Editor help", "read": 101},
      {"dialog": 1036154, "press": 102},
      {"dialog": 1033989, "close": true})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  // The shortcuts that share their first key read apart by their second.
  for (const char* line : {"shows \"=== Shortcuts ===\\n\\nAlt+W, 1: Connect to Shader Root\\n", "\\nAlt+W, T: Assign Texture\\n",
                           "\\nCtrl+Tab: Shader Search\\n", "\\nPage Down: Select the previous node\\n\\n=== Actions ===\\n"})
    EXPECT_TRUE(Has(run.lines, line)) << line << "\n" << Joined(run.lines);
}

// The chooser shows the kind of colour space the texture's shader takes: a shader that
// overrides its colour space gets the renderer's colour-space chooser, one of a document whose
// colours are managed by an OCIO configuration the list of the configuration's spaces.
TEST(SmallDialogsAnswers, TheChooserOfTheTexturesKindOfColourSpaceSetsIt) {
  const RunFolder folder("small_dialogs_colour_kinds");
  const fs::path cube = testsupport::WriteOrangeTextureCube(folder.path);
  const fs::path config = fs::path(TAMRIK_PLUGINS_DIR) / "tamrik" / "ostrel" / "ocio" / "configs" / "ostrel" / "config.ocio";
  const std::string open = R"({"dialog": "Tx Manager", "tree": 1009, "row": "", "click": true},
      {"dialog": "Tx Manager", "tree": 1009, "row": "", "contextMenu": "Replace Color Space..."}, )";
  const struct {
    const char* what;
    json shaderParameters, documentSettings;
    std::string steps;
    const char* label;   // the label of the chooser the dialog shows
    const char* saved;   // the shader's parameter that holds the choice
    json value;          // and its value
  } cases[] = {
      {"override", {{"10102", true}, {"10101", "sRGB"}}, json::object(),
       R"({"dialog": "Select color space", "read": 200}, {"dialog": "Select color space", "press": 201},
          {"popupMenu": "ACEScg"}, {"dialog": 1055042, "press": 300})",
       "the gadget 200 of \"Select color space\" (1055042) shows \"Color space\"", "10101", "ACEScg"},
      // The configuration's second space (the document numbers them from 1).
      {"OCIO", json::object(), {{"2", {{"50050", 1}, {"50030", {{"file", config.string()}}}}}},
       R"({"dialog": "Select color space", "read": 204}, {"dialog": "Select color space", "set": 205, "value": 2},
          {"dialog": 1055042, "press": 300})",
       "the gadget 204 of \"Select color space\" (1055042) shows \"C4D Bitmap Color space\"", "2019", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json document = ReadJson(cube);
    for (json& material : document["materials"])
      if (material["name"] == "Red") material["shaders"][0]["parameters"].update(c.shaderParameters);
    if (!c.documentSettings.empty()) document["settings"].update(c.documentSettings);
    const fs::path written = folder.path / (std::string(c.what) + ".json");
    std::ofstream(written) << document.dump(2);
    const auto run = RunCommand(folder.path, written, "1034460", open + c.steps);
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_TRUE(Has(run.lines, c.label)) << Joined(run.lines);
    const json after = ReadJson(folder.path / "after.json");
    json chosen;
    for (const json& material : after["materials"])
      for (const json& shader : material.value("shaders", json::array()))
        if (shader.value("name", "") == "Quad") chosen = shader["parameters"].value(c.saved, json());
    EXPECT_EQ(chosen, c.value) << after["materials"].dump();
  }
}


// In a document whose colours an OCIO configuration manages, the chooser's empty entry and the
// configuration's first space are told apart: the exported scene's image reads the first space
// by its name where it was chosen, and leaves the choice to the renderer ("auto") where the
// empty entry was.
TEST(SmallDialogsAnswers, TheFirstOcioSpaceIsNotTheEmptyEntry) {
  const RunFolder folder("small_dialogs_first_ocio_space");
  const fs::path config = fs::path(TAMRIK_PLUGINS_DIR) / "tamrik" / "ostrel" / "ocio" / "configs" / "ostrel" / "config.ocio";
  json document = ReadJson(testsupport::WriteOrangeTextureCube(folder.path));
  document["settings"]["2"] = {{"50050", 1}, {"50030", {{"file", config.string()}}}};
  const fs::path written = folder.path / "managed.json";
  std::ofstream(written) << document.dump(2);
  const struct {
    int entry;
    const char* space;  // the exported image's colour space
  } cases[] = {{1, "sRGB - Display"}, {0, "auto"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const auto run = RunCommand(folder.path, written, "1034460",
                                R"({"dialog": "Tx Manager", "tree": 1009, "row": "", "click": true},
          {"dialog": "Tx Manager", "tree": 1009, "row": "", "contextMenu": "Replace Color Space..."},
          {"dialog": "Select color space", "set": 205, "value": )" +
                                    std::to_string(c.entry) + R"(}, {"dialog": 1055042, "press": 300})");
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    const fs::path scene = folder.path / ("entry" + std::to_string(c.entry) + ".osc");
    const auto exported = testsupport::RunHost(
        {"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
         "scene=" + (folder.path / "after.json").string() + ";filename=" + scene.string() + ";format=OSC;startFrame=0;endFrame=0;mask=65471"});
    ASSERT_EQ(exported.status, 0) << Joined(exported.lines);
    std::vector<std::string> spaces;
    OxBegin();
    OtUniverse* universe = OxUniverse();
    if (OxSceneLoad(universe, scene.string().c_str(), nullptr)) {
      OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHADER);
      while (!OxNodeIteratorFinished(it))
        if (const OtNode* node = OxNodeIteratorGetNext(it); node && OxNodeIs(node, OtString("image")))
          spaces.push_back(OxNodeGetStr(node, OtString("color_space")).c_str() ? OxNodeGetStr(node, OtString("color_space")).c_str() : "");
      OxNodeIteratorDestroy(it);
    }
    OxUniverseDestroy(universe);
    OxEnd();
    EXPECT_EQ(spaces, std::vector<std::string>{c.space}) << Joined(exported.lines);
  }
}
}  // namespace

}  // namespace small_dialogs_answers_test
