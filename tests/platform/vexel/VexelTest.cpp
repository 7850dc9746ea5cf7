// The stand-in denoiser tool: its options, and that it really filters (noise down, mean
// kept, edges sharp) the beauty and the named layers of an EXR.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "VexelOptions.h"
#include "support/ProgramRun.h"
#include "support/TempFolderTree.h"

namespace vexel_test {  // this file's helpers and tests, apart from its neighbours'

namespace OIIO = OIIO_NAMESPACE;

namespace {

// Tests the denoiser by calling its option parser directly and by running the built program on
// small generated images. WriteNoisyStep writes a step with known levels and noise, the program
// filters it, and Measure reduces one channel of the input and of the output to a few numbers that
// are compared. As the true levels are known, no reference image is needed. Bad input is judged by
// the exit status and the single line printed.
const std::string kVexel = std::string(TAMRIK_PLUGIN_DIR) + "/ostrel/bin/vexel";
// The step lies between columns 23 and 24. Measure loops over this size too, so it fits only
// images of these dimensions.
constexpr int kSize = 48;

// A 48 x 48 image: left half 0.2, right half 0.8, with gaussian noise of 0.05 in R, G, B
// and in the layer "diffuse"; alpha 1.
void WriteNoisyStep(const std::string& path, const std::vector<std::string>& channels) {
  // The fixed seed repeats the same noise on every run, so the thresholds below do not pass or
  // fail by chance.
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> pixels;
  // Rows, then columns, then channels: the interleaved order write_image expects for contiguous
  // data. Alpha draws no random number, while any other channel does, depth.Z included, so
  // changing the channel list shifts the noise of the others.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      for (const std::string& channel : channels)
        pixels.push_back(channel == "A" ? 1.0f : (x < kSize / 2 ? 0.2f : 0.8f) + noise(random));
  OIIO::ImageSpec imageFormat(kSize, kSize, static_cast<int>(channels.size()), OIIO::TypeDesc::FLOAT);
  imageFormat.channelnames = channels;
  auto out = OIIO::ImageOutput::create(path);
  // The checks run left to right, so a failed create is not dereferenced. ASSERT leaves this
  // helper only; the calling test goes on.
  ASSERT_TRUE(out && out->open(path, imageFormat) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
  out->close();
}

// Numbers for a single channel. The noise is the root mean square distance from the written levels
// 0.2 and 0.8, not from the measured means, so a shifted mean raises it as well.
struct Stats {
  double leftMean = 0, rightMean = 0, noise = 0, edgeStep = 0;
};

// Per channel: the means of both halves away from the edge, the standard deviation around
// them, and the mean jump between the two columns at the edge.
Stats Measure(const std::string& path, const std::string& channel) {
  auto in = OIIO::ImageInput::open(path);
  EXPECT_TRUE(in);
  if (!in) return {};
  const OIIO::ImageSpec& imageFormat = in->spec();
  const int c = imageFormat.channelindex(channel);
  EXPECT_GE(c, 0) << channel;
  std::vector<float> pixels(static_cast<size_t>(imageFormat.width) * imageFormat.height * imageFormat.nchannels);
  in->read_image(0, 0, 0, imageFormat.nchannels, OIIO::TypeDesc::FLOAT, pixels.data());
  // Offset into interleaved pixels: with 4 channels, x = 1, y = 0 and c = 2 give (0 * 48 + 1) * 4
  // + 2 = 6.
  auto at = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * imageFormat.width + x) * imageFormat.nchannels + c]; };
  Stats stats;
  double sumSquares = 0;
  int count = 0, left = 0, right = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Leaves out columns 21 to 27, where filtering across the step could disturb the means. That
      // leaves 21 columns on the left and 20 on the right, hence the separate counters.
      if (std::abs(x - kSize / 2) < 4) continue;
      (x < kSize / 2 ? stats.leftMean : stats.rightMean) += at(x, y);
      ++(x < kSize / 2 ? left : right);
    }
    // Column 24 minus column 23, about 0.6 for a clean step. Averaging over 48 rows evens out the
    // noise of single pixels.
    stats.edgeStep += at(kSize / 2, y) - at(kSize / 2 - 1, y);
  }
  stats.leftMean /= left;
  stats.rightMean /= right;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (std::abs(x - kSize / 2) < 4) continue;
      const double e = at(x, y) - (x < kSize / 2 ? 0.2 : 0.8);
      sumSquares += e * e;
      ++count;
    }
  stats.noise = std::sqrt(sumSquares / count);
  stats.edgeStep /= kSize;
  return stats;
}

