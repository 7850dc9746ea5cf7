// The denoiser dialog with its worker: the tool's argument vector, the run over a job's
// frames with its log, summary and errors, and stopping or closing while a tool runs.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "hostapp/host.h"
#include "plugin/entry/OstrelMessage.h"
#include "plugin/dialog/OstrelDenoiserDialog.h"
#include "support/TempFolderTree.h"

namespace denoiser_dialog_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

bool g_destroyed = false;

class ProbeDenoiserDialog : public OstrelDenoiserDialog {
 public:
  ~ProbeDenoiserDialog() override { g_destroyed = true; }
};

// Delivers the host's events until the condition holds (or two minutes passed: the denoiser
// runs take tens of seconds on a loaded machine).
bool DeliverUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < limit) {
    hostapp::DeliverSpecialEvents();
    if (done()) return true;
    // The worker posts an event for every change the condition can see.
    hostapp::WaitForSpecialEvent(100);
  }
  return false;
}

std::string Text(const GeDialog& dialog, Int32 id) {
  const auto gadget = hosttest::DialogGadget(dialog, id);
  return gadget ? gadget->value.GetString().GetUtf8() : std::string("<no gadget>");
}

Vector StatusColor(const GeDialog& dialog) { return hosttest::DialogGadget(dialog, 201)->colors.at(COLOR_TEXT); }

bool Visible(const GeDialog& dialog, Int32 id) { return hosttest::DialogGadget(dialog, id)->visible; }

// A closed dialog asks to be deleted (1037879 / 1075): a dialog on the stack drops that request.
void CloseOnStack(GeDialog& dialog) {
  dialog.Close();
  hosttest::ResetEvents();
}

class DenoiserDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder = GeGetPluginPath().GetString().GetUtf8();
    hosttest::SetModuleFolder(tree.Root());
    hosttest::ResetEvents();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    if (!FindPlugin(kOstrelMessageId, PLUGINTYPE_COREMESSAGE)) RegisterOstrelMessage();
    g_destroyed = false;
  }
  void TearDown() override {
    hosttest::ResetEvents();
    hosttest::ResetUserInterface();
    hosttest::SetModuleFolder(previousFolder);
  }
  // A stand-in tool: prints its arguments; an input named "bad*" fails with exit code 1;
  // with a delay it sleeps first.
  void InstallTool(const char* delay = "0") {
    tree.AddFile("ostrel/bin/vexel", std::string("#!/bin/sh\nsleep ") + delay +
                                         "\necho \"tool $*\"\ncase \"$*\" in *bad*) exit 1;; esac\nexit 0\n");
    chmod(tree.Path("ostrel/bin/vexel").c_str(), 0755);
  }
  DenoiseJob SequenceJob(Int32 first, Int32 last) {
    DenoiseJob job;
    for (Int32 f = first; f <= last; ++f) {
      job.inputs.push_back(tree.Path("in/shot_" + std::to_string(f) + ".exr"));
      job.outputs.push_back(tree.Path("out/sub/shot_" + std::to_string(f) + ".exr"));
    }
    job.firstFrame = job.inputBase = first;
    job.lastFrame = job.inputLast = last;
    return job;
  }

  TempFolderTree tree;
  std::string previousFolder;
};

TEST(DenoiserCommand, DefaultVectorAndNames) {
  DenoiseJob job;
  EXPECT_EQ(OstrelDenoiserThread::BuildCommand(job, "/bin/vexel", "/in a.exr", "/out.exr"),
            (CommandLine{"/bin/vexel", "-f", "1", "-pr", "3", "-sr", "9", "-v", "0.500000", "-t", "-1", "-ef", "0", "-i",
                         "/in a.exr", "-o", "/out.exr"}));
  // Names go over unquoted as single arguments; empty names (two blanks in a row) are dropped.
  job.lValues = {"key", "", "rim;rm -rf ~"};
  job.feValues = {"albedo", ""};
  job.vValue = 0.25;
  const CommandLine command = OstrelDenoiserThread::BuildCommand(job, "vexel", "$(x).exr", "o\".exr");
  EXPECT_EQ(command, (CommandLine{"vexel", "-f", "1", "-pr", "3", "-sr", "9", "-v", "0.250000", "-t", "-1", "-ef", "0",
                                  "-l", "key", "-l", "rim;rm -rf ~", "-fe", "albedo", "-i", "$(x).exr", "-o", "o\".exr"}));
  // A decimal comma of the process's locale does not reach the tool.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(OstrelDenoiserThread::BuildCommand(job, "vexel", "i", "o")[8], "0.250000");
    std::setlocale(LC_NUMERIC, "C");
  }
}

