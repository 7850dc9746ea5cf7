/*
 * Checks the path from a printf-style call to the text that arrives in the host console, the
 * renderer core's message callback, the status bar or a warning box. Three fixtures share the
 * pattern of clearing their target first, since the tests compare whole lists and exact counts.
 * The recurring rules are the fixed prefix, a length limit that differs by target, and text that
 * is formatted once and then passed on literally.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "maxon/result.h"
#include "plugin/util/logging/Logging.h"

namespace logging_test {  // this file's helpers and tests, apart from its neighbours'

using Lines = std::vector<std::string>;

namespace {
// A null format counts as empty text: the line then holds just its prefix, or the prefix and the
// host error.
const char* NullFormat() { return nullptr; }

class ConsoleLog : public testing::Test {
 protected:
  void SetUp() override { hosttest::ClearConsole(); }
};
}  // namespace

TEST_F(ConsoleLog, PrefixesAreExact) {
  LogInfo("a %d", 1);
  LogWarning("b %s", "x");
  LogError(NullFormat());
  // The host's own formatter uses @ as its placeholder, so an @ in the format or in an argument
  // must come through as plain text.
  LogInfo("mail @ host %s", "@");
  EXPECT_EQ(hosttest::ConsoleLines(),
            (Lines{"[tamrik] a 1", "[tamrik] WARNING | b x", "[tamrik] ERROR | ", "[tamrik] mail @ host @"}));
}

TEST_F(ConsoleLog, HostErrorsAreJoinedWithColonAndBlank) {
  // The host error follows the formatted text after a colon and a blank. With a null format the
  // separator stays, which gives "ERROR | : no @ here".
  LogErrorResult(maxon::Error(maxon::String("file not found")), "Failed to load %s", "a.png");
  LogErrorResult(maxon::Error(maxon::String("no @ here")), NullFormat());
  EXPECT_EQ(hosttest::ConsoleLines(),
            (Lines{"[tamrik] ERROR | Failed to load a.png: file not found", "[tamrik] ERROR | : no @ here"}));
}

TEST_F(ConsoleLog, LongTextsAreCutAt8095Bytes) {
  const std::string text(9000, 'x');
  LogInfo("%s", text.c_str());
  // The limit counts the message without its prefix: 9 characters of prefix plus 8095 of text
  // remain from the 9000.
  EXPECT_EQ(hosttest::ConsoleLines(), Lines{"[tamrik] " + text.substr(0, 8095)});
}

namespace {

// Collects what the core hands to its message callbacks.
class RendererLog : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the registration, so that it cannot act on the callback registered
    // next.
    OxTestingReset();
    callback = OxMsgRegisterCallback(&RendererLog::Collect, OX_LOG_ALL, &messages);
  }
  // The core holds a pointer to this fixture's message list, so the callback has to go before the
  // fixture is destroyed.
  void TearDown() override { OxMsgDeregisterCallback(callback); }
  // Being static, the function has no fixture to write to; the list arrives through the user
  // pointer given at registration.
  static void Collect(int, int severity, const char* message, OtParamValueMap*, void* user) {
    static_cast<std::vector<std::pair<int, std::string>>*>(user)->emplace_back(severity, message);
  }
  // The message without the core's own decoration in front.
  std::string Text(std::size_t index) const {
    const std::string& message = messages.at(index).second;
    const std::size_t at = message.find("[tamrik] ");
    return at == std::string::npos ? message : message.substr(at);
  }
  unsigned callback = 0;
  std::vector<std::pair<int, std::string>> messages;
};

}  // namespace

TEST_F(RendererLog, ChannelsCarryThePrefixedText) {
  RendererLogInfo("info %d", 1);
  RendererLogDebug("debug");
  // "50%% done" is formatted once to "50% done". If the finished text were used as a format again,
  // the percent sign in "100% sure" would be read as a conversion.
  RendererLogWarning("50%% done, %s", "100% sure");
  RendererLogError("error");
  // The count is asserted because the lines below index the list directly.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].first, OX_SEVERITY_INFO);
  EXPECT_EQ(messages[1].first, OX_SEVERITY_DEBUG);
  EXPECT_EQ(messages[2].first, OX_SEVERITY_WARNING);
  EXPECT_EQ(messages[3].first, OX_SEVERITY_ERROR);
  EXPECT_EQ(Text(0), "[tamrik] info 1");
  EXPECT_EQ(Text(2), "[tamrik] 50% done, 100% sure");
  EXPECT_EQ(Text(3), "[tamrik] error");
}

TEST_F(RendererLog, HostErrorsAreJoinedBeforeTheCore) {
  // The percent sign at the end of the host error must survive as well, so the joined text reaches
  // the core as data, not as a format.
  RendererLogHostError(maxon::Error(maxon::String("disk full 100%")), "Cannot write %s", "x.exr");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, OX_SEVERITY_ERROR);
  EXPECT_EQ(Text(0), "[tamrik] Cannot write x.exr: disk full 100%");
}

TEST_F(RendererLog, TextsAreCutAt1023Bytes) {
  RendererLogError("%s", std::string(3000, 'e').c_str());
  ASSERT_EQ(messages.size(), 1u);
  // The renderer channels cut at 1023 bytes, far earlier than the console's 8095, and again the
  // prefix is not counted.
  EXPECT_EQ(Text(0), "[tamrik] " + std::string(1023, 'e'));
}

namespace {

class UserInterfaceWriters : public testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetUserInterface();
    HostTestResetRegistry();
  }
  // A registered command would otherwise stay behind with a reference to a counter of the finished
  // test.
  void TearDown() override { HostTestResetRegistry(); }
};

// A command that counts its runs.
struct CountingCommand : CommandData {
  // Keeps a reference, so the counter must still exist whenever the command runs.
  explicit CountingCommand(int& runs) : runs(runs) {}
  Bool Execute(BaseDocument*, GeDialog*) override {
    ++runs;
    return true;
  }
  int& runs;
};

}  // namespace

TEST_F(UserInterfaceWriters, StatusTextAndWarningBox) {
  SetStatusText("Rendering %d%%", 50);
  EXPECT_EQ(hosttest::StatusText(), "Rendering 50%");
  SetStatusText("%s", std::string(2000, 's').c_str());
  // The status text has the 1023 byte limit too, but carries no prefix.
  EXPECT_EQ(hosttest::StatusText(), std::string(1023, 's'));
  ShowWarningBox("Careful: %s", "x");
  const auto dialogs = hosttest::Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].type, 48);
  EXPECT_EQ(dialogs[0].text, "Careful: x");
}

TEST_F(UserInterfaceWriters, RunScriptCommandRunsTheNamedCommandOrWarns) {
  // Nothing is registered under this name yet, so the call ends in a warning that names the
  // missing script.
  RunScriptCommand(String("ostrel_setup_cryptomatte"));
  auto dialogs = hosttest::Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "The ostrel_setup_cryptomatte.py script is not installed.");
  EXPECT_EQ(dialogs[0].type, 48);

  int runs = 0;
  ASSERT_TRUE(RegisterCommandPlugin(1234567, String("ostrel_setup_cryptomatte"), 0, nullptr, String(),
                                    new CountingCommand(runs)));
  RunScriptCommand(String("ostrel_setup_cryptomatte"));
  EXPECT_EQ(runs, 1);
  // Still the one box from the first call: a command that was found runs without a warning.
  EXPECT_EQ(hosttest::Dialogs().size(), 1u);
}

}  // namespace logging_test
