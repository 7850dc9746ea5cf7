/*
 * Checks unit lookups, pixel regions, mapping of scene frames to sequence frames, and a small
 * random generator against values worked out by hand. The region tests read bounds as inclusive,
 * so a region whose maximum lies below its minimum is empty. A frame mapping first computes start
 * + (frame − offset) × step and then applies the before or after mode when the result leaves the
 * range. The generator tests recompute the expected draws with a local copy of the recurrence.
 */
#include <gtest/gtest.h>

#include "plugin/util/maths/Units.h"

namespace units_test {  // this file's helpers and tests, apart from its neighbours'

TEST(Units, TableAndFallback) {
  EXPECT_DOUBLE_EQ(UnitLengthInCentimeters(9), 30.48);
  EXPECT_DOUBLE_EQ(UnitLengthInCentimeters(7), 160934.0);
  // Codes 0 and 11 both give 100 centimetres, and code -3 below is named "m", so a code without an
  // entry of its own reads as metres.
  EXPECT_DOUBLE_EQ(UnitLengthInCentimeters(0), 100.0);
  EXPECT_DOUBLE_EQ(UnitLengthInCentimeters(11), 100.0);
  EXPECT_STREQ(UnitShortName(5), "micro");
  EXPECT_STREQ(UnitShortName(-3), "m");
}

TEST(RenderRegion, ResetValidityAndText) {
  // The fields are ordered xMin, xMax, yMin, yMax, while the text pairs them as corners: (0,10) -
  // (99,19).
  RenderRegion region{0, 99, 10, 19};
  EXPECT_TRUE(region.IsValid());
  EXPECT_EQ(region.ToString(), "(0,10) - (99,19)");
  region.Reset();
  EXPECT_FALSE(region.IsValid());
  EXPECT_EQ(region.ToString(), "(0,0) - (-1,-1)");
}

TEST(RenderRegion, TilesOfAnImage) {
  struct Case {
    Int32 index, xMin, xMax, yMin, yMax;
  };
  // 100 × 50 pixels in 3 columns and 2 rows: tiles of 34 × 25, clipped at the right edge.
  const Case cases[] = {{0, 0, 33, 0, 24}, {2, 68, 99, 0, 24}, {4, 34, 67, 25, 49}, {5, 68, 99, 25, 49}};
  // Indices run row by row: index 4 is column 1, row 1, hence x from 34 to 67 and y from 25 to 49.
  for (const Case& c : cases) {
    RenderRegion region;
    ComputeTileRegion(100, 50, 3, 2, c.index, region);
    EXPECT_EQ(region.xMin, c.xMin) << c.index;
    EXPECT_EQ(region.xMax, c.xMax) << c.index;
    EXPECT_EQ(region.yMin, c.yMin) << c.index;
    EXPECT_EQ(region.yMax, c.yMax) << c.index;
  }
  RenderRegion beyond;
  ComputeTileRegion(100, 50, 3, 2, 6, beyond);
  EXPECT_FALSE(beyond.IsValid());
}

TEST(RenderRegion, ZeroTileCountGivesEmptyRegion) {
  // The region starts out valid, so the first check shows that a zero count overwrites it instead
  // of leaving the old bounds.
  RenderRegion region{1, 2, 3, 4};
  ComputeTileRegion(100, 50, 0, 2, 0, region);
  EXPECT_FALSE(region.IsValid());
  ComputeTileRegion(100, 50, 2, 0, 0, region);
  EXPECT_FALSE(region.IsValid());
}

TEST(FrameSequence, HoldNoneAndLoop) {
  FrameSequence seq{1, 10, 1, 0, FrameSequence::kNone, FrameSequence::kHold};
  EXPECT_EQ(seq.MapFrame(15), 10);
  EXPECT_EQ(seq.MapFrame(5), 6);
  EXPECT_EQ(seq.MapFrame(-1), -1);
  seq.afterMode = FrameSequence::kNone;
  EXPECT_EQ(seq.MapFrame(15), -1);
  seq.offset = 5;
  seq.beforeMode = FrameSequence::kLoop;
  // 1 + (4 − 5) = 0 is one frame before the start, so looping enters from the end at 10.
  EXPECT_EQ(seq.MapFrame(4), 10);
  seq.beforeMode = FrameSequence::kHold;
  EXPECT_EQ(seq.MapFrame(4), 1);
  seq.beforeMode = 9;  // unknown modes leave the frame as computed
  EXPECT_EQ(seq.MapFrame(4), 0);
}

TEST(FrameSequence, StepAndLoopAfter) {
  FrameSequence seq{0, 8, 2, 0, FrameSequence::kLoop, FrameSequence::kLoop};
  // Frames 0, 2, 4, 6, 8 (five frames), one per scene frame.
  EXPECT_EQ(seq.MapFrame(3), 6);
  EXPECT_EQ(seq.MapFrame(5), 0);
  EXPECT_EQ(seq.MapFrame(7), 4);
  EXPECT_EQ(seq.MapFrame(-1), 8);
  FrameSequence reversed{5, 4, 1, 0, FrameSequence::kHold, FrameSequence::kHold};
  EXPECT_EQ(reversed.MapFrame(4), -1);
}

TEST(FrameSequence, PingPong) {
  FrameSequence seq{0, 3, 1, 0, FrameSequence::kPingPong, FrameSequence::kPingPong};
  // Four frames give a period of 6, since the end frames are not repeated at the turn: 4 maps to 2
  // and 6 is back at 0.
  const Int32 after[][2] = {{4, 2}, {5, 1}, {6, 0}, {7, 1}, {8, 2}, {9, 3}, {10, 2}};
  for (const auto& c : after) EXPECT_EQ(seq.MapFrame(c[0]), c[1]) << c[0];
  const Int32 before[][2] = {{-1, 1}, {-2, 2}, {-3, 3}, {-4, 2}};
  for (const auto& c : before) EXPECT_EQ(seq.MapFrame(c[0]), c[1]) << c[0];
}

TEST(FrameSequence, PingPongOfOneFrameStaysOnIt) {
  FrameSequence seq{7, 7, 1, 0, FrameSequence::kPingPong, FrameSequence::kPingPong};
  // With one frame the period 2 × (1 − 1) is zero, so it cannot serve as a divisor.
  for (Int32 frame : {-5, -1, 0, 1, 2, 100}) EXPECT_EQ(seq.MapFrame(frame), 7) << frame;
  FrameSequence zeroStep{3, 9, 0, 0, FrameSequence::kLoop, FrameSequence::kPingPong};
  EXPECT_EQ(zeroStep.MapFrame(50), 3);
}

namespace {
// The arithmetic is unsigned because signed overflow would be undefined; the mask keeps the result
// non-negative.
Int32 Step(Int32 x) { return static_cast<Int32>(((static_cast<UInt32>(x) + 1u) * 69069u) & 0x7FFFFFFFu); }
}  // namespace

TEST(RandomGenerator, InitGivesScrambledFirstDrawThenOrdinarySequence) {
  RandomGenerator rng;
  EXPECT_EQ(rng.GetState(), 100);
  rng.Init(0);
  EXPECT_EQ(rng.GetState(), 69069);
  // The first draw after Init steps twice from 69069 + 1000 and leaves the state at 69069, so the
  // second draw is the one a plain Seed(0) gives first.
  EXPECT_DOUBLE_EQ(rng.Get01(), Step(Step(70069)) * 4.656612870908988e-10);
  EXPECT_EQ(rng.GetState(), 69069);
  EXPECT_DOUBLE_EQ(rng.Get01(), Step(69069) * 4.656612870908988e-10);

  RandomGenerator seeded;
  seeded.Seed(0);
  EXPECT_DOUBLE_EQ(seeded.Get01(), Step(69069) * 4.656612870908988e-10);
}

TEST(RandomGenerator, ValuesStayInRangeAndWrapWithoutOverflow) {
  RandomGenerator rng;
  rng.Seed(2147483647);  // seed + 1 wraps around
  for (int i = 0; i < 10000; ++i) {
    const Float v = rng.Get01();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    const Float w = rng.Get11();
    ASSERT_GE(w, -1.0);
    ASSERT_LT(w, 1.0);
  }
  RandomGenerator a, b;
  a.Seed(42);
  b.Seed(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Get11(), b.Get11());
}

}  // namespace units_test
