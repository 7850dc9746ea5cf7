// The `host` program's interactive render of a cube whose bitmap shader reads an image
// sequence: moving the document to a frame that selects another file of the sequence shows
// that file's picture; a frame that selects the same file leaves the picture as it was.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/PictureFile.h"
#include "support/RenderScript.h"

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
  const json bitmap = {{"1000", {{"file", (folder / "seq_0001.png").string()}}}, {"2000", 1}, {"2001", 2},
                       {"2004", 0}, {"2005", 0}};
  const json document = {
      {"name", "sequence"},
      {"fps", 30},
      {"frame", 0},
      {"camera", "Camera"},
      {"materials",
       {{{"type", "material"},
         {"name", "Film"},
         {"parameters", {{"8000", {{"link", "Texture"}}}}},
         {"shaders", {{{"type", "bitmap"}, {"name", "Texture"}, {"parameters", bitmap}}}}}}},
      {"objects",
       {{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -500}}, {"parameters", {{"1001", 0}}}},
        {{"type", "light"}, {"name", "Sun"}, {"position", {0, 0, -400}}, {"parameters", {{"90002", 3}}}},
        {{"type", "cube"},
         {"name", "Cube"},
         {"parameters", {{"1100", {200, 200, 200}}}},
         {"tags", {{{"type", "texture"}, {"name", "Texture"}, {"material", "Film"}}}}}}},
      {"renderData",
       {{{"name", "Ostrel"},
         {"active", true},
         {"parameters", {{"5008", 64}, {"5009", 48}, {"5300", 1029988}}},
         {"videoPosts", {{{"type", 1029988}, {"name", "Ostrel"}}}}}}}};
  const fs::path file = folder / "sequence.json";
  std::ofstream(file) << document.dump(2);
  return file;
}

void WriteColourImage(const fs::path& file, float r, float g, float b) {
  std::vector<float> pixels;
  for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), {r, g, b});
  auto out = OIIO::ImageOutput::create(file.string());
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->open(file.string(), OIIO::ImageSpec(16, 16, 3, OIIO::TypeDesc::UINT8)));
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
  out->close();
}

bool IsRed(const Rgb& c) { return c.r > 40 && c.g < c.r / 4 && c.b < c.r / 4; }
bool IsBlue(const Rgb& c) { return c.b > 40 && c.r < c.b / 4 && c.g < c.b / 4; }

TEST(IprTextureSequence, AFrameThatSelectsAnotherFileOfTheSequenceShowsItsPicture) {
  const testsupport::RunFolder run("ipr_texture_sequence");
  WriteColourImage(run.path / "seq_0001.png", 1, 0, 0);
  WriteColourImage(run.path / "seq_0002.png", 0, 0, 1);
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
