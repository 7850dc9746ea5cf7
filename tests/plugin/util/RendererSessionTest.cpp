// The reference-counted renderer session: counting, log settings, banners and hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_testing.h"
#include "plugin/display/RenderContext.h"
#include "plugin/display/RenderSessionRegistry.h"
#include "plugin/util/core/RendererSession.h"

namespace renderer_session_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The rulers must match the printed ones character for character. Equals signs frame the first
// banner of a session, dashes those of later renders.
const std::string kEquals(78, '=');
const std::string kDashes(78, '-');

// Runs each test against the one session state of the process. Tests may leave sessions open:
// TearDown ends as many as are still counted, so the next test starts with the core stopped.
class RendererSessionTest : public ::testing::Test {
protected:
  void SetUp() override { hosttest::ClearConsole(); }
  void TearDown() override {
    RendererSessionState& state = RendererSessionState::Get(false);
    while (state.useCount > 0) EndRendererSession();
  }
  RendererSessionState& State() { return RendererSessionState::Get(false); }

  // Settings that ask for console output of the message types in mask and leave the rest at its
  // defaults.
  static RendererLogSettings Console(uint32_t mask) {
    RendererLogSettings settings;
    settings.consoleCallback = true;
    settings.logMask = mask;
    return settings;
  }
};

std::vector<std::string> Lines() { return hosttest::ConsoleLines(); }

// Counts entries equal to the whole text, not those that merely contain it. The cast avoids
// comparing a signed count with the unsigned expectations.
size_t CountLine(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

}  // namespace

TEST_F(RendererSessionTest, OverlappingSessionsShareOneCore) {
  BeginRendererSession(0, true, true, nullptr);
  EXPECT_TRUE(OxOstrelIsActive());
  // A begin while the core runs raises the count to 2. The first end only lowers it to 1, and the
  // core stops with the end that reaches 0.
  BeginRendererSession(1, false, false, nullptr);
  EXPECT_EQ(State().useCount, 2);
  EndRendererSession();
  EXPECT_TRUE(OxOstrelIsActive());
  EXPECT_EQ(State().useCount, 1);
  EndRendererSession();
  EXPECT_FALSE(OxOstrelIsActive());
  EXPECT_EQ(State().useCount, 0);
}

TEST_F(RendererSessionTest, AnUnbalancedEndCannotKeepTheCoreRunning) {
  // The count has to stay at 0. If it fell to -1, the next begin would only bring it back to 0 and
  // the pairing of begins and ends would be off by one from then on.
  EndRendererSession();
  EXPECT_EQ(State().useCount, 0);
  const std::vector<std::string> lines = Lines();
  // rfind with position 0 can match only at the start of the line, so this is a prefix test.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("[tamrik] ERROR | ", 0) == 0; }));
  BeginRendererSession(0, false, false, nullptr);
  EndRendererSession();
  EXPECT_FALSE(OxOstrelIsActive());
}

TEST_F(RendererSessionTest, LaterConsoleListenersWidenTheCallbackMask) {
  const RendererLogSettings first = Console(2);
  BeginRendererSession(0, false, false, &first);
  // The id is taken once and used after the later begins as well: the registered callback stays
  // the same and only its mask changes.
  const auto id = static_cast<unsigned>(State().logSettings.callbackId);
  EXPECT_EQ(OxMsgGetCallbackMask(id), 2);

  const RendererLogSettings second = Console(4);
  BeginRendererSession(0, false, false, &second);
  // The masks are joined bit by bit, 2 | 4 = 6, so the first listener loses nothing.
  EXPECT_EQ(OxMsgGetCallbackMask(id), 6);

  RendererLogSettings third;  // no console: mask untouched, file settings ignored
  third.logToFile = true;
  third.logFile = "/tmp/ignored.log";
  BeginRendererSession(0, false, false, &third);
  EXPECT_EQ(OxMsgGetCallbackMask(id), 6);
  EXPECT_FALSE(State().logSettings.logToFile);
}

TEST_F(RendererSessionTest, ARunningSessionWithoutConsoleGetsNoneLater) {
  BeginRendererSession(0, false, false, nullptr);
  const RendererLogSettings console = Console(4);
  // Only the begin that starts the core can set up the console callback. A later one may widen an
  // existing mask but adds no callback, so the stored settings keep their mask of 0.
  BeginRendererSession(0, false, false, &console);
  EXPECT_FALSE(State().logSettings.consoleCallback);
  EXPECT_EQ(State().logSettings.logMask, 0u);
}

