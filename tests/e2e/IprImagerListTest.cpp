// The `host` program's interactive render of a red cube under an exposure imager, worked
// through the imager list on the Post page of the IPR window's sidebar: the imager deleted
// from the list leaves the picture darker, and the host's Undo brings it back with its
// settings, so the picture is as bright as before; Redo takes it away again. The list's
// context menu switches it off and all imagers on again, and a renamed imager is listed by
// its new name (the list is rebuilt from the render settings).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace ipr_imager_list_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using testsupport::Joined;
using testsupport::PixelAt;
using testsupport::Rgb;

namespace {

// The list's row of the exposure imager: its name and its renderer type.
constexpr const char* kRow = "Exposure (imager_exposure)";

std::string Steps(const std::string& steps) { return R"({ "edit": "window", "steps": [ )" + steps + " ] }"; }

TEST(IprImagerList, TheHostsUndoBringsBackADeletedImagerAndTheMenuSwitchesAndRenamesIt) {
  const testsupport::RunFolder run("ipr_imager_list");
  const fs::path edits = run.path / "edits.json";
  const std::string show = R"({ "dialog": 1032195, "menu": 1144 })";
  const std::string pick = std::string(R"({ "dialog": 1032195, "tree": 1145, "row": ")") + kRow + R"(", "click": true })";
  const std::string remove = R"({ "dialog": 1032195, "key": "Delete", "in": 1145 })";
  const auto menu = [](const char* entry) {
    return Steps(std::string(R"({ "dialog": 1032195, "tree": 1145, "row": ")") + kRow + R"(", "contextMenu": ")" +
                 entry + R"(" })");
  };
  const std::string rename =
      Steps(std::string(R"({ "dialog": 1032195, "tree": 1145, "row": ")") + kRow + R"(", "rename": "Bright" }, )" +
            R"json({ "dialog": 1032195, "tree": 1145, "row": "Bright (imager_exposure)", "click": true })json");
  std::ofstream(edits) << R"({ "edits": [ )" << Steps(show + ", " + pick + ", " + remove)
                       << R"(, { "edit": "undo" }, { "edit": "redo" }, { "edit": "undo" }, )" << menu("Disable") << ", "
                       << menu("Enable All") << ", " << rename << " ] }";
  const testsupport::ProgramRun session = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", std::string(TAMRIK_SOURCE_DIR) + "/examples/imager_exposure.json", "-ipr",
       "-edits", edits.string(), "-oimage", (run.path / "ipr.png").string()});
  ASSERT_EQ(session.status, 0) << Joined(session.lines);

  Rgb cube[8];
  for (int i = 0; i < 8; ++i) {
    const testsupport::Picture picture = testsupport::LoadPicture(run.path / ("ipr_000" + std::to_string(i) + ".png"));
    ASSERT_TRUE(picture) << i;
    cube[i] = PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
  }
  ASSERT_GT(cube[0].r, 2 * cube[0].g) << "the red cube in the middle";
  EXPECT_LT(cube[1].r, cube[0].r * 4 / 5) << "without the exposure imager the cube is darker";
  EXPECT_NEAR(cube[2].r, cube[0].r, 2) << "the undone deletion brings the imager back with its exposure";
  EXPECT_NEAR(cube[2].g, cube[0].g, 2);
  EXPECT_NEAR(cube[3].r, cube[1].r, 2) << "redone, it is deleted again";
  EXPECT_NEAR(cube[4].r, cube[0].r, 2) << "and undone once more";
  EXPECT_NEAR(cube[5].r, cube[1].r, 2) << "switched off";
  EXPECT_NEAR(cube[6].r, cube[0].r, 2) << "all imagers on again";
  EXPECT_NEAR(cube[7].r, cube[0].r, 2) << "renamed";
}

}  // namespace

}  // namespace ipr_imager_list_test
