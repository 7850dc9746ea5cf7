// The material's preview windows as a user opens them through `host`: the shader network
// editor's preview opened in the material-preview window (1036690) from its context menu,
// and the editor's preview detached into a window of its own (1039064). Each shows what the
// host's material manager renders for the material (its swatch loop), read off the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/RenderScript.h"

namespace material_preview_windows_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

struct Colour {
  int r = -1, g = -1, b = -1;
};

// Shader-network materials, each a standard surface of its own base colour: "Red" (active,
// the editor shows it) and "Green", and a host material "Host".
fs::path PreviewDocument(const fs::path& folder) {
  constexpr int kRendererShaderNode = 1033990, kStandardSurface = 314733630, kBaseColor = 1044225467;
  constexpr int kRootSurfacePort = 537905099;
  json materials = json::array();
  for (const auto& [name, colour] : {std::pair{"Red", json::array({0.9, 0.1, 0.1})}, std::pair{"Green", json::array({0.1, 0.9, 0.1})}}) {
    const json surface = {{"type", kRendererShaderNode},
                          {"name", std::string(name) + "Surface"},
                          {"position", {300, 100, 0}},
                          {"parameters", {{"200", kStandardSurface}, {std::to_string(kBaseColor), colour}}}};
    json material = {{"type", 1033991},
                     {"name", name},
                     {"graph",
                      {{"nodes", {surface}},
                       {"connections",
                        {{{"from", std::string(name) + "Surface"}, {"output", 0}, {"to", nullptr}, {"input", kRootSurfacePort}}}}}}};
    if (std::string(name) == "Red") material["active"] = true;
    materials.push_back(material);
  }
  materials.push_back({{"type", "material"}, {"name", "Host"}});
  const json document = {{"name", "preview"}, {"fps", 30}, {"frame", 0}, {"objects", json::array()}, {"materials", materials}};
  const fs::path path = folder / "preview.json";
  std::ofstream(path) << document.dump(1);
  return path;
}

// `host -load DOC -command 1033989 -answers STEPS` (the shader network editor on the active
// material) in the folder.
testsupport::ProgramRun RunEditor(const fs::path& folder, const std::string& steps) {
  std::ofstream(folder / "answers.json") << R"({"steps": [)" << steps << "]}";
  return testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", PreviewDocument(folder).string(), "-command",
                               "1033989", "-answers", (folder / "answers.json").string()},
                              folder.string());
}

// The colours the run's "read" steps printed, in order.
std::vector<Colour> ReadColours(const testsupport::ProgramRun& run) {
  std::vector<Colour> colours;
  for (const std::string& line : run.lines) {
    const std::size_t at = line.find("shows the colour (");
    Colour c;
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "shows the colour (%d, %d, %d)", &c.r, &c.g, &c.b) == 3)
      colours.push_back(c);
  }
  return colours;
}

bool Reddish(const Colour& c) { return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b; }
bool Greenish(const Colour& c) { return c.g > 60 && c.g > 2 * c.r && c.g > 2 * c.b; }

const std::string kOpenWindow = R"({"dialog": 1033989, "mouse": 1003, "button": "right", "at": [10, 10]},
    {"popupMenu": "Open Window..."}, )";
const std::string kReadWindow = R"({"dialog": 1036690, "read": 2000, "at": [150, 150]})";

}  // namespace

// "Open Window..." of the editor's preview shows the window with "Auto" off: nothing renders
// into it until "Update" is pressed, which renders the shown material once at the window's
// size. With "Auto" on, picking another shader-network material in the material manager
// renders that one; picking the host's material leaves the picture as it was.
TEST(MaterialPreviewWindows, TheWindowRendersItsMaterialOnUpdateAndWithAutoFollowsTheSelection) {
  const RunFolder folder("material_preview_window");
  const testsupport::ProgramRun run = RunEditor(
      folder.path, kOpenWindow + kReadWindow + R"(, {"dialog": 1036690, "press": 2003}, )" + kReadWindow +
                       R"(, {"dialog": 1036690, "read": 2001}, {"dialog": 1036690, "set": 2002, "value": true},
                            {"select": "Green"}, )" + kReadWindow + R"(, {"select": "Host"}, )" + kReadWindow);
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<Colour> read = ReadColours(run);
  ASSERT_EQ(read.size(), 4u) << Joined(run.lines);
  EXPECT_FALSE(Reddish(read[0]) || Greenish(read[0])) << "nothing rendered before Update\n" << Joined(run.lines);
  EXPECT_TRUE(Reddish(read[1])) << Joined(run.lines);
  // The status line is emptied once the render ended.
  EXPECT_NE(Joined(run.lines).find(R"(the gadget 2001 of "Ostrel Material Preview Window" (1036690) shows "")"), std::string::npos)
      << Joined(run.lines);
  EXPECT_TRUE(Greenish(read[2])) << Joined(run.lines);
  EXPECT_TRUE(Greenish(read[3])) << "a host material never replaces the one shown\n" << Joined(run.lines);
}

// Detaching the editor's preview (its menu's entry) opens the small window, whose preview
// shows the edited material's swatch; closed, the window gives the preview back to the editor,
// which keeps it hidden while the entry stays on and shows it docked once it is off.
TEST(MaterialPreviewWindows, TheDetachedPreviewShowsTheMaterialAndTurningTheEntryOffDocksItAgain) {
  const RunFolder folder("material_preview_detached");
  const testsupport::ProgramRun run =
      RunEditor(folder.path, R"({"dialog": 1033989, "menu": 2010}, {"dialog": 1039064, "read": 2000, "at": [40, 40]},
                                {"dialog": 1039064, "close": true}, {"dialog": 1033989, "menu": 2010},
                                {"dialog": 1033989, "read": 1003, "at": [40, 40]})");
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const std::vector<Colour> read = ReadColours(run);
  ASSERT_EQ(read.size(), 2u) << Joined(run.lines);
  EXPECT_TRUE(Reddish(read[0])) << Joined(run.lines);
  EXPECT_TRUE(Reddish(read[1])) << Joined(run.lines);
}

}  // namespace material_preview_windows_test
