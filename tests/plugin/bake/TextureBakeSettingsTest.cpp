// UDIM lists: pairs, numbers, blanks, duplicates, and pieces that hold no number.
#include <gtest/gtest.h>

#include <set>

#include "c4d.h"
#include "plugin/bake/TextureBakeSettings.h"

namespace texture_bake_settings_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

TEST(ParseUdimList, PairsAndNumbersGiveTilesOrderedByUThenV) {
  const struct {
    const char* text;
    std::set<UdimTile> tiles;
  } cases[] = {
      {"0:0,0:1,1:0,1:1", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"1001, 1012", {{0, 0}, {1, 1}}},
      {"1001,1002,1011", {{0, 0}, {1, 0}, {0, 1}}},
      {"1000,0", {}},
      {"1002,1002, 1:0", {{1, 0}}},
      {"", {}},
      {" 2:3x", {{2, 3}}},  // trailing characters are ignored
      // Pieces that hold no number are skipped, the others kept.
      {"abc,1001,,:,1:,99999999999,1002", {{0, 0}, {1, 0}}},
  };
  for (const auto& c : cases) {
    TextureBakeSettings settings;
    settings.udimTiles = {{5, 5}};
    settings.ParseUdimList(String(c.text));
    EXPECT_EQ(settings.udimTiles, c.tiles) << c.text;
  }
}

TEST(ParseUdimList, TileOrderAndNumbers) {
  TextureBakeSettings settings;
  settings.ParseUdimList(String("1:0,0:1,0:0"));
  std::vector<Int32> numbers;
  for (const UdimTile& tile : settings.udimTiles) numbers.push_back(UdimNumber(tile));
  EXPECT_EQ(numbers, (std::vector<Int32>{1001, 1011, 1002}));
}

}  // namespace

}  // namespace texture_bake_settings_test
