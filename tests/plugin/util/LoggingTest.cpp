#include <gtest/gtest.h>

#include <string>

#include "plugin/util/Logging.h"

namespace {
const char* NullFormat() { return nullptr; }
}  // namespace

TEST(ConsoleLog, PrefixesAreExact) {
  testing::internal::CaptureStderr();
  LogInfo("a %d", 1);
  LogWarning("b %s", "x");
  LogError(NullFormat());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[tamrik] a 1\n[tamrik] WARNING | b x\n[tamrik] ERROR | \n");
}

TEST(ConsoleLog, LongTextsAreCutAt8095Bytes) {
  const std::string text(9000, 'x');
  testing::internal::CaptureStderr();
  LogInfo("%s", text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tamrik] " + text.substr(0, 8095) + "\n");
}
