// The `host` program's interactive render of a cube whose bitmap shader reads an image
// sequence: moving the document to a frame that selects another file of the sequence shows
// that file's picture; a frame that selects the same file leaves the picture as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ColourImageFile.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"
#include "support/SmallSceneDocument.h"

namespace ipr_texture_sequence_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;
using testsupport::PixelAt;
using testsupport::Rgb;

namespace {

// The cube's material reads seq_0001.png as frames 1 to 2 of a sequence (2000, 2001), one
// sequence frame per document frame from document frame 0 (timing kind 0), held at its ends
// (loop mode 0).
fs::path WriteDocument(const fs::path& folder) {
  testsupport::SmallScene scene{"sequence"};
  scene.materials = {testsupport::BitmapMaterial("Film", folder / "seq_0001.png",
                                                 {{"2000", 1}, {"2001", 2}, {"2004", 0}, {"2005", 0}})};
  scene.objects = {testsupport::TexturedObject("cube", "Cube", "Film", {{"1100", {200, 200, 200}}})};
  return scene.Write(folder);
}

bool IsRed(const Rgb& c) { return c.r > 40 && c.g < c.r / 4 && c.b < c.r / 4; }
bool IsBlue(const Rgb& c) { return c.b > 40 && c.r < c.b / 4 && c.g < c.b / 4; }

TEST(IprTextureSequence, AFrameThatSelectsAnotherFileOfTheSequenceShowsItsPicture) {
  const testsupport::RunFolder run("ipr_texture_sequence");
  ASSERT_TRUE(testsupport::WriteColourImage(run.path / "seq_0001.png", 16, 16, 1, 0, 0));
  ASSERT_TRUE(testsupport::WriteColourImage(run.path / "seq_0002.png", 16, 16, 0, 0, 1));
  const json edits = {{"edits",
                       {{{"edit", "frame"}, {"frame", 1}},    // sequence frame 2: the blue file
                        {{"edit", "frame"}, {"frame", 5}},    // held at frame 2: the same file
                        {{"edit", "frame"}, {"frame", 0}}}}};  // back to the red file
  const fs::path editsFile = run.path / "edits.json";
  std::ofstream(editsFile) << edits.dump();
  const testsupport::ProgramRun session =
      testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", WriteDocument(run.path).string(), "-ipr", "-edits",
                            editsFile.string(), "-oimage", (run.path / "ipr.png").string()});
  ASSERT_EQ(session.status, 0) << Joined(session.lines);

  using Check = bool (*)(const Rgb&);
  const Check expected[] = {IsRed, IsBlue, IsBlue, IsRed};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    const testsupport::Picture picture = testsupport::LoadPicture(run.path / ("ipr_000" + std::to_string(i) + ".png"));
    ASSERT_TRUE(picture);
    const Rgb middle = PixelAt(picture, 32, 24);
    EXPECT_TRUE(expected[i](middle)) << middle.r << " " << middle.g << " " << middle.b << "\n" << Joined(session.lines);
  }
}

}  // namespace

}  // namespace ipr_texture_sequence_test
