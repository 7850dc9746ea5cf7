// The frames and paths of a denoise run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "plugin/dialog/DenoiseJob.h"
#include "support/TempFolderTree.h"

namespace denoise_job_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Checks how BuildDenoiseJob turns a job's patterns, range mode and frame numbers into lists of
// input and output paths, and what ShowOutputFolder then opens. Job() fills in the request;
// BuildDenoiseJob writes its results into that same object, so the tests read them back from the
// job they passed in. The fixture supplies the document that the viewer name is taken from.
DenoiseJob Job(const char* input, const char* output, Int32 mode, Int32 first, Int32 last, Int32 temporal = 0) {
  DenoiseJob job;
  job.inputPattern = Filename(String(input));
  job.outputPattern = Filename(String(output));
  job.rangeMode = mode;
  job.firstFrame = first;
  job.lastFrame = last;
  job.efValue = temporal;
  return job;
}

class DenoiseJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    hosttest::ResetUserInterface();
  }
  void TearDown() override {
    BaseDocument::Free(doc);
    hosttest::ResetUserInterface();
  }
  BaseDocument* doc = nullptr;
};

TEST_F(DenoiseJobTest, ASingleImageIsFrameZero) {
  // The input name has no # run, so mode 2 and the range 4 to 9 have no effect: one image results,
  // and its output answers to frame 0 only.
  DenoiseJob job = Job("/renders/still.exr", "/renders/still_denoised.exr", 2, 4, 9);
  BuildDenoiseJob(job, doc);
  EXPECT_FALSE(job.hasFramePattern);
  EXPECT_EQ(job.inputs, std::vector<std::string>{"/renders/still.exr"});
  EXPECT_EQ(job.outputs, std::vector<std::string>{"/renders/still_denoised.exr"});
  EXPECT_EQ(OutputPathAt(job, 0), "/renders/still_denoised.exr");
  EXPECT_EQ(OutputPathAt(job, 1), "");
}

TEST_F(DenoiseJobTest, ASequenceGivesEveryFrameAndItsNeighbours) {
  // This output pattern has no # run either, so the frame number goes in before the extension, as
  // four digits after a dot: frame 3 gives shot_denoised.0003.exr.
  DenoiseJob job = Job("/renders/shot_####.exr", "/renders/shot_denoised.exr", 2, 3, 5, 3);
  job.lText = String("key rim");
  BuildDenoiseJob(job, doc);
  EXPECT_TRUE(job.hasFramePattern);
  EXPECT_EQ(job.outputs, (std::vector<std::string>{"/renders/shot_denoised.0003.exr", "/renders/shot_denoised.0004.exr",
                                                   "/renders/shot_denoised.0005.exr"}));
  // Temporal range 3: one frame before the range, two after.
  EXPECT_EQ(job.inputBase, 2);
  EXPECT_EQ(job.inputLast, 7);
  EXPECT_EQ(job.inputs.front(), "/renders/shot_0002.exr");
  EXPECT_EQ(job.inputs.back(), "/renders/shot_0007.exr");
  // The argument is a frame number, not a list index: frame 3 is the second entry, as the list
  // begins at frame 2.
  EXPECT_EQ(InputPathAt(job, 3), "/renders/shot_0003.exr");
  EXPECT_EQ(job.lValues, (std::vector<std::string>{"key", "rim"}));

  // Mode 1 takes the first frame alone, so the last frame, 99, is ignored. Temporal range 1 still
  // adds frame 9 as an input.
  DenoiseJob one = Job("/renders/shot_####.exr", "/renders/out_####.exr", 1, 8, 99, 1);
  BuildDenoiseJob(one, doc);
  EXPECT_EQ(one.outputs, std::vector<std::string>{"/renders/out_0008.exr"});
  EXPECT_EQ(one.inputBase, 8);  // temporal range 1: nothing before
  EXPECT_EQ(one.inputLast, 9);

  // A range of 5 to 4 is not swapped round; it yields no paths.
  DenoiseJob reversed = Job("/renders/shot_####.exr", "/renders/out_####.exr", 2, 5, 4);
  BuildDenoiseJob(reversed, doc);
  EXPECT_TRUE(reversed.outputs.empty());
  EXPECT_TRUE(reversed.inputs.empty());
}

TEST_F(DenoiseJobTest, FramesFoundOnDiskAndNoneFound) {
  TempFolderTree folder;
  // Mode 0 looks for the frames on disk and overwrites the 0 and 0 given here. With none found
  // both become -1, yet one output path remains.
  DenoiseJob missing = Job(folder.MissingPath("shot_####.exr").c_str(), folder.MissingPath("out_####.exr").c_str(), 0, 0, 0);
  BuildDenoiseJob(missing, doc);
  EXPECT_EQ(missing.firstFrame, -1);
  EXPECT_EQ(missing.lastFrame, -1);
  EXPECT_EQ(missing.outputs.size(), 1u);
}

TEST_F(DenoiseJobTest, OutputFolderAndViewerName) {
  // A job that was never built has no output to show, so the host is not asked to open a folder.
  DenoiseJob empty;
  ShowOutputFolder(empty);
  EXPECT_TRUE(hosttest::ShownFiles().empty());

  doc->SetDocumentName(Filename(String("scene.c4d")));
  DenoiseJob job = Job("/renders/still.exr", "/renders/out/still.exr", 0, 0, 0);
  BuildDenoiseJob(job, doc);
  ShowOutputFolder(job);
  EXPECT_EQ(hosttest::ShownFiles(), std::vector<std::string>{"show /renders/out"});
  EXPECT_EQ(job.viewerName, String("scene - denoised"));
}

}  // namespace

}  // namespace denoise_job_test
