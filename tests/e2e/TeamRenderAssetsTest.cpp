// The `host` program's Team Render job collects the assets it sends its clients as Team Render
// does: the procedural object names its scene file and the files of its Team Render asset
// list, which a plain collection of the document's files (-files) leaves out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/RenderScript.h"
#include "support/SquareSceneFile.h"

namespace team_render_assets_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using testsupport::Joined;

namespace {

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line == text ? 1 : 0;
  return count;
}

TEST(TeamRenderAssets, TheJobSendsTheProceduralsTeamRenderAssetsBesidesItsSceneFile) {
  const fs::path folder = testsupport::TempPath("team_render_assets");
  fs::remove_all(folder);
  fs::create_directories(folder / "scenes");
  const fs::path scene = folder / "scenes" / "square.osc";
  ASSERT_TRUE(testsupport::WriteSquareScene(scene));
  const fs::path extra = folder / "scenes" / "square_texture.tx";
  std::ofstream(extra) << "texture";
  const fs::path document = folder / "procedural.json";
  std::ofstream(document) << testsupport::SquareProceduralDocument(scene, "", R"("300": { "file": ")" + extra.string() + R"(" })");
  const auto job = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", document.string(), "-oimage",
                                         (folder / "frame.png").string(), "-teamrender", "2"},
                                        folder.string());
  ASSERT_EQ(job.status, 0) << Joined(job.lines);
  EXPECT_EQ(CountLines(job.lines, "host: Team Render asset " + scene.string()), 1) << Joined(job.lines);
  EXPECT_EQ(CountLines(job.lines, "host: Team Render asset " + extra.string()), 1) << Joined(job.lines);
  EXPECT_EQ(CountLines(job.lines, "host: Team Render sends 2 assets to its clients"), 1) << Joined(job.lines);

  const auto files = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-files"},
                                          folder.string());
  ASSERT_EQ(files.status, 0) << Joined(files.lines);
  EXPECT_EQ(CountLines(files.lines, "host: file " + scene.string()), 1) << Joined(files.lines);
  EXPECT_EQ(CountLines(files.lines, "host: file " + extra.string()), 0) << Joined(files.lines);
  fs::remove_all(folder);
}

}  // namespace

}  // namespace team_render_assets_test
