// Numbers read through the host's string parser.
#include <gtest/gtest.h>

#include "c4d_string.h"
#include "plugin/util/host/HostNumberParsing.h"

TEST(ContainerUtils, NumberParsers) {
  // A nonzero start shows that a failed parse resets the output to 0.
  Int32 i = 7;
  EXPECT_FALSE(ParseStdStringInt("", i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(ParseStdStringInt("-42", i));
  EXPECT_EQ(i, -42);
  EXPECT_FALSE(ParseStdStringInt("4x", i));
  // Too large for 32 bits, so the parse fails instead of wrapping around; the 64-bit parser below
  // accepts the same text.
  EXPECT_FALSE(ParseStdStringInt("99999999999", i));
  Int64 l = 0;
  EXPECT_TRUE(ParseStdStringInt64("99999999999", l));
  EXPECT_EQ(l, 99999999999);
  UInt64 u = 0;
  EXPECT_TRUE(ParseStdStringUInt64("18446744073709551615", u));
  // The largest unsigned 64-bit value, out of reach for a signed parser.
  EXPECT_EQ(u, 18446744073709551615ull);
  Float f = 0;
  EXPECT_TRUE(ParseStdStringFloat("2.5", f));
  EXPECT_EQ(f, 2.5);
  Float32 f32 = 0;
  EXPECT_TRUE(ParseStdStringFloat32("0.1", f32));
  EXPECT_EQ(f32, 0.1f);
}
