// The release check against a loopback HTTPS server (python in tests/support), the record
// it fills, and the about dialog that shows it.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_scripts.h"
#include "hostapp/host.h"
#include "ox_testing.h"
#include "plugin/entry/OstrelMessage.h"
#include "support/TempFolderTree.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/dialog/LatestReleaseInfo.h"
#include "plugin/dialog/OstrelAboutDialog.h"
#include "support/ReleaseServer.h"
#include "support/ScopedEnvironment.h"

namespace release_check_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr int kTimeoutSeconds = 2;

// What a script run in place of python answers: the version written to the file the release
// script names.
void Answer(const std::string& script, const std::string& version) {
  const std::string opening = "with open('";
  const std::size_t start = script.find(opening);
  ASSERT_NE(start, std::string::npos) << script;
  const std::size_t end = script.find('\'', start + opening.size());
  ASSERT_NE(end, std::string::npos);
  std::ofstream(script.substr(start + opening.size(), end - start - opening.size())) << version;
}

class ReleaseCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetEvents();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::SetPythonRunner(nullptr);
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    LatestReleaseInfo::GetInstance().Reset();
  }
  void TearDown() override {
    LatestReleaseInfo::GetInstance().Reset();
    hosttest::SetPythonRunner(nullptr);
    LatestReleaseInfo::SetServiceForTesting(Unreachable(), kTimeoutSeconds);
    hosttest::ResetEvents();
    hosttest::ResetUserInterface();
    OxTestingReset();
  }
  static std::string Unreachable() {
    return "https://127.0.0.1:" + std::to_string(testsupport::RefusedPort()) + "/cinema4d";
  }
  // One check against an address, as the thread runs it.
  bool Fetch(const std::string& address, String& version) {
    LatestReleaseInfo::SetServiceForTesting(address, kTimeoutSeconds);
    return FetchLatestVersion(version);
  }

  ScopedEnvironment trust{"SSL_CERT_FILE", testsupport::TrustedCertificateFile().c_str()};
};

TEST_F(ReleaseCheckTest, AnswersOfTheService) {
  struct Case {
    std::string body;
    bool found;
    std::string version;
  };
  const std::vector<Case> cases = {
      {"4.7.7.2", true, "4.7.7.2"}, {"4.7.10", true, "4.7.10"},   {"5", true, "5"},
      {"4.7.7.1", true, "4.7.7.1"}, {"4.7.7\n", true, "4.7.7"},  // one trailing newline is dropped
      {"4.07.1", false, ""},        {"4.7.7.1.2", false, ""},     {"4.7.7\n\n", false, ""},
      {"４.7", false, ""},          {"<html>", false, ""},
  };
  const testsupport::ReleaseServer& server = testsupport::ReleaseServer::Shared();
  ASSERT_GT(server.Port(), 0);
  // The answer travels in a temporary file of its own, removed after reading; the world
  // preferences, which the main thread uses meanwhile, are left alone.
  TempFolderTree tree;
  const std::filesystem::path temporary = tree.AddFolder("release_check_answers");
  ScopedEnvironment temporaryFolder("TMPDIR", temporary.c_str());
  for (const Case& c : cases) {
    String version;
    EXPECT_EQ(Fetch(server.Address(c.body), version), c.found) << c.body;
    EXPECT_EQ(version.GetUtf8(), c.version) << c.body;
    EXPECT_EQ(GetOstrelPreferences()->GetDataPointer(9999), nullptr) << c.body;
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << c.body;
  }
}

TEST_F(ReleaseCheckTest, UntrustedRefusedAndStalledServicesFail) {
  testsupport::ReleaseServer untrusted("4.9", "untrusted");
  String version;
  EXPECT_FALSE(Fetch(untrusted.Address(), version));
  bool sawVerification = false;
  for (const std::string& line : hosttest::ConsoleLines())
    sawVerification |= line.find("CERTIFICATE_VERIFY_FAILED") != std::string::npos;
  EXPECT_TRUE(sawVerification);  // the traceback reaches the console

  EXPECT_FALSE(Fetch(Unreachable(), version));

  // The configured timeout ends the stalled fetch, not the default 10 s. Timed at the server,
  // from the request to the client's closing the connection: the start of python, slow on a
  // busy machine, is not part of it.
  const testsupport::ReleaseServer& server = testsupport::ReleaseServer::Shared();
  const std::size_t earlier = server.StalledRequestWaits().size();
  EXPECT_FALSE(Fetch(server.StalledAddress(), version));
  const std::vector<double> waits = server.StalledRequestWaits(earlier + 1);
  ASSERT_EQ(waits.size(), earlier + 1) << "the stalled request was never closed";
  EXPECT_GT(waits.back(), kTimeoutSeconds - 1.0);
  EXPECT_LT(waits.back(), kTimeoutSeconds + 4.0);
}

