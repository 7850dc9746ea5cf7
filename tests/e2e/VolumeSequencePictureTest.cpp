// A volume loader pointed at one file of a numbered sequence of VDB files, rendered through
// the `host` program frame by frame: each frame shows the file of its number, and a frame
// whose file is missing is named on the console and shows no volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "c4d.h"
#include "ox_testing.h"
#include "support/LinearPictures.h"
#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace volume_sequence_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr int kVolumeLoader = 1039866;

// Covered pixels of the picture's left and right halves.
struct Sides {
  int left = 0, right = 0;
};

Sides Covered(const fs::path& image) {
  Sides sides;
  const testsupport::Picture picture = testsupport::LoadPicture(image);
  if (!picture) {
    ADD_FAILURE() << "no picture " << image;
    return sides;
  }
  const Int32 middle = picture->GetBw() / 2;
  for (Int32 y = 0; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x) {
      if (picture->GetAlphaPixel(x, y) == 0) continue;
      ++(x < middle ? sides.left : sides.right);
    }
  return sides;
}

}  // namespace

TEST(VolumeSequencePicture, EachFrameShowsTheFileOfItsNumberAndAMissingOneIsNamed) {
  const testsupport::RunFolder folder("volume_sequence");
  const fs::path sequence = folder.path / "smoke";
  fs::create_directories(sequence);
  // Fog 60 cm wide (a file in metres) left of the middle in frame 0, right of it in frame 1;
  // frame 2 has no file.
  ASSERT_TRUE(OxTestingWriteVolumeFile((sequence / "smoke_0000.vdb").string(),
                                       {{"density", false, {-45, -15, -15}, {-16, 14, 14}, 0.02}}));
  ASSERT_TRUE(OxTestingWriteVolumeFile((sequence / "smoke_0001.vdb").string(),
                                       {{"density", false, {16, -15, -15}, {45, 14, 14}, 0.02}}));

  json document = {
      {"name", "sequence"},
      {"fps", 30},
      {"frame", 0},
      {"maxFrame", 10},
      {"camera", "Camera"},
      {"objects",
       json::array({{{"type", "camera"}, {"name", "Camera"}, {"position", {0, 0, -500}}},
                    // The loader names the sequence's frame 1; it follows the document's frame.
                    {{"type", kVolumeLoader},
                     {"name", "Loader"},
                     {"parameters", {{"6000", {{"file", (sequence / "smoke_0001.vdb").string()}}}, {"6001", true}, {"6013", true}}}}})},
      {"renderData",
       json::array({{{"name", "Ostrel"},
                     {"active", true},
                     {"parameters", {{"5008", 160}, {"5009", 120}, {"5036", true}, {"5300", 1029988}}},
                     {"videoPosts", json::array({{{"type", 1029988}, {"name", "Ostrel"}}})}}})}};
  testsupport::WithoutDisplayView(document);
  const fs::path file = folder.path / "sequence.json";
  std::ofstream(file) << document.dump(2);

  const auto run = testsupport::RenderScript(file.string(), folder.path / "frame.png", {"-frame", "0", "2"});
  const std::string lines = Joined(run.lines);
  EXPECT_EQ(run.status, 0) << lines;
  const Sides frame0 = Covered(folder.path / "frame_0000.png");
  const Sides frame1 = Covered(folder.path / "frame_0001.png");
  const Sides frame2 = Covered(folder.path / "frame_0002.png");
  EXPECT_GT(frame0.left, 100) << lines;
  EXPECT_EQ(frame0.right, 0);
  EXPECT_EQ(frame1.left, 0);
  EXPECT_GT(frame1.right, 100);
  EXPECT_EQ(frame2.left + frame2.right, 0);
  EXPECT_NE(lines.find("volume file \"" + (sequence / "smoke_0002.vdb").string() + "\" cannot be read"), std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("smoke_0000.vdb\" cannot"), std::string::npos) << lines;
}

}  // namespace volume_sequence_picture_test
