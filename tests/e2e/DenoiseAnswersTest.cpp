// The render settings' "Denoise" button through the `host` program: the document's frames are
// rendered to EXR, an answers file presses the button, waits for the denoiser window's OK and
// presses it; the denoiser tool has written one denoised image per frame, read back by the
// image library.
#include <gtest/gtest.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RenderScript.h"

namespace denoise_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
namespace OIIO = OIIO_NAMESPACE;
using testsupport::Joined;

namespace {

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

// The mean of the first three channels.
std::vector<float> MeanColour(const OIIO::ImageBuf& image) {
  const OIIO::ImageBufAlgo::PixelStats stats = OIIO::ImageBufAlgo::computePixelStats(image);
  return {stats.avg[0], stats.avg[1], stats.avg[2]};
}

TEST(DenoiseAnswers, TheDenoiseButtonDenoisesTheRenderedFramesIntoTheOutputFolder) {
  const fs::path folder = testsupport::TempPath("denoise_answers");
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The document names its input and output relative to its own folder.
  const fs::path document = folder / "denoise.json";
  fs::copy_file(kExamples + "denoise.json", document);
  const auto render = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", document.string(), "-oimage",
                                            (folder / "denoise.exr").string(), "-frame", "0", "1"},
                                           folder.string());
  ASSERT_EQ(render.status, 0) << Joined(render.lines);
  ASSERT_TRUE(fs::exists(folder / "denoise_0000.exr") && fs::exists(folder / "denoise_0001.exr")) << Joined(render.lines);

  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", document.string(), "-answers", kExamples + "answers/denoise.json"},
      folder.string());
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  for (const char* frame : {"0000", "0001"}) {
    const fs::path input = folder / (std::string("denoise_") + frame + ".exr");
    const fs::path output = folder / "denoised" / (std::string("denoise.") + frame + ".exr");
    ASSERT_TRUE(fs::exists(output)) << output << "\n" << Joined(run.lines);
    OIIO::ImageBuf in(input.string()), out(output.string());
    ASSERT_TRUE(in.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << in.geterror();
    ASSERT_TRUE(out.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << out.geterror();
    EXPECT_EQ(out.roi().width(), in.roi().width());
    EXPECT_EQ(out.roi().height(), in.roi().height());
    // Filtering keeps the picture: the red cube on its background, colour for colour.
    const std::vector<float> before = MeanColour(in), after = MeanColour(out);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[c], before[c], 0.02) << frame << " channel " << c;
    EXPECT_GT(after[0], after[1]) << "the cube is red";
  }
  fs::remove_all(folder);
}

}  // namespace

}  // namespace denoise_answers_test
