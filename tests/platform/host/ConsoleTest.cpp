/*
 * Checks that console output puts arguments of mixed types in place of the @ marks from left to
 * right, and leaves marks without an argument as they are.
 */
#include <gtest/gtest.h>

#include "c4d.h"
#include "host_testing.h"

namespace console_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

TEST(ApplicationOutput, FillsPlaceholdersInOrder) {
  // The whole list of lines is compared below, so earlier output must go.
  hosttest::ClearConsole();
  ApplicationOutput("Tamrik started at @");
  ApplicationOutput("@ of @: @ (@)", 3, std::string("ten"), 0.5, true);
  ApplicationOutput("@ @ @", "only one");
  ApplicationOutput("@ in @ (@)", String("\xc3\x84"), Filename("/tex/a.png"), maxon::String("maxon"));
  EXPECT_EQ(hosttest::ConsoleLines(), (std::vector<std::string>{"Tamrik started at @", "3 of ten: 0.5 (true)",
                                                                "only one @ @", "\xc3\x84 in /tex/a.png (maxon)"}));
}

}  // namespace

}  // namespace console_test
