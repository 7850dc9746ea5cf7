// Sample settings of render status lines.
#include <gtest/gtest.h>

#include "plugin/util/text/SampleSettingsText.h"

// With the last argument true only the AA part is written, followed by its label.
TEST(FormatSampleSettings, RangesOnlyWhenTheMaximumExceedsTheSamples) {
  EXPECT_EQ(FormatSampleSettings(3, 3, 2, 2, 2, 2, 2, false), "[3/2/2/2/2/2]");
  EXPECT_EQ(FormatSampleSettings(3, 6, 2, 2, 2, 2, 2, false), "[3-6/2/2/2/2/2]");
  EXPECT_EQ(FormatSampleSettings(3, 6, 2, 2, 2, 2, 2, true), "[3-6 AA]");
  EXPECT_EQ(FormatSampleSettings(0, 1, 2, 2, 2, 2, 2, true), "[0 AA]");  // max(aa, 1) is 1: no range
  EXPECT_EQ(FormatSampleSettings(0, 2, 1, 1, 1, 1, 1, true), "[0-2 AA]");
  // In full this would take 84 characters: 2 brackets, 22 for the range and 5 * 12 for the other
  // values. The result is cut to 63.
  const std::string longest = FormatSampleSettings(-2000000000, 2000000000, -2000000000, -2000000000, -2000000000,
                                                   -2000000000, -2000000000, false);
  EXPECT_EQ(longest.size(), 63u);
}
