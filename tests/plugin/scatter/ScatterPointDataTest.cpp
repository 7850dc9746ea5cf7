// Point buffers: compaction keeps points and attributes together at their new indices,
// appending only the kept points (into the room compaction left), and the viewport's display
// fraction.
#include <gtest/gtest.h>

#include <vector>

#include "plugin/scatter/ScatterPointData.h"

namespace scatter_point_data_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Points placed at x = index, flags as given, one attribute holding 10 × index.
void Fill(ScatterPointData& points, const std::vector<UChar>& flags, const BaseList2D* key) {
  points.Resize(static_cast<UInt32>(flags.size()));
  points.SetAttributeKeys({key});
  for (UInt32 i = 0; i < points.count; ++i) {
    points.matrices[i].off = Vector(i, 0, 0);
    points.u[i] = 0.5 * i;
    points.shapeIndices[i] = static_cast<Int32>(i);
    points.keepFlags[i] = flags[i];
    points.Attribute(key)[i] = 10.0f * i;
  }
}

std::vector<Float> Xs(const ScatterPointData& points) {
  std::vector<Float> xs;
  for (UInt32 i = 0; i < points.count; ++i) xs.push_back(points.matrices[i].off.x);
  return xs;
}

const BaseList2D* const kKey = reinterpret_cast<const BaseList2D*>(0x1000);

}  // namespace

TEST(ScatterPointData, CompactKeepsFlaggedPointsWithTheirAttributes) {
  ScatterPointData points;
  Fill(points, {1, 0, 2, 0, 1}, kKey);
  EXPECT_EQ(points.CountKept(), 3u);
  points.requestedCount = 7;
  points.Compact();
  EXPECT_EQ(Xs(points), (std::vector<Float>{0, 2, 4}));
  EXPECT_EQ(points.requestedCount, 7u);
  EXPECT_EQ(points.shapeIndices[1], 2);
  EXPECT_DOUBLE_EQ(points.u[2], 2.0);
  ASSERT_NE(points.Attribute(kKey), nullptr);
  EXPECT_FLOAT_EQ(points.Attribute(kKey)[1], 20.0f);
  EXPECT_FLOAT_EQ(points.Attribute(kKey)[2], 40.0f);
}

TEST(ScatterPointData, CompactLeavesAllKeptAloneAndEmptiesNoneKept) {
  ScatterPointData points;
  Fill(points, {1, 1}, kKey);
  const Matrix* before = points.matrices;
  points.Compact();
  EXPECT_EQ(points.matrices, before);  // nothing to drop: no reallocation

  Fill(points, {0, 0, 0}, kKey);
  points.requestedCount = 3;
  points.Compact();
  EXPECT_EQ(points.count, 0u);
  EXPECT_EQ(points.requestedCount, 3u);
  EXPECT_EQ(points.matrices, nullptr);
  EXPECT_EQ(points.keepFlags, nullptr);

  points.Resize(0);
  EXPECT_EQ(points.count, 0u);
  EXPECT_EQ(points.colors, nullptr);
  EXPECT_EQ(points.CountKept(), 0u);
}

// A record refilled with fewer points (the overlap removal's batches) keeps its arrays, and
// its points hold what those of a new record would: nothing of the last fill shows through.
TEST(ScatterPointData, ResizeWithinRoomReusesArraysAsNew) {
  ScatterPointData points;
  Fill(points, {0, 1, 0, 1}, kKey);
  points.colors[1] = Vector(1, 2, 3);
  points.v[1] = 7.0;
  points.requestedCount = 9;
  const Matrix* before = points.matrices;
  points.Resize(2);
  EXPECT_EQ(points.matrices, before);
  EXPECT_EQ(points.count, 2u);
  EXPECT_EQ(points.requestedCount, 2u);
  EXPECT_EQ(points.Attribute(kKey), nullptr);
  for (UInt32 i = 0; i < 2; ++i) {
    EXPECT_EQ(points.matrices[i], Matrix());
    EXPECT_EQ(points.colors[i], Vector());
    EXPECT_EQ(points.u[i], 0.0);
    EXPECT_EQ(points.v[i], 0.0);
    EXPECT_EQ(points.shapeIndices[i], 0);
    EXPECT_EQ(points.keepFlags[i], 1);
  }
  points.Resize(5);  // more than the arrays hold: new ones
  EXPECT_EQ(points.count, 5u);
  EXPECT_EQ(points.CountKept(), 5u);
  EXPECT_EQ(points.shapeIndices[4], 0);
}

