#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_testing.h"
#include "plugin/util/Logging.h"

using Lines = std::vector<std::string>;

namespace {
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
  LogInfo("mail @ host %s", "@");
  EXPECT_EQ(hosttest::ConsoleLines(),
            (Lines{"[tamrik] a 1", "[tamrik] WARNING | b x", "[tamrik] ERROR | ", "[tamrik] mail @ host @"}));
}

TEST_F(ConsoleLog, LongTextsAreCutAt8095Bytes) {
  const std::string text(9000, 'x');
  LogInfo("%s", text.c_str());
  EXPECT_EQ(hosttest::ConsoleLines(), Lines{"[tamrik] " + text.substr(0, 8095)});
}
