// The first picture: the cube example rendered by the `host` program as scripts/render.sh
// renders it.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unistd.h>

#include "c4d.h"
#include "support/RenderScript.h"

namespace cube_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

fs::path TempPath(const std::string& name) { return testsupport::TempPath("cube_" + name); }
using testsupport::Joined;
using testsupport::RenderScript;

const std::string& kCube = testsupport::kCubeExample;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// The checks of a rendered cube picture: size, a red opaque centre, transparent corners and
// opaque columns symmetric about the centre.
void ExpectCubePicture(const fs::path& file) {
  SCOPED_TRACE(file.string());
  ASSERT_TRUE(fs::exists(file));
  std::unique_ptr<BaseBitmap, BitmapDeleter> image(BaseBitmap::Alloc());
  ASSERT_EQ(image->InitFromFile(Filename(String(file.string()))), IMAGERESULT_OK);
  ASSERT_EQ(image->GetBw(), 320);
  ASSERT_EQ(image->GetBh(), 240);
  std::uint16_t r = 0, g = 0, b = 0;
  image->GetPixel(160, 120, &r, &g, &b);
  EXPECT_EQ(image->GetAlphaPixel(160, 120), 255);
  EXPECT_GT(r, 40) << "centre " << r << " " << g << " " << b;
  EXPECT_GE(r, 2 * g) << "centre " << r << " " << g << " " << b;
  EXPECT_GE(r, 2 * b) << "centre " << r << " " << g << " " << b;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 0}, std::pair{0, 239}, std::pair{319, 239}})
    EXPECT_EQ(image->GetAlphaPixel(x, y), 0) << "corner " << x << "," << y;
  Int32 left = 320, right = -1;
  for (Int32 y = 0; y < 240; ++y)
    for (Int32 x = 0; x < 320; ++x)
      if (image->GetAlphaPixel(x, y) > 127) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LE(left, right);
  EXPECT_LE(std::abs((left + right) - 319), 4) << "opaque columns " << left << " to " << right;
}

TEST(CubePicture, RendersRedInTheMiddleAndTransparentAtTheCorners) {
  const fs::path image = TempPath("cube.png");
  const auto run = RenderScript(kCube, image);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  ExpectCubePicture(image);
  fs::remove(image);
}

TEST(CubePicture, TwoFramesWriteTwoPictures) {
  const fs::path image = TempPath("frames.png");
  const auto run = RenderScript(kCube, image, {"-frame", "0", "1"});
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  for (const char* frame : {"_0000", "_0001"}) {
    const fs::path file = TempPath(std::string("frames") + frame + ".png");
    ExpectCubePicture(file);
    fs::remove(file);
  }
  EXPECT_FALSE(fs::exists(image));
}

// A single-frame Team Render job, in the host's process: the frame the server assembles from
// its clients' buckets is the ordinary render, pixel for pixel: its colours (once written
// encoded for display twice) and, with the alpha channel on, its alpha; with the alpha channel
// off an RGB file. Only the frame's file is written, no client writes one of its own.
TEST(CubePicture, ATeamRenderFrameIsTheOrdinaryRender) {
  for (const bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "alpha on" : "alpha off");
    const fs::path folder = TempPath(alpha ? "team_alpha" : "team_no_alpha");
    fs::remove_all(folder);
    fs::create_directories(folder);
    nlohmann::json document = nlohmann::json::parse(std::ifstream(kCube));
    document["renderData"][0]["parameters"]["5036"] = alpha;
    const fs::path file = folder / "cube.json";
    std::ofstream(file) << document.dump(2);
    const fs::path ordinary = folder / "ordinary.png";
    const fs::path team = folder / "team.png";
    ASSERT_EQ(RenderScript(file.string(), ordinary).status, 0);
    const auto run = RenderScript(file.string(), team, {"-teamrender", "3"});
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder)) written.insert(entry.path().filename().string());
    EXPECT_EQ(written, (std::set<std::string>{"cube.json", "ordinary.png", "team.png"}));
    if (alpha) ExpectCubePicture(team);
    std::unique_ptr<BaseBitmap, BitmapDeleter> a(BaseBitmap::Alloc()), b(BaseBitmap::Alloc());
    ASSERT_EQ(a->InitFromFile(Filename(String(ordinary.string()))), IMAGERESULT_OK);
    ASSERT_EQ(b->InitFromFile(Filename(String(team.string()))), IMAGERESULT_OK);
    ASSERT_EQ(b->GetBw(), a->GetBw());
    ASSERT_EQ(b->GetBh(), a->GetBh());
    Int32 differing = 0;
    std::string first;
    for (Int32 y = 0; y < a->GetBh(); ++y)
      for (Int32 x = 0; x < a->GetBw(); ++x) {
        std::uint16_t ar = 0, ag = 0, ab = 0, br = 0, bg = 0, bb = 0;
        a->GetPixel(x, y, &ar, &ag, &ab);
        b->GetPixel(x, y, &br, &bg, &bb);
        const bool same = std::abs(ar - br) <= 1 && std::abs(ag - bg) <= 1 && std::abs(ab - bb) <= 1 &&
                          (!alpha || a->GetAlphaPixel(x, y) == b->GetAlphaPixel(x, y));
        if (!same && first.empty())
          first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(ar) + " " + std::to_string(ag) +
                  " " + std::to_string(ab) + " against " + std::to_string(br) + " " + std::to_string(bg) + " " +
                  std::to_string(bb);
        differing += !same;
      }
    EXPECT_EQ(differing, 0) << "first at " << first;
    auto teamFile = OIIO::ImageInput::open(team.string());
    ASSERT_TRUE(teamFile);
    EXPECT_EQ(teamFile->spec().nchannels, alpha ? 4 : 3);
    teamFile.reset();
    if (!HasFailure()) fs::remove_all(folder);
  }
}

// A relative -oimage names a file of the current folder for a Team Render job too, as for an
// ordinary render, not one beside the document.
TEST(CubePicture, ARelativeTeamRenderImageIsWrittenToTheCurrentFolder) {
  const fs::path documents = TempPath("documents");
  const fs::path work = TempPath("work");
  fs::create_directories(documents);
  fs::create_directories(work);
  fs::copy_file(kCube, documents / "cube.json", fs::copy_options::overwrite_existing);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  const auto run = RenderScript((documents / "cube.json").string(), "team.png", {"-teamrender", "2"});
  fs::current_path(before);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_FALSE(fs::exists(documents / "team.png"));
  ExpectCubePicture(work / "team.png");
  fs::remove_all(documents);
  fs::remove_all(work);
}

}  // namespace

}  // namespace cube_picture_test
