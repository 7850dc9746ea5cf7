// The `host` program's Team Render job when a client drops off the network, after it took
// buckets or before it ever reached the server: the client names each message that no longer
// arrives, the server gives its buckets to the other client, the frame comes out whole and the
// run ends reporting the errors. A client that fails fails the job, which then saves no
// picture; a client whose render is stopped on its machine leaves its buckets to the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/RenderScript.h"

namespace team_render_failures_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;
using testsupport::RenderScript;

namespace {

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The cube in small buckets, so that every client takes some.
fs::path WriteCube(const fs::path& folder) {
  json document = json::parse(std::ifstream(testsupport::kCubeExample));
  document["renderData"][0]["videoPosts"][0]["parameters"][std::to_string(ParamIdHash("options.bucket_size"))] = 16;
  const fs::path file = folder / "cube.json";
  std::ofstream(file) << document.dump(2);
  return file;
}

// Pixels of two pictures that differ by more than one step in a colour or in alpha.
Int32 DifferingPixels(const fs::path& first, const fs::path& second) {
  std::unique_ptr<BaseBitmap, BitmapDeleter> a(BaseBitmap::Alloc()), b(BaseBitmap::Alloc());
  if (a->InitFromFile(Filename(String(first.string()))) != IMAGERESULT_OK ||
      b->InitFromFile(Filename(String(second.string()))) != IMAGERESULT_OK || a->GetBw() != b->GetBw() ||
      a->GetBh() != b->GetBh())
    return -1;
  Int32 differing = 0;
  for (Int32 y = 0; y < a->GetBh(); ++y)
    for (Int32 x = 0; x < a->GetBw(); ++x) {
      std::uint16_t ar = 0, ag = 0, ab = 0, br = 0, bg = 0, bb = 0;
      a->GetPixel(x, y, &ar, &ag, &ab);
      b->GetPixel(x, y, &br, &bg, &bb);
      differing += std::abs(ar - br) > 1 || std::abs(ag - bg) > 1 || std::abs(ab - bb) > 1 ||
                   a->GetAlphaPixel(x, y) != b->GetAlphaPixel(x, y);
    }
  return differing;
}

TEST(TeamRenderFailures, AClientThatDropsOffLeavesItsBucketsToTheOthersAndTheFrameComesOutWhole) {
  const testsupport::RunFolder run("team_render_lost");
  const fs::path document = WriteCube(run.path);
  const fs::path ordinary = run.path / "ordinary.png";
  ASSERT_EQ(RenderScript(document.string(), ordinary).status, 0);
  struct Case {
    const char* lose;
    const char* what;
    const char* failedSend;  // the client's log line for the message that no longer arrives
  };
  const Case cases[] = {
      {"1:2", "after it took its first buckets", "to Team Render Server: 1001"},
      {"1:0", "before it ever reached the server", "Failed to send data 1056550 to Team Render Server: 1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path team = run.path / (std::string("team_") + c.lose[2] + ".png");
    const auto job = RenderScript(document.string(), team, {"-teamrender", "2", "-teamrenderlose", c.lose});
    EXPECT_TRUE(HasLine(job.lines, "host: a Team Render client dropped off the network")) << Joined(job.lines);
    EXPECT_TRUE(HasLine(job.lines, c.failedSend)) << Joined(job.lines);
    EXPECT_FALSE(HasLine(job.lines, "Team Render failed")) << Joined(job.lines);
    EXPECT_TRUE(HasLine(job.lines, "host: Team Render frame saved to")) << Joined(job.lines);
    EXPECT_EQ(job.status, 1) << "the client's failed sends are errors of the run\n" << Joined(job.lines);
    EXPECT_TRUE(HasLine(job.lines, "host: the run reported errors")) << Joined(job.lines);
    EXPECT_EQ(DifferingPixels(ordinary, team), 0) << "the lost client's buckets are rendered by the other one";
  }
}

TEST(TeamRenderFailures, AClientThatFailsFailsTheJobAndNoPictureIsSaved) {
  const testsupport::RunFolder run("team_render_failed");
  const fs::path document = WriteCube(run.path);
  const fs::path team = run.path / "team.png";
  // Client 1's link goes down once its first pixels arrived and comes back after four failed
  // sends: its bucket request is lost, so it reports that it failed.
  const auto job = RenderScript(document.string(), team, {"-teamrender", "2", "-teamrenderlose", "1:4:4"});
  EXPECT_TRUE(HasLine(job.lines, "Failed to send data 1034471 to Team Render Server: 1001")) << Joined(job.lines);
  EXPECT_TRUE(HasLine(job.lines, "host: a Team Render client is back on the network")) << Joined(job.lines);
  EXPECT_TRUE(HasLine(job.lines, "Team Render failed")) << Joined(job.lines);
  EXPECT_TRUE(HasLine(job.lines, "host: the Team Render job ended: the host stops its clients")) << Joined(job.lines);
  EXPECT_TRUE(HasLine(job.lines, "host: the Team Render job failed: the job failed")) << Joined(job.lines);
  EXPECT_TRUE(HasLine(job.lines, "Team Render: a client failed, so the frame is not saved")) << Joined(job.lines);
  EXPECT_FALSE(HasLine(job.lines, "host: Team Render frame saved to")) << Joined(job.lines);
  EXPECT_EQ(job.status, 1) << Joined(job.lines);
  EXPECT_FALSE(fs::exists(team)) << "a failed frame is no finished picture";
}

TEST(TeamRenderFailures, AClientStoppedOnItsMachineLeavesItsBucketsToTheOthersAndTheFrameComesOutWhole) {
  const testsupport::RunFolder run("team_render_stopped");
  const fs::path document = WriteCube(run.path);
  const fs::path ordinary = run.path / "ordinary.png";
  ASSERT_EQ(RenderScript(document.string(), ordinary).status, 0);
  struct Case {
    const char* stop;
    const char* what;
  };
  // Its messages: the layout, a bucket request, the buckets' marks, their pixels, a request.
  const Case cases[] = {
      {"1:3", "while it renders its buckets (it reports the interruption)"},
      {"1:5", "with buckets in hand before it renders them (it leaves the job)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path team = run.path / (std::string("team_") + c.stop[2] + ".png");
    const auto job = RenderScript(document.string(), team, {"-teamrender", "2", "-teamrenderstop", c.stop});
    EXPECT_TRUE(HasLine(job.lines, "host: a Team Render client's render was stopped on its machine")) << Joined(job.lines);
    EXPECT_FALSE(HasLine(job.lines, "Team Render failed")) << Joined(job.lines);
    EXPECT_TRUE(HasLine(job.lines, "host: Team Render frame saved to")) << Joined(job.lines);
    // The clients share this process's renderer, unlike machines of their own: the stopped
    // client's flush of the process's texture cache is refused while the other one renders.
    for (const std::string& line : job.lines) {
      if (line.find("ERROR") != std::string::npos) {
        EXPECT_NE(line.find("OxUniverseCacheFlush: a render is in progress"), std::string::npos) << Joined(job.lines);
      }
    }
    EXPECT_EQ(DifferingPixels(ordinary, team), 0) << "the stopped client's buckets are rendered by the other one";
  }
}

}  // namespace

}  // namespace team_render_failures_test
