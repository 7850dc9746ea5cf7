// Renderer-channel lines written before a render's session begins: kept (from any thread),
// then handed to the session's log, or to the console when no session comes; none kept while
// a session runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "host_testing.h"
#include "ox/message.h"
#include "plugin/util/core/HeldRendererLines.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/logging/Logging.h"

namespace held_renderer_lines_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Starts each test with no active session and an empty console, so any line found there comes from
// the test itself.
class HeldRendererLinesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(OxOstrelIsActive());
    hosttest::ClearConsole();
  }
  // Sessions are counted and the tests do not end the ones they begin, so the loop above ends them
  // until the count is zero, even after a failed assertion.
  void TearDown() override {
    while (RendererSessionState::Get(false).useCount > 0) EndRendererSession();
  }
  static void BeginLoggingSession() {
    RendererLogSettings settings;
    settings.consoleCallback = true;
    // All three severities are let through; the tests look for both warnings and errors in the
    // log.
    settings.logMask = OX_LOG_INFO | OX_LOG_WARNINGS | OX_LOG_ERRORS;
    BeginRendererSession(0, false, false, &settings);
  }
};

// Counts the lines that contain the text, not its occurrences, which lets a test tell a missing
// line from one written twice.
size_t Count(const std::string& text) {
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace

TEST_F(HeldRendererLinesTest, LinesBeforeTheSessionReachItsLogInOrderWithTheirSeverity) {
  // The holder has to exist before the lines are written, since it is what keeps them.
  HeldRendererLines held;
  RendererLogWarning("Cube: the instances link each other in a loop");
  RendererLogError("Failed to bake geometry: Cube (polymesh)");
  // Sent straight through the core's message call instead of the plugin's renderer log, so it is
  // not kept and must not turn up later.
  OxMsgWarning("a core line of no render");
  EXPECT_TRUE(hosttest::ConsoleLines().empty()) << "no log listens yet";

  BeginLoggingSession();
  // The session must already be running, as its log receives the lines.
  held.HandToSession();
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  const auto at = [&](const std::string& text) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  ASSERT_NE(at("WARNING | [tamrik] Cube: the instances"), lines.end());
  ASSERT_NE(at("ERROR   | [tamrik] Failed to bake geometry"), lines.end());
  // Both searches are known to succeed from the assertions above, so comparing the iterators
  // compares the order of the two lines.
  EXPECT_LT(at("Cube: the instances"), at("Failed to bake geometry"));
  EXPECT_EQ(Count("a core line"), 0u);
  EXPECT_EQ(Count("Cube: the instances"), 1u);
}

TEST_F(HeldRendererLinesTest, WithoutASessionTheConsoleTakesTheLines) {
  {
    HeldRendererLines held;
    RendererLogWarning("Cube: the instances link each other in a loop");
  }
  // The holder's destructor wrote the line at the end of the scope. On this route the tag precedes
  // the severity; in the session's log the severity comes first.
  EXPECT_EQ(hosttest::ConsoleLines(),
            std::vector<std::string>{"[tamrik] WARNING | Cube: the instances link each other in a loop"});
}

TEST_F(HeldRendererLinesTest, LinesOfSeveralThreadsAreKeptEachOnceInTheirThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kLines = 25;
  {
    HeldRendererLines held;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
      writers.emplace_back([t] {
        for (int i = 0; i < kLines; ++i) RendererLogWarning("writer %d line %d", t, i);
      });
    // All writers finish before the scope ends and the holder is destroyed.
    for (std::thread& writer : writers) writer.join();
    EXPECT_TRUE(hosttest::ConsoleLines().empty()) << "held until the end";
  }
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  for (int t = 0; t < kThreads; ++t) {
    // Threads may interleave freely, so only the order within each writer is checked: its next
    // line must carry the next number. Reaching kLines shows that none was lost, and the total of
    // 4 * 25 = 100 leaves no room for extras.
    int next = 0;
    const std::string prefix = "[tamrik] WARNING | writer " + std::to_string(t) + " line ";
    for (const std::string& line : lines) {
      if (line.rfind(prefix, 0) == 0) { EXPECT_EQ(line, prefix + std::to_string(next++)); }
    }
    EXPECT_EQ(next, kLines) << "writer " << t;
  }
}

TEST_F(HeldRendererLinesTest, WhileASessionRunsItsLogTakesTheLinesAtOnce) {
  BeginLoggingSession();
  HeldRendererLines held;
  RendererLogWarning("Cube: the instances link each other in a loop");
  EXPECT_EQ(Count("Cube: the instances"), 1u);
  // Nothing was held while the session ran, so handing over adds no line.
  held.HandToSession();
  EXPECT_EQ(Count("Cube: the instances"), 1u) << "not written twice";
}

}  // namespace held_renderer_lines_test
