// Node names.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/util/core/OxNodeNames.h"

TEST(SanitizeNodeName, KeepsSafeBytesDropsHashesReplacesTheRest) {
  // Hashes vanish without a substitute, while a space or a dot becomes an underscore. Slash, bar
  // and hyphen are kept because node paths use them.
  const struct {
    const char* source;
    const char* expected;
  } cases[] = {
      {"my obj.01#2", "my_obj_012"},
      {"/grp|cube-1_a", "/grp|cube-1_a"},
      {"", ""},
      {"a:b\xc3\xa9", "a_b__"},  // every byte of a multi-byte character
      {"###", ""},
  };
  for (const auto& c : cases) {
    char buffer[64];
    SanitizeNodeName(c.source, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.expected) << c.source;
    // The string overload must agree with the one that writes to a buffer.
    EXPECT_EQ(SanitizeNodeName(std::string(c.source)), c.expected) << c.source;
  }
}

TEST(SanitizeNodeName, NeverWritesBeyondTheDestination) {
  // The size includes the closing zero: 5 leaves room for four characters, 1 for none. The full
  // result has only seven, as the hash takes no space, so it fits into 9.
  const struct {
    std::size_t size;
    const char* expected;
  } cases[] = {{5, "a_c_"}, {1, ""}, {9, "a_c_e_g"}};
  for (const auto& c : cases) {
    char buffer[12];
    // The filler shows up a write past the given size.
    std::memset(buffer, '!', sizeof buffer);
    SanitizeNodeName("a.c.e#.g", buffer, c.size);
    EXPECT_STREQ(buffer, c.expected) << c.size;
    for (std::size_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '!') << c.size << " " << i;
  }
  char untouched = '!';
  // With size 0 not even the closing zero may be written.
  SanitizeNodeName("abc", &untouched, 0);
  EXPECT_EQ(untouched, '!');
  SanitizeNodeName("abc", nullptr, 4);
}

TEST(NodePathNames, ShortAndLeafNames) {
  // The leaf name follows the last slash or bar. The short name follows the last slash and ends at
  // the next bar, but without a slash the whole text stays, as in "a|b".
  const struct {
    const char* path;
    const char* shortName;
    const char* leafName;
  } cases[] = {
      {"/a/b", "b", "b"},
      {"a|b", "a|b", "b"},
      {"/a/b|c", "b", "c"},
      {"/scene/mat1|shader", "mat1", "shader"},
      {"plain", "plain", "plain"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetNodeShortName(c.path), c.shortName) << c.path;
    EXPECT_EQ(GetNodeLeafName(c.path), c.leafName) << c.path;
  }
  EXPECT_EQ(GetNodeShortName(nullptr), "");
  EXPECT_EQ(GetNodeLeafName(nullptr), "");
}