TEST_F(DenoiserDialogTest, RunLogsEveryImageAndSumsUp) {
  InstallTool();
  tree.AddFile("in/shot_1.exr");
  tree.AddFile("in/bad_2.exr");
  DenoiseJob job = SequenceJob(1, 3);
  job.inputs[1] = tree.Path("in/bad_2.exr");
  ProbeDenoiserDialog dialog;
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, kDenoiserDialogId));
  EXPECT_EQ(hosttest::DialogTitle(dialog), "Ostrel Denoiser (vexel)");
  EXPECT_FALSE(Visible(dialog, 301));
  dialog.Run(job);
  EXPECT_TRUE(Visible(dialog, 301));
  EXPECT_FALSE(Visible(dialog, 300));
  ASSERT_TRUE(DeliverUntil([&] { return Visible(dialog, 300); }));

  EXPECT_EQ(Text(dialog, 201), "Denoising 1 image completed - 2 failed");
  EXPECT_DOUBLE_EQ(StatusColor(dialog).x, 1.0);  // yellow: failures and a success
  EXPECT_TRUE(Visible(dialog, 302) && Visible(dialog, 303) && !Visible(dialog, 301));
  const std::string log = Text(dialog, 200);
  EXPECT_EQ(log.rfind("Denoising image: shot_1.exr (1/3)\n\n", 0), 0u) << log;
  EXPECT_NE(log.find(tree.Path("ostrel/bin/vexel") + " -f 1 -pr 3 -sr 9 -v 0.500000 -t -1 -ef 0 -i " +
                     tree.Path("in/shot_1.exr") + " -o " + tree.Path("out/sub/shot_1.exr")),
            std::string::npos);
  EXPECT_NE(log.find("\n----------------\nDenoising image: bad_2.exr (2/3)"), std::string::npos);
  EXPECT_NE(log.find("Denoising failed (256)\nDenoising image done in 00:00:"), std::string::npos);  // exit code 1
  EXPECT_NE(log.find("Input image does not exist: " + tree.Path("in/shot_3.exr")), std::string::npos);
  EXPECT_NE(log.find("\n==================\nDenoising 1 image completed in 00:00:"), std::string::npos);
  EXPECT_NE(log.find("\nFailed images:\n" + tree.Path("in/bad_2.exr") + "\n" + tree.Path("in/shot_3.exr") + "\n"),
            std::string::npos);
  // The missing output folder was made before the tool ran.
  EXPECT_TRUE(GeFExist(Filename(String(tree.Path("out/sub"))), true));
  // The log was scrolled to the last image.
  const auto logGadget = hosttest::DialogGadget(dialog, 200);
  ASSERT_FALSE(logGadget->messages.empty());
  EXPECT_EQ(logGadget->messages.back().GetInt32(1), 150);

  // A second run starts from empty counters and log.
  tree.AddFile("in/shot_2.exr");
  tree.AddFile("in/shot_3.exr");
  dialog.Run(SequenceJob(2, 3));
  ASSERT_TRUE(DeliverUntil([&] { return Visible(dialog, 300); }));
  EXPECT_EQ(Text(dialog, 201), "Denoising 2 images completed");
  EXPECT_DOUBLE_EQ(StatusColor(dialog).y, 0.85);  // green
  EXPECT_EQ(Text(dialog, 200).rfind("Denoising image: shot_2.exr (1/2)", 0), 0u);
  CloseOnStack(dialog);
}

// A range that ends before it starts asks for no image: the run completes with none.
TEST_F(DenoiserDialogTest, AnEmptyRangeCompletesWithNoImage) {
  InstallTool();
  ProbeDenoiserDialog dialog;
  dialog.Open(DLG_TYPE::ASYNC, kDenoiserDialogId);
  dialog.Run(SequenceJob(3, 2));
  ASSERT_TRUE(DeliverUntil([&] { return Visible(dialog, 300); }));
  EXPECT_EQ(Text(dialog, 201), "Denoising 0 image completed");
  EXPECT_EQ(Text(dialog, 200).find("Denoising image: "), std::string::npos);
  CloseOnStack(dialog);
}