TEST_F(RendererSessionTest, EndingTheCoreRemovesTheCallbackAndTheNextBeginStartsOver) {
  const RendererLogSettings console = Console(OX_LOG_ALL);
  BeginRendererSession(0, false, false, &console);
  // Uses up the banner of the first session, so the banner found further down must come from the
  // second.
  OxMsgInfo("first session");
  EndRendererSession();
  hosttest::ClearConsole();
  // The callback went away with the core, so this message must not reach the console.
  OxMsgInfo("between sessions");
  EXPECT_TRUE(Lines().empty());

  BeginRendererSession(0, false, false, &console);
  OxMsgInfo("second session");
  const std::vector<std::string> lines = Lines();
  // The console was cleared after the first session, so the single banner shows that the next
  // begin made it due again.
  EXPECT_EQ(CountLine(lines, " Ostrel session started"), 1u);
}

TEST_F(RendererSessionTest, TheFirstMessageOfASessionPrintsTheSessionBanner) {
  const RendererLogSettings console = Console(OX_LOG_ALL);
  BeginRendererSession(0, false, false, &console);
  OxMsgInfo("hello");
  OxMsgInfo("again");
  const std::vector<std::string> lines = Lines();
  // Five banner lines and two messages make at least 7. The core may log messages of its own,
  // hence no exact count.
  ASSERT_GE(lines.size(), 7u);
  const std::vector<std::string> banner(lines.begin(), lines.begin() + 5);
  EXPECT_EQ(banner, (std::vector<std::string>{"", kEquals, " Ostrel session started", kEquals, ""}));
  EXPECT_EQ(CountLine(lines, " Ostrel session started"), 1u);
  // Everything after the banner has to carry the prefix, so a stray ruler or a second banner would
  // fail here too.
  for (size_t i = 5; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("[tamrik] ", 0), 0u) << lines[i];
  EXPECT_NE(lines.back().find("again"), std::string::npos);
}

TEST(RendererSessionLogHint, NamesWhereTheLogIs) {
  RendererSessionState& state = RendererSessionState::Get(false);
  // This test has no fixture, so it saves the shared settings itself and puts them back at the
  // end.
  const RendererLogSettings saved = state.logSettings;
  state.logSettings = RendererLogSettings();
  state.logSettings.consoleCallback = true;
  EXPECT_EQ(LogHintText(true), "Please check the console (Shift + F10) for more details.");
  state.logSettings.consoleCallback = false;
  state.logSettings.logToFile = true;
  state.logSettings.logFile = "/tmp/ostrel.log";
  // With true the path is set off by a blank line, with false the hint stays on one line.
  EXPECT_EQ(LogHintText(true), "Please check the log file for more details: \n\n/tmp/ostrel.log");
  EXPECT_EQ(LogHintText(false), "Please check the log file for more details: /tmp/ostrel.log");
  // The file name is still set, but the switch decides: with neither console nor file in use, the
  // hint asks the user to enable logging.
  state.logSettings.logToFile = false;
  EXPECT_EQ(LogHintText(true), "\n\nPlease enable logging in the render settings and check the log for more details.");
  EXPECT_EQ(LogHintText(false), "Please enable logging in the render settings and check the log for more details.");
  state.logSettings = saved;
}

// ---- messages of renders ----

class RenderMessageTest : public ::testing::Test {
protected:
  // Builds one render by hand, so that the tests can call RendererMessageCallback directly. The
  // callback is given only the parameter map; its "universe" entry leads to the render session
  // and, through the registry, to the job with its mask and flags. The core is begun without log
  // settings, so no console callback of its own adds lines.
  void SetUp() override {
    hosttest::ClearConsole();
    BeginRendererSession(0, false, false, nullptr);
    universe = OxUniverse();
    session = OxRenderSession(universe, 0);
    job.SetRenderKind(RenderContext::kIpr);
    // A fixed start time makes the banner text predictable; StartLine formats the same 0.
    job.SetSessionStartTime(0);
    RenderLogRecord record;
    // Informational messages lie outside this mask, which the tests use to tell dropped messages
    // from shown ones.
    record.consoleMask = OX_LOG_WARNINGS | OX_LOG_ERRORS;
    job.SetSessionSettings(record);
    RenderSessionRegistry::GetInstance().Insert(session, &job);
    map = OxParamValueMap();
    OxParamValueMapSetPtr(map, OtString("universe"), universe);
    // Set last, so that the session banner is due at the start of each test whatever happened
    // during the setup.
    RendererSessionState::Get(false).printSessionBanner = true;
  }
  // Undoes SetUp from the inside out. The registry holds a pointer to the job and is keyed by the
  // session, so the entry goes before either of them; the core ends after its objects are
  // destroyed.
  void TearDown() override {
    RenderSessionRegistry::GetInstance().Remove(session);
    OxParamValueMapDestroy(map);
    OxRenderSessionDestroy(session);
    OxUniverseDestroy(universe);
    EndRendererSession();
  }

