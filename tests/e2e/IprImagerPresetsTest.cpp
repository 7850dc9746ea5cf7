// The `host` program's interactive render of a red cube under an exposure imager, worked
// through the "Imager presets" button on the Post page of the IPR window's sidebar: the chain
// saved as a preset through the menu's "Save..." and its text dialog is listed in "Load" the
// next time the menu shows, in this run and in the next; loading it brings back the imager a
// deletion took away, so the picture is as bright as before; "Delete" removes the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace ipr_imager_presets_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using testsupport::Joined;
using testsupport::PixelAt;
using testsupport::Rgb;

namespace {

constexpr const char* kRow = "Exposure (imager_exposure)";

std::string Steps(const std::string& steps) { return R"({ "edit": "window", "steps": [ )" + steps + " ] }"; }

// The menu entry that shows the IPR window's Post page (chosen again, it hides the sidebar).
constexpr const char* kShowPostPage = R"({ "dialog": 1032195, "menu": 1144 }, )";

// The exposure imager picked in the Post page's list and deleted.
std::string DeleteTheImager() {
  return std::string(R"({ "dialog": 1032195, "tree": 1145, "row": ")") + kRow +
         R"(", "click": true }, { "dialog": 1032195, "key": "Delete", "in": 1145 })";
}

// The preset menu of the Post page answered with `entry` (an id or a quoted text).
std::string PresetMenu(const std::string& entry) {
  return R"({ "dialog": 1032195, "press": 1162 }, { "popupMenu": )" + entry + " }";
}

Rgb CubeIn(const fs::path& file) {
  const testsupport::Picture picture = testsupport::LoadPicture(file);
  if (!picture) return Rgb{};
  return PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
}

TEST(IprImagerPresets, ASavedChainIsListedAndLoadedInThisRunAndTheNextAndDeletedAfterAsking) {
  const testsupport::RunFolder run("ipr_imager_presets");
  // Both runs share one host folder root, as one user's runs share their preferences.
  const std::vector<std::string> environment = {"TMPDIR=" + (run.path / "tmp").string()};
  fs::create_directories(run.path / "tmp");
  const fs::path preset = run.path / "tmp/tamrik-host/prefs/Tamrik/presets/imager/Bright.usda";
  const std::string scene = std::string(TAMRIK_SOURCE_DIR) + "/examples/imager_exposure.json";

  const fs::path firstEdits = run.path / "first.json";
  std::ofstream(firstEdits) << R"({ "edits": [ )"
                            << Steps(kShowPostPage + PresetMenu(R"("Save...")") +
                                     R"(, { "dialog": 1038826, "set": 201, "value": "Bright" },)"
                                     R"( { "dialog": 1038826, "press": 300 })")
                            << ", " << Steps(DeleteTheImager()) << ", " << Steps(PresetMenu("10000")) << " ] }";
  const testsupport::ProgramRun first =
      testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", scene, "-ipr", "-edits", firstEdits.string(),
                            "-oimage", (run.path / "first.png").string()},
                           std::string(), environment);
  ASSERT_EQ(first.status, 0) << Joined(first.lines);
  EXPECT_TRUE(fs::is_regular_file(preset)) << "the preset file in the user's imager preset folder";

  const Rgb bright = CubeIn(run.path / "first_0000.png");
  ASSERT_GT(bright.r, 2 * bright.g) << "the red cube in the middle";
  EXPECT_NEAR(CubeIn(run.path / "first_0001.png").r, bright.r, 2) << "saving a preset leaves the chain as it is";
  const Rgb dark = CubeIn(run.path / "first_0002.png");
  EXPECT_LT(dark.r, bright.r * 4 / 5) << "without the exposure imager the cube is darker";
  EXPECT_NEAR(CubeIn(run.path / "first_0003.png").r, bright.r, 2) << "the loaded preset brings the imager back";

  // The next run lists the preset by its name; "Delete" asks and removes it.
  const fs::path nextEdits = run.path / "next.json";
  // The window opens as the last run left it, on the Post page.
  std::ofstream(nextEdits) << R"({ "edits": [ )" << Steps(DeleteTheImager()) << ", "
                           << Steps(PresetMenu(R"("Bright")")) << ", "
                           << Steps(PresetMenu("20000") + R"(, { "messageBox": "no" })") << ", "
                           << Steps(PresetMenu("20000") + R"(, { "messageBox": "yes" })") << " ] }";
  const testsupport::ProgramRun next =
      testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", scene, "-ipr", "-edits", nextEdits.string(),
                            "-oimage", (run.path / "next.png").string()},
                           std::string(), environment);
  ASSERT_EQ(next.status, 0) << Joined(next.lines);
  EXPECT_LT(CubeIn(run.path / "next_0001.png").r, bright.r * 4 / 5) << "deleted again in the next run";
  EXPECT_NEAR(CubeIn(run.path / "next_0002.png").r, bright.r, 2) << "the preset of the last run, loaded by its name";
  const std::string lines = Joined(next.lines);
  EXPECT_NE(lines.find("Are you sure you want to delete preset 'Bright'?"), std::string::npos) << lines;
  EXPECT_FALSE(fs::exists(preset)) << "answered yes the second time, the file is gone";
}

}  // namespace

}  // namespace ipr_imager_presets_test
