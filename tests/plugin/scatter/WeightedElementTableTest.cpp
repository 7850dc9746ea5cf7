// The surface-mode element table: cumulative intervals by weight, binary search, and removal
// that hands a removed entry's share to its neighbour.
#include <gtest/gtest.h>

#include "plugin/scatter/WeightedElementTable.h"

namespace weighted_element_table_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

WeightedElementTable Table(std::vector<Float64> weights) {
  std::vector<WeightedElement> entries;
  Float64 total = 0.0;
  for (size_t i = 0; i < weights.size(); ++i) {
    entries.push_back({0, static_cast<Int32>(i), weights[i], 0.0});
    total += weights[i];
  }
  WeightedElementTable table;
  table.SetEntries(std::move(entries), total);
  return table;
}

}  // namespace

TEST(WeightedElementTable, SearchFindsTheIntervalOfX) {
  WeightedElementTable table = Table({1.0, 3.0});
  EXPECT_DOUBLE_EQ(table.GetEntry(0).cumulative, 0.25);
  EXPECT_DOUBLE_EQ(table.GetEntry(1).cumulative, 1.0);
  EXPECT_EQ(table.Search(0.1), 0);
  EXPECT_EQ(table.Search(0.6), 1);
  EXPECT_EQ(table.Search(0.0), 0);
  EXPECT_EQ(table.Search(0.999), 1);

  // Many entries: every x lands in the entry whose interval holds it.
  WeightedElementTable many = Table(std::vector<Float64>(100, 1.0));
  for (int k = 0; k < 100; ++k) EXPECT_EQ(many.Search((k + 0.5) / 100.0), k) << k;
}

TEST(WeightedElementTable, RemovalHandsTheShareToANeighbour) {
  // Cumulative 0.2, 0.5, 1.0.
  WeightedElementTable middle = Table({2.0, 3.0, 5.0});
  EXPECT_DOUBLE_EQ(middle.Remove(1), 7.0);
  ASSERT_EQ(middle.GetActiveCount(), 2);
  EXPECT_DOUBLE_EQ(middle.GetEntry(0).cumulative, 0.5);
  EXPECT_DOUBLE_EQ(middle.GetEntry(1).cumulative, 1.0);
  EXPECT_EQ(middle.Search(0.3), 0);
  EXPECT_EQ(middle.GetEntry(1).elementIndex, 2);

  WeightedElementTable front = Table({2.0, 3.0, 5.0});
  front.Remove(0);
  EXPECT_EQ(front.GetEntry(0).elementIndex, 1);
  EXPECT_EQ(front.Search(0.1), 0);  // the first interval now starts at 0
  EXPECT_EQ(front.Search(0.7), 1);
}

TEST(WeightedElementTable, SmallAndEmptyTables) {
  WeightedElementTable one = Table({4.0});
  for (Float64 x : {0.0, 0.5, 0.99}) EXPECT_EQ(one.Search(x), 0);
  one.Remove(0);
  EXPECT_TRUE(one.IsEmpty());
  EXPECT_EQ(one.Search(0.5), -1);
  EXPECT_EQ(Table({}).Search(0.5), -1);
  EXPECT_TRUE(Table({}).IsEmpty());
}

}  // namespace weighted_element_table_test