  // Builds the expected title of the render banner. ctime_r gives local time, so the text depends
  // on the machine's time zone and cannot be a constant. It ends in a line break, which pop_back
  // removes.
  std::string StartLine() const {
    char time[32];
    const std::time_t start = 0;
    ctime_r(&start, time);
    std::string text(time);
    text.pop_back();
    return " Ostrel IPR started at " + text;
  }

  OtUniverse* universe = nullptr;
  OtRenderSession* session = nullptr;
  OtParamValueMap* map = nullptr;
  RenderContext job;
};

TEST_F(RenderMessageTest, MessagesOutsideTheRendersMaskAreDroppedSilently) {
  // The message type decides, not the severity: a warning sent as OX_LOG_INFO is dropped. It
  // leaves no trace either, so the banner stays due for the first message that is shown.
  RendererMessageCallback(OX_LOG_INFO, OX_SEVERITY_WARNING, "quiet", map, nullptr);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  EXPECT_FALSE(job.GetSessionSettings()->warningSeen);
  EXPECT_TRUE(job.GetSessionSettings()->headerPending);
}

TEST_F(RenderMessageTest, TheFirstShownMessagePrintsTheRenderBanner) {
  RendererMessageCallback(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, "careful", map, nullptr);
  RendererMessageCallback(OX_LOG_ERRORS, OX_SEVERITY_ERROR, "broken", map, nullptr);
  // Two messages share one banner. It is framed by equals signs and stands in for the session
  // banner, which was still due.
  EXPECT_EQ(hosttest::ConsoleLines(), (std::vector<std::string>{"", kEquals, StartLine(), kEquals, "",
                                                                "[tamrik] careful", "[tamrik] broken"}));
  EXPECT_TRUE(job.GetSessionSettings()->warningSeen);
  EXPECT_TRUE(job.GetSessionSettings()->errorSeen);
  EXPECT_FALSE(job.GetSessionSettings()->headerPending);
}

TEST_F(RenderMessageTest, ALaterRenderOfTheSessionGetsDashedSeparators) {
  // Without a map the message belongs to no render. It prints the session banner, so the render's
  // own banner comes second and gets dashes.
  RendererMessageCallback(OX_LOG_INFO, OX_SEVERITY_INFO, "session message", nullptr, nullptr);
  hosttest::ClearConsole();
  RendererMessageCallback(OX_LOG_WARNINGS, OX_SEVERITY_INFO, "render message", map, nullptr);
  EXPECT_EQ(hosttest::ConsoleLines(),
            (std::vector<std::string>{"", kDashes, StartLine(), kDashes, "", "[tamrik] render message"}));
  // The type was a warning but the severity was not, and warningSeen follows the severity.
  EXPECT_FALSE(job.GetSessionSettings()->warningSeen);
}

TEST_F(RenderMessageTest, MessagesOfUnregisteredUniversesPrintWithoutBanner) {
  // This universe has no registered job, so there is no render mask to drop the informational
  // message and no start time for a banner.
  OtUniverse* other = OxUniverse();
  OtParamValueMap* otherMap = OxParamValueMap();
  OxParamValueMapSetPtr(otherMap, OtString("universe"), other);
  RendererMessageCallback(OX_LOG_INFO, OX_SEVERITY_INFO, "stray", otherMap, nullptr);
  // A null text prints nothing, not even an empty prefixed line.
  RendererMessageCallback(OX_LOG_INFO, OX_SEVERITY_INFO, nullptr, otherMap, nullptr);
  EXPECT_EQ(hosttest::ConsoleLines(), (std::vector<std::string>{"[tamrik] stray"}));
  EXPECT_FALSE(RendererSessionState::Get(false).printSessionBanner);  // consumed all the same
  OxParamValueMapDestroy(otherMap);
  OxUniverseDestroy(other);
}

}  // namespace renderer_session_test