TEST(VexelOptions, ParsesThePluginsCommandLine) {
  VexelOptions options;
  std::string error;
  ASSERT_TRUE(ParseVexelOptions({"-f", "1", "-pr", "2", "-sr", "5", "-v", "0.750000", "-t", "-1", "-ef", "0", "-l",
                                 "diffuse", "-l", "specular", "-fe", "albedo", "-i", "in.exr", "-o", "out.exr"},
                                options, error))
      << error;
  EXPECT_EQ(options.patchRadius, 2);
  EXPECT_EQ(options.searchRadius, 5);
  EXPECT_DOUBLE_EQ(options.strength, 0.75);
  EXPECT_EQ(options.layers, (std::vector<std::string>{"diffuse", "specular"}));
  EXPECT_EQ(options.features, std::vector<std::string>{"albedo"});

  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Each entry breaks one rule. A decimal comma is an error and is not read as 0, and -t rejects 0
  // although -1 passed above.
  const std::vector<Case> bad = {
      {{"-x", "1", "-i", "a", "-o", "b"}, "unknown option '-x'"},
      {{"-i", "a", "-o"}, "option -o needs a value"},
      {{"-pr", "11", "-i", "a", "-o", "b"}, "bad value '11' for option -pr"},
      {{"-v", "0,5", "-i", "a", "-o", "b"}, "bad value '0,5' for option -v"},
      {{"-v", "0", "-i", "a", "-o", "b"}, "bad value '0' for option -v"},
      {{"-t", "0", "-i", "a", "-o", "b"}, "bad value '0' for option -t"},
      {{"-l", "", "-i", "a", "-o", "b"}, "option -l needs a layer name"},
      {{"-o", "b"}, "no input image (-i)"},
      {{"-i", "a"}, "no output image (-o)"},
  };
  // The same options object is reused and still holds in.exr and out.exr from the good parse, so
  // the two missing-image cases also show that leftover paths do not count as given.
  for (const Case& c : bad) {
    EXPECT_FALSE(ParseVexelOptions(c.args, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(VexelTool, FiltersNoiseAndKeepsTheEdge) {
  TempFolderTree tree;
  const std::string input = tree.Path("noisy.exr");
  const std::string output = tree.Path("out/clean.exr");
  tree.AddFolder("out");
  // R, G and B are filtered without being named, diffuse is requested with -l, and depth.Z is the
  // control that must come back unchanged.
  WriteNoisyStep(input, {"R", "G", "B", "A", "diffuse.R", "diffuse.G", "diffuse.B", "depth.Z"});
  const testsupport::ProgramRun run = testsupport::RunProgram(
      kVexel, {"-f", "1", "-pr", "3", "-sr", "9", "-v", "0.500000", "-t", "-1", "-ef", "0", "-l", "diffuse", "-i", input,
               "-o", output});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0].rfind("vexel: denoised ", 0), 0u) << run.lines[0];

  for (const char* channel : {"R", "B", "diffuse.G"}) {
    const Stats before = Measure(input, channel);
    const Stats after = Measure(output, channel);
    // With input noise near 0.05, the output has to stay below about 0.0125.
    EXPECT_LT(after.noise * 4.0, before.noise) << channel;            // noise down fourfold
    EXPECT_NEAR(after.leftMean, before.leftMean, 0.01) << channel;    // mean kept
    EXPECT_NEAR(after.rightMean, before.rightMean, 0.01) << channel;
    // The written step is 0.6; a plain blur would spread it over several columns and fall below
    // 0.5.
    EXPECT_GT(after.edgeStep, 0.5) << channel;                        // the step stays a step
  }
  // Channels not asked for stay as they were.
  EXPECT_DOUBLE_EQ(Measure(output, "depth.Z").noise, Measure(input, "depth.Z").noise);
}

TEST(VexelTool, BadInputsSayWhyAndFail) {
  TempFolderTree tree;
  const std::string input = tree.Path("noisy.exr");
  // No diffuse layer here, so the second case fails on the layer and not on the file.
  WriteNoisyStep(input, {"R", "G", "B", "A"});
  const std::string output = tree.Path("out.exr");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // Expected texts are compared as prefixes, so the last one stops at the quote and leaves the
  // rest of the message open.
  const std::vector<Case> cases = {
      {{"-q", "1", "-i", input, "-o", output}, "vexel: error: unknown option '-q'"},
      {{"-l", "diffuse", "-i", input, "-o", output}, "vexel: error: no layer 'diffuse' in '" + input + "'"},
      {{"-i", tree.Path("missing.exr"), "-o", output}, "vexel: error: cannot read '"},
  };
  for (const Case& c : cases) {
    const testsupport::ProgramRun run = testsupport::RunProgram(kVexel, c.args);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0].rfind(c.line, 0), 0u) << run.lines[0];
  }
}

}  // namespace

}  // namespace vexel_test