TEST_F(DenoiserDialogTest, ErrorsAreRed) {
  struct Case {
    bool tool;
    Int32 first, last;
    std::string status;
  };
  const std::vector<Case> cases = {
      {false, 1, 1, "The Ostrel bin folder does not exist: " + tree.Path("ostrel/bin")},
  };
  for (const Case& c : cases) {
    if (c.tool) InstallTool();
    ProbeDenoiserDialog dialog;
    dialog.Open(DLG_TYPE::ASYNC, kDenoiserDialogId);
    dialog.Run(SequenceJob(c.first, c.last));
    ASSERT_TRUE(DeliverUntil([&] { return Visible(dialog, 300); }));
    EXPECT_EQ(Text(dialog, 201), c.status);
    EXPECT_DOUBLE_EQ(StatusColor(dialog).x, 0.95);
    EXPECT_FALSE(Visible(dialog, 302) || Visible(dialog, 303) || Visible(dialog, 301));
    CloseOnStack(dialog);
  }
  tree.AddFolder("ostrel/bin");
  std::remove(tree.Path("ostrel/bin/vexel").c_str());
  ProbeDenoiserDialog dialog;
  dialog.Open(DLG_TYPE::ASYNC, kDenoiserDialogId);
  dialog.Run(SequenceJob(1, 1));
  ASSERT_TRUE(DeliverUntil([&] { return Visible(dialog, 300); }));
  EXPECT_EQ(Text(dialog, 201), "The Ostrel denoiser tool (vexel) does not exist: " + tree.Path("ostrel/bin/vexel"));
  CloseOnStack(dialog);
}

TEST_F(DenoiserDialogTest, CancelWaitsForTheToolAndClosesTheDialog) {
  InstallTool("0.3");
  tree.AddFile("in/shot_1.exr");
  tree.AddFile("in/shot_2.exr");
  auto* dialog = NewObjClear<ProbeDenoiserDialog>();
  dialog->Open(DLG_TYPE::ASYNC, kDenoiserDialogId);
  dialog->Run(SequenceJob(1, 2));
  ASSERT_TRUE(DeliverUntil([&] { return Text(*dialog, 201).rfind("Denoising image: shot_1.exr", 0) == 0; }));
  hosttest::PressButton(*dialog, 301);
  EXPECT_EQ(Text(*dialog, 201), "Interrupting...");
  EXPECT_FALSE(dialog->IsEnabled(301));
  // The tool run finishes, nothing more is begun, the dialog closes and deletes itself.
  ASSERT_TRUE(DeliverUntil([&] { return g_destroyed; }));
  EXPECT_TRUE(hosttest::OpenDialogs().empty());
  EXPECT_EQ(hosttest::PendingSpecialEventCount(), 0);
}

TEST_F(DenoiserDialogTest, ClosingWhileTheToolRuns) {
  InstallTool("0.3");
  tree.AddFile("in/shot_1.exr");
  tree.AddFile("in/shot_2.exr");
  auto* dialog = NewObjClear<ProbeDenoiserDialog>();
  dialog->Open(DLG_TYPE::ASYNC, kDenoiserDialogId);
  dialog->Run(SequenceJob(1, 2));
  ASSERT_TRUE(DeliverUntil([&] { return Text(*dialog, 201).rfind("Denoising image:", 0) == 0; }));
  // No: the run goes on.
  hosttest::ScriptDialogAnswer(GEMB_R_NO);
  EXPECT_FALSE(hosttest::ClickCloseBox(*dialog));
  EXPECT_TRUE(dialog->IsOpen());
  ASSERT_EQ(hosttest::Dialogs().size(), 1u);
  EXPECT_EQ(hosttest::Dialogs()[0].text, "The Ostrel denoiser is running. Do you want to interrupt?");
  // Yes: the window closes at once; the dialog is deleted (1075) while its tool still runs,
  // waiting for the worker; what the worker posts afterwards reaches no dialog.
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  EXPECT_TRUE(hosttest::ClickCloseBox(*dialog));
  ASSERT_TRUE(DeliverUntil([&] { return g_destroyed; }));
  EXPECT_TRUE(DeliverUntil([] { return hosttest::PendingSpecialEventCount() == 0; }));
}

TEST_F(DenoiserDialogTest, EventsOfAnotherDialogAreNotHandled) {
  ProbeDenoiserDialog first;
  ProbeDenoiserDialog second;
  first.Open(DLG_TYPE::ASYNC, kDenoiserDialogId);
  BaseContainer event(kDenoiserDialogId);
  event.SetInt64(BFM_CORE_PAR1, DENOISER_EVENT_STOPPED);
  event.SetVoid(BFM_CORE_PAR2, &second);
  EXPECT_FALSE(first.CoreMessage(kDenoiserDialogId, event));
  event.SetVoid(BFM_CORE_PAR2, &first);  // its address, but not its serial number
  EXPECT_FALSE(first.CoreMessage(kDenoiserDialogId, event));
  EXPECT_TRUE(first.IsOpen());
  CloseOnStack(first);
}

}  // namespace

}  // namespace denoiser_dialog_test
