/*
 * Tests of the core's interned strings: equal texts share one pointer, a null handle differs from
 * an empty one though both have length 0, and eight threads that intern the same 500 names end up
 * with the same pointers.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ox/ox.h"

TEST(CoreStrings, EqualTextsShareOneHandle) {
  const std::string built = std::string("base_") + "color";
  const OtString a("base_color"), b(built);
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, OtString("base_colour"));
  EXPECT_EQ(OxOtStringLength(a), 10u);
}

TEST(CoreStrings, NullIsNotEmpty) {
  const OtString null_string, empty("");
  EXPECT_TRUE(null_string.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_NE(null_string, empty);
  EXPECT_TRUE(null_string.empty());
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(OxOtStringLength(null_string), 0u);
  EXPECT_EQ(OxOtStringLength(empty), 0u);
  EXPECT_EQ(OxCreateOtStringData_private(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_STREQ(null_string.c_str(), "");
}

TEST(CoreStrings, InterningIsThreadSafe) {
  std::vector<std::vector<const char*>> seen(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Each thread pushes into its own vector, so the pushes need no lock; the lists hold
      // pointers, so comparing them compares handles, not texts.
      for (int i = 0; i < 500; ++i) seen[t].push_back(OtString("name_" + std::to_string(i)).data());
    });
  for (auto& th : threads) th.join();
  for (int t = 1; t < 8; ++t) EXPECT_EQ(seen[t], seen[0]);
}
