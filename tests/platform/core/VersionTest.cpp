/*
 * Holds the core's reported version to one exact text.
 */
#include <gtest/gtest.h>
#include <string>
#include "ox/ox.h"

TEST(CoreVersion, IsTheCoreVersionTheRendererShips) {
  EXPECT_EQ(std::string(OxGetVersionString()), "7.3.4.1");
}
