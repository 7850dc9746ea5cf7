// Commands run by the `host` program before it renders (-command ID): the Renderer command
// makes a document that names no render engine render with the renderer. The menus a user
// sees (-menus): the plug-in's "Ostrel" menus with its commands' sub-menus, whose entries
// -command ID:SUB picks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "c4d.h"
#include "support/RenderScript.h"

namespace host_command_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using json = nlohmann::json;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// The cube example without a render engine: render settings of the host's own.
fs::path CubeWithoutEngine() {
  std::ifstream in(testsupport::kCubeExample);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& part : {std::string(R"(, "5300": 1029988)"),
                                  std::string(R"(,
      "videoPosts": [ { "type": 1029988, "name": "Ostrel" } ])")}) {
    const size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos) text.erase(at, part.size());
  }
  const fs::path file = testsupport::TempPath("no_engine.json");
  std::ofstream(file) << text;
  return file;
}

TEST(HostCommand, TheRendererCommandMakesADocumentWithoutEngineRender) {
  const fs::path doc = CubeWithoutEngine();
  const fs::path image = testsupport::TempPath("command_cube.png");
  {
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", doc.string(), "-oimage", image.string()});
    EXPECT_EQ(run.status, 1) << "no engine without the command";
  }
  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-command", "1039333", "-render", doc.string(), "-oimage", image.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
  ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK);
  std::uint16_t r = 0, g = 0, b = 0;
  picture->GetPixel(picture->GetBw() / 2, picture->GetBh() / 2, &r, &g, &b);
  EXPECT_GT(r, 40);
  EXPECT_GE(r, 2 * g) << "a red cube in the middle";
  fs::remove(image);
  fs::remove(doc);
}

TEST(HostCommand, AnUnknownCommandIsAnErrorAndNothingRenders) {
  const fs::path image = testsupport::TempPath("unknown_command.png");
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-command", "1999999", "-render",
                                         testsupport::kCubeExample, "-oimage", image.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(Joined(run.lines).find("host: unknown command 1999999"), std::string::npos) << Joined(run.lines);
  EXPECT_FALSE(fs::exists(image));
  EXPECT_EQ(testsupport::RunHost({"-command"}).status, 2);
  EXPECT_EQ(testsupport::RunHost({"-command", "x"}).status, 2);
}

// The lines of the menus a -menus run printed, from the menu resource's name to the next one.
std::string MenuOf(const std::string& printed, const std::string& resource) {
  const size_t at = printed.find("\n" + resource + "\n");
  if (at == std::string::npos) return std::string();
  const size_t end = printed.find("\nM_", at + 1);
  return printed.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

TEST(HostCommand, TheMenusShowTheOstrelMenusWithTheSubMenusOfItsCommands) {
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-menus"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::string printed = "\n" + Joined(run.lines);
  const std::string editor = MenuOf(printed, "M_EDITOR");
  // Inside the plug-ins menu, before its plug-in list: objects by name, commands with sub-menus
  // as those sub-menus (the nested Material menu of the Utilities with its Convert menu).
  for (const char* part : {"  [IDS_EDITOR_PLUGINS]\n    IDM_PLUGINMANAGER\n    [Ostrel]\n"
                           "      PLUGIN_CMD_1038645: [Ostrel Camera]\n",
                           "        204996153: Orthographic\n",
                           "      PLUGIN_CMD_1035984: [Ostrel Light]\n",
                           "        ---\n        1039255: Light Manager...\n      PLUGIN_CMD_1034624: Ostrel Sky\n",
                           "        ---\n        100: EXR driver for Ostrel denoiser\n"
                           "      PLUGIN_CMD_1030371: Ostrel Thinking Particles\n",
                           "      PLUGIN_CMD_1041492: [Utilities]\n        1005: [Material]\n          2021: Import...\n"
                           "          2020: Export...\n          ---\n          2100: [Convert]\n",
                           "            2008: Convert All Standard Materials\n",
                           "          2101: [Script]\n            2030: Add triplanar shaders\n        ---\n"
                           "        1006: Flush Caches\n        ---\n        1000: Bake Texture...\n",
                           "      PLUGIN_CMD_1034399: [Help]\n        1000: User Guide\n",
                           "        1009: About Tamrik\n    IDM_PLUGINS\n"})
    EXPECT_NE(editor.find(part), std::string::npos) << part << "\n" << editor;
  const std::string console = MenuOf(printed, "M_CONSOLE");
  EXPECT_NE(console.find("      [Ostrel]\n        PLUGIN_CMD_1041492: [Utilities]\n"), std::string::npos) << console;
  EXPECT_NE(console.find("        PLUGIN_CMD_1034399: [Help]\n"), std::string::npos) << console;
  const std::string materials = MenuOf(printed, "M_MATERIAL_MANAGER");
  EXPECT_NE(materials.find("    [Ostrel]\n      [Hair]\n        PLUGIN_CMD_1060015: "), std::string::npos) << materials;
}

// Sub-menu entries a user picks: the driver for the denoiser, an orthographic camera with the
// renderer's camera type on its tag; an entry the sub-menu does not name does nothing.
TEST(HostCommand, ASubMenuEntryRunsWhatItNames) {
  const fs::path saved = testsupport::TempPath("sub_menu_entries.json");
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-command",
                                         "1040909:100", "-command", "1038645:204996153", "-command", "1041492:4242",
                                         "-save", saved.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::ifstream in(saved);
  const json document = json::parse(in, nullptr, false);
  ASSERT_TRUE(document.is_object());
  const json* denoiser = nullptr;
  const json* camera = nullptr;
  for (const json& object : document["objects"]) {
    if (object["name"] == "Ostrel denoiser driver") denoiser = &object;
    if (object["type"] == Ocamera && object.contains("tags")) camera = &object;
  }
  EXPECT_NE(denoiser, nullptr);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ((*camera)["parameters"]["1001"], 1) << "parallel projection";
  const json& tag = (*camera)["tags"][0];
  EXPECT_EQ(tag["type"], 1029989);
  EXPECT_EQ(tag["parameters"]["101002"], true);
  EXPECT_EQ(tag["parameters"]["101001"], 204996153);
  fs::remove(saved);

  for (const char* bad : {"1040909:", "1040909:x", "1040909:0", ":100"})
    EXPECT_EQ(testsupport::RunHost({"-command", bad}).status, 2) << bad;
}

}  // namespace

}  // namespace host_command_test
