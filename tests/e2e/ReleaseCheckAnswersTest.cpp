// The about dialog's release check through the `host` program, as a user sees it: the about
// command opens the window, the check runs in the host's python against the release service
// (a loopback stand-in reached through https_proxy, its certificate trusted through
// SSL_CERT_FILE) and the status line tells the outcome. A closed network is one console line,
// never a traceback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/ReleaseServer.h"
#include "support/RenderScript.h"

namespace release_check_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr int kAboutCommand = 1033676;
constexpr int kStatusText = 1005;
constexpr int kDownloadButton = 1006;
constexpr const char* kFailedText = "Failed to read the latest Tamrik version number.";
constexpr const char* kTraceback = "Traceback (most recent call last)";

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos;
  return count;
}

// Opens the about dialog and waits for its status line to show the text (and, for a newer
// release, for its download button), with the release service behind the proxy.
testsupport::ProgramRun RunAbout(const std::string& name, const std::string& proxy, const std::string& status,
                                 bool newer) {
  const fs::path folder = testsupport::TempPath("release_check_answers_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  json steps = json::array({{{"dialog", kAboutCommand}, {"wait", {{"shown", kStatusText}, {"text", status}}}}});
  if (newer) steps.push_back({{"dialog", kAboutCommand}, {"wait", {{"shown", kDownloadButton}}}});
  const fs::path answers = folder / "about.json";
  std::ofstream(answers) << json{{"steps", steps}}.dump();
  return testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-command", std::to_string(kAboutCommand), "-answers", answers.string()},
      folder.string(),
      {"https_proxy=" + proxy, "HTTPS_PROXY=" + proxy, "no_proxy", "NO_PROXY",
       "SSL_CERT_FILE=" + testsupport::ServiceCertificateFile()});
}

TEST(ReleaseCheckAnswers, TheAboutDialogTellsWhatTheReleaseServiceAnswers) {
  struct Case {
    const char* name;
    const char* body;
    std::string status;
    bool newer;
  };
  const std::vector<Case> cases = {
      {"newer", "4.7.10", "New version is available online: 4.7.10", true},
      {"same", "4.7.7", "Tamrik is up to date.", false},
      {"older", "4.7.6.9", "Tamrik is up to date.", false},
      {"not_a_version", "4.07.1", kFailedText, false},
  };
  for (const Case& c : cases) {
    const testsupport::ReleaseServer service(testsupport::ReleaseServer::AsService{}, c.body);
    ASSERT_GT(service.Port(), 0);
    const auto run = RunAbout(c.name, service.ProxyAddress(), c.status, c.newer);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << Joined(run.lines);
    // An answer that is no version is no failure of the fetch: no traceback on the console.
    EXPECT_EQ(CountLines(run.lines, kTraceback), 0) << c.name << "\n" << Joined(run.lines);
  }
}

TEST(ReleaseCheckAnswers, AClosedNetworkShowsItsTracebackAndAFailedStatus) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::RefusedPort());
  const auto run = RunAbout("closed", closed, kFailedText, false);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_GE(CountLines(run.lines, kTraceback), 1) << Joined(run.lines);
  EXPECT_GE(CountLines(run.lines, "Connection refused"), 1) << Joined(run.lines);
}

}  // namespace

}  // namespace release_check_answers_test
