// The `host` program's interactive render of a cube whose material's bitmap shader reads a
// texture that has a .tx file made for the texture's sRGB colour space only. Changing the
// shader's colour profile in the session restarts the render, whose texture check then finds
// no .tx file for the new colour space and says so; a change that keeps the colour space
// does not restart it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ColourImageFile.h"
#include "support/RenderScript.h"
#include "support/SmallSceneDocument.h"

namespace ipr_texture_restart_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr const char* kUntiledWarning = "Some textures are not converted to Tx.";

// The cube's material reads wood.png through a bitmap shader in the sRGB profile (2017 = 2);
// the render reads .tx files only (renderer setting 1128 = 1) and checks that they exist.
fs::path WriteDocument(const fs::path& folder, const std::string& name) {
  testsupport::SmallScene scene{name};
  scene.materials = {testsupport::BitmapMaterial("Wood", folder / "wood.png", {{"2017", 2}})};
  scene.objects = {testsupport::TexturedObject("cube", "Cube", "Wood", {{"1100", {200, 200, 200}}})};
  scene.rendererSettings = {{"1128", 1}};
  return scene.Write(folder);
}

// A 16 x 16 grey picture; as a .tx file a tiled TIFF, as such files are.
void WriteTexture(const fs::path& file, bool tiled) {
  ASSERT_TRUE(testsupport::WriteColourImage(file, 16, 16, 0.6f, 0.6f, 0.6f, tiled)) << file;
}

// The lines of the run from the first one that holds `text` on (all of them without it).
std::vector<std::string> LinesFrom(const std::vector<std::string>& lines, const std::string& text) {
  const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  return {at == lines.end() ? lines.begin() : at, lines.end()};
}

int Count(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(IprTextureRestart, AColourProfileChangeRestartsTheRenderWhoseTextureCheckRunsAgain) {
  const testsupport::RunFolder run("ipr_texture_restart");
  WriteTexture(run.path / "wood.png", false);
  // The renderer's name of the .tx file of wood.png in the sRGB space; in the rendering space
  // (linear sRGB) it is wood.tx, which is not there.
  WriteTexture(run.path / "wood_sRGB.png.tx", true);

  struct Case {
    const char* what;
    int profile;    // the shader's new colour profile
    int warnings;   // untiled-texture warnings after the edit
  };
  const Case cases[] = {
      {"to linear sRGB: restarted, no .tx for that space", 1, 1},
      {"to sRGB again: the colour space stays, no restart", 2, 0},
  };
  const fs::path document = WriteDocument(run.path, "wood");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const json edits = {{"edits",
                         {{{"edit", "parameters"},
                           {"material", "Wood"},
                           {"shader", "Texture"},
                           {"parameters", {{"2017", c.profile}}}}}}};
    const fs::path editsFile = run.path / "edits.json";
    std::ofstream(editsFile) << edits.dump();
    const testsupport::ProgramRun session =
        testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-ipr", "-edits",
                              editsFile.string(), "-oimage", (run.path / "ipr.png").string()});
    EXPECT_EQ(session.status, 0) << "a warning is no error of the run\n" << Joined(session.lines);
    const std::vector<std::string> afterStart = LinesFrom(session.lines, "interactive render picture 0 saved");
    ASSERT_NE(afterStart.size(), session.lines.size()) << Joined(session.lines);
    EXPECT_EQ(Count(session.lines, kUntiledWarning) - Count(afterStart, kUntiledWarning), 0)
        << "the start finds the sRGB .tx file\n" << Joined(session.lines);
    EXPECT_EQ(Count(afterStart, kUntiledWarning), c.warnings) << Joined(session.lines);
  }
}

}  // namespace

}  // namespace ipr_texture_restart_test
