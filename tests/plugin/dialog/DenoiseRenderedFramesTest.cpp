// End to end: the host program renders two frames to EXR, and the render settings' denoise
// button runs the denoiser tool over them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "c4d.h"
#include "host_testing_dialogs.h"
#include "hostapp/host.h"
#include "plugin/entry/OstrelMessage.h"
#include "plugin/videopost/OstrelRendererSettings.h"
#include "plugin/dialog/OstrelDenoiserDialog.h"
#include "support/ColorManagerFixture.h"
#include "support/RenderScript.h"

namespace denoise_rendered_frames_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

class DenoiseRenderedFramesTest : public ColorManagerTest {
 protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    hosttest::ResetEvents();
    if (!FindPlugin(kOstrelMessageId, PLUGINTYPE_COREMESSAGE)) RegisterOstrelMessage();
  }
  void TearDown() override {
    hosttest::ResetEvents();
    ColorManagerTest::TearDown();
    fs::remove_all(folder);
  }
  const fs::path folder = TempPath("denoise");
};

TEST_F(DenoiseRenderedFramesTest, TheDenoiseButtonDenoisesTheRenderedFrames) {
  fs::create_directories(folder);
  const auto run = RenderScript(kCubeExample, folder / "cube.exr", {"-frame", "0", "1"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(folder / "cube_0000.exr") && fs::exists(folder / "cube_0001.exr"));

  settings->SetFilename(RS_DENOISE_INPUT, Filename(String((folder / "cube_####.exr").string())));
  settings->SetFilename(RS_DENOISE_OUTPUT, Filename(String((folder / "denoised" / "cube.exr").string())));
  settings->SetInt32(RS_DENOISE_FRAME_MODE, 0);  // every frame found on disk
  DescriptionCommand press;
  press._descId = DescID(RS_DENOISE_START);
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);

  GeDialog* dialog = hosttest::FindOpenDialog(kDenoiserDialogId);
  ASSERT_NE(dialog, nullptr);
  std::string status;
  // Two denoiser runs: generous, as they take tens of seconds each on a loaded machine.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while (std::chrono::steady_clock::now() < limit) {
    hostapp::DeliverSpecialEvents();
    status = hosttest::DialogGadget(*dialog, 201)->value.GetString().GetUtf8();
    if (hosttest::DialogGadget(*dialog, 300)->visible) break;
    hostapp::WaitForSpecialEvent(100);
  }
  EXPECT_EQ(status, "Denoising 2 images completed")
      << hosttest::DialogGadget(*dialog, 200)->value.GetString().GetUtf8();
  for (const char* name : {"cube.0000.exr", "cube.0001.exr"}) {
    BaseBitmap* input = BaseBitmap::Alloc();
    BaseBitmap* output = BaseBitmap::Alloc();
    ASSERT_EQ(input->InitFromFile(Filename(String((folder / "cube_0000.exr").string()))), IMAGERESULT_OK);
    ASSERT_EQ(output->InitFromFile(Filename(String((folder / "denoised" / name).string()))), IMAGERESULT_OK) << name;
    EXPECT_EQ(output->GetBw(), input->GetBw());
    EXPECT_EQ(output->GetBh(), input->GetBh());
    BaseBitmap::Free(input);
    BaseBitmap::Free(output);
  }
  // OK closes the window; the dialog deletes itself.
  hosttest::PressButton(*dialog, 300);
  hostapp::DeliverSpecialEvents();
  EXPECT_TRUE(hosttest::OpenDialogs().empty());
}

}  // namespace

}  // namespace denoise_rendered_frames_test