TEST_F(ReleaseCheckTest, OneCheckAtATimeAndFailedHoldsUntilTheNextResult) {
  LatestReleaseInfo& info = LatestReleaseInfo::GetInstance();
  info.FinishCheck("not a version");
  std::string version;
  EXPECT_FALSE(info.GetVersion(version));

  // A check that blocks until released.
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  std::atomic<int> runs{0};
  hosttest::SetPythonRunner([&](const std::string& script) {
    ++runs;
    EXPECT_NE(script.find("ssl.create_default_context()"), std::string::npos);
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return release; });
    Answer(script, "4.8");
  });
  info.StartCheck();
  info.StartCheck();  // changes nothing while the first runs
  EXPECT_FALSE(info.GetVersion(version));
  EXPECT_EQ(version, "");
  {
    const std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  info.WaitForCheck();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(info.GetVersion(version));
  EXPECT_EQ(version, "4.8");
  EXPECT_EQ(hosttest::PendingSpecialEventCount(), 2);  // 1037879 / 1073 of both results
}

TEST_F(ReleaseCheckTest, AboutDialogShowsVersionsAndTheCheck) {
  LatestReleaseInfo::SetServiceForTesting(testsupport::ReleaseServer::Shared().Address("4.7.10\n"), kTimeoutSeconds);
  OstrelAboutDialog dialog;
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, kAboutDialogId));
  const std::string text = hosttest::DialogGadget(dialog, 1002)->value.GetString().GetUtf8();
  EXPECT_EQ(text.rfind("Cinema 4D to Ostrel (Tamrik)\n\nTamrik 4.7.7.1 [b4c517da]\nOstrel core 7.3.4.1 [0bcd9b62]\n\n"
                       "--------------------------------------------\n\n",
                       0),
            0u)
      << text;
  EXPECT_EQ(hosttest::DialogGadget(dialog, 1005)->value.GetString().GetUtf8(), "Checking for new version...");
  EXPECT_FALSE(hosttest::DialogGadget(dialog, 1006)->visible);
  ASSERT_TRUE(hosttest::DialogGadget(dialog, 1001));
  LatestReleaseInfo::GetInstance().WaitForCheck();
  hostapp::DeliverSpecialEvents();
  EXPECT_EQ(hosttest::DialogGadget(dialog, 1005)->value.GetString().GetUtf8(),
            "New version is available online: 4.7.10");
  EXPECT_DOUBLE_EQ(hosttest::DialogGadget(dialog, 1005)->colors.at(COLOR_TEXT).y, 0.85);
  EXPECT_TRUE(hosttest::DialogGadget(dialog, 1006)->visible);
  hosttest::PressButton(dialog, 1006);
  EXPECT_EQ(hosttest::OpenedAddresses().size(), 1u);
  hosttest::PressButton(dialog, 1003);
  EXPECT_FALSE(dialog.IsOpen());

  // Up to date, then offline; a core of another version is pointed out.
  struct Case {
    std::string answer;
    std::string status;
  };
  for (const Case& c : {Case{"4.7.7", "Tamrik is up to date."},
                        Case{"", "Failed to read the latest Tamrik version number."}}) {
    hosttest::SetPythonRunner([&](const std::string& script) { Answer(script, c.answer); });
    OxTestingSetVersion("7.3.5.0");
    dialog.Open(DLG_TYPE::ASYNC, kAboutDialogId);
    EXPECT_NE(hosttest::DialogGadget(dialog, 1002)->value.GetString().GetUtf8().find(
                  "WARNING: Active Ostrel version (7.3.5.0) does not match the build version (7.3.4.1) \n"),
              std::string::npos);
    LatestReleaseInfo::GetInstance().WaitForCheck();
    hostapp::DeliverSpecialEvents();
    EXPECT_EQ(hosttest::DialogGadget(dialog, 1005)->value.GetString().GetUtf8(), c.status);
    EXPECT_FALSE(hosttest::DialogGadget(dialog, 1006)->visible);
    dialog.Close();
  }
}

}  // namespace

}  // namespace release_check_test