TEST(ScatterPointData, AppendKeptAddsOnlyKeptPointsAfterTheOldOnes) {
  ScatterPointData points, batch;
  Fill(points, {1, 1}, kKey);
  Fill(batch, {0, 0}, kKey);
  const Matrix* before = points.matrices;
  points.AppendKept(batch);
  EXPECT_EQ(points.count, 2u);
  EXPECT_EQ(points.matrices, before);  // nothing kept: not even reallocated

  Fill(batch, {0, 1, 0, 1}, kKey);
  points.AppendKept(batch);
  EXPECT_EQ(Xs(points), (std::vector<Float>{0, 1, 1, 3}));
  EXPECT_EQ(points.requestedCount, 2u);
  EXPECT_FLOAT_EQ(points.Attribute(kKey)[1], 10.0f);  // the old points keep theirs
  EXPECT_FLOAT_EQ(points.Attribute(kKey)[3], 30.0f);
}

TEST(ScatterPointData, AppendKeptFillsTheRoomDroppedPointsLeft) {
  ScatterPointData points, batch;
  Fill(points, {1, 0, 1, 0}, kKey);
  points.Compact();
  const Matrix* before = points.matrices;
  Fill(batch, {0, 1, 1}, kKey);
  points.AppendKept(batch);
  EXPECT_EQ(points.matrices, before);  // two dropped, two added: the arrays still hold them
  EXPECT_EQ(Xs(points), (std::vector<Float>{0, 2, 1, 2}));
  EXPECT_EQ(points.shapeIndices[3], 2);
  EXPECT_DOUBLE_EQ(points.u[2], 0.5);
  EXPECT_EQ(points.CountKept(), 4u);
  EXPECT_FLOAT_EQ(points.Attribute(kKey)[1], 20.0f);
  EXPECT_FLOAT_EQ(points.Attribute(kKey)[3], 20.0f);

  // One more than the room: larger arrays, every point and attribute carried over.
  Fill(batch, {1}, kKey);
  points.AppendKept(batch);
  EXPECT_EQ(Xs(points), (std::vector<Float>{0, 2, 1, 2, 0}));
  EXPECT_FLOAT_EQ(points.Attribute(kKey)[1], 20.0f);
  EXPECT_FLOAT_EQ(points.Attribute(kKey)[4], 0.0f);
  EXPECT_EQ(points.CountKept(), 5u);
}

TEST(ScatterPointData, CopyToDuplicatesEveryArray) {
  ScatterPointData points, copy;
  Fill(points, {1, 0, 1}, kKey);
  points.CopyTo(copy);
  EXPECT_EQ(Xs(copy), Xs(points));
  EXPECT_NE(copy.matrices, points.matrices);
  EXPECT_EQ(copy.keepFlags[1], 0);
  EXPECT_FLOAT_EQ(copy.Attribute(kKey)[2], 20.0f);
}

TEST(ScatterPointData, DisplayFractionThinsByMode) {
  const struct {
    bool surface;
    Float64 fraction;
    UInt32 count;
    std::vector<Float> kept;
  } cases[] = {
      {true, 0.5, 5, {0, 1}},                 // random order: the first points
      {false, 0.5, 6, {1, 3, 5}},             // surface order: every second
      {false, 0.25, 12, {3, 7, 11}},
      {false, 0.4, 10, {1, 4, 6, 9}},
      {true, 1.0, 3, {0, 1, 2}},
      {false, 2.0, 3, {0, 1, 2}},
      {true, 0.0, 3, {}},
      {false, -1.0, 3, {}},
  };
  for (const auto& c : cases) {
    ScatterPointData points;
    Fill(points, std::vector<UChar>(c.count, 1), kKey);
    points.ApplyDisplayFraction(c.surface, c.fraction);
    EXPECT_EQ(Xs(points), c.kept) << c.surface << " " << c.fraction;
  }
}

}  // namespace scatter_point_data_test
