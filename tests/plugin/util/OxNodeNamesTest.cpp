// Node names.
#include <gtest/gtest.h>

#include "plugin/util/OxNodeNames.h"

TEST(SanitizeNodeName, KeepsSafeBytesDropsHashesReplacesTheRest) {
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
    SanitizeNodeName(c.source, buffer);
    EXPECT_STREQ(buffer, c.expected) << c.source;
    EXPECT_EQ(SanitizeNodeName(std::string(c.source)), c.expected) << c.source;
  }
}

TEST(NodePathNames, ShortAndLeafNames) {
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
