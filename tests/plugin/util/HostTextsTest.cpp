// Host texts and file names: folders, file names from byte strings and asset URLs.
#include <gtest/gtest.h>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/util/host/HostTexts.h"

namespace host_texts_test {  // this file's helpers and tests, apart from its neighbours'

TEST(ContainerUtils, FileNamesAndFolders) {
  EXPECT_TRUE(FilenameFromCString(nullptr).IsEmpty());
  EXPECT_EQ(FilenameFromCString("/a/b.png"), Filename("/a/b.png"));
  // A folder contains itself and whatever lies below it at any depth.
  EXPECT_TRUE(IsSameOrInsideFolder(Filename("/a"), Filename("/a/b/c.png")));
  EXPECT_TRUE(IsSameOrInsideFolder(Filename("/a/b"), Filename("/a/b")));
  // The match must end at a path separator: "/a/b" is a textual prefix of "/a/bc" but not its
  // parent.
  EXPECT_FALSE(IsSameOrInsideFolder(Filename("/a/b"), Filename("/a/bc/d.png")));
  EXPECT_FALSE(IsSameOrInsideFolder(Filename(), Filename("/a")));
  EXPECT_FALSE(IsSameOrInsideFolder(Filename("x"), Filename("/a/b")));
}

namespace {

TEST(AssetPaths, AssetUrlsBecomeLocalFilesOtherTextsStay) {
  // The registered addresses are shared across the process, so they are cleared before and after
  // the test.
  hosttest::ClearAssetUrls();
  hosttest::RegisterAssetUrl("asset:///wood", "/library/wood.png");
  hosttest::RegisterAssetUrl("ramdisk://scene/tex.exr", "/tmp/ram/tex.exr");
  // The scheme is matched without regard to case. An asset address that cannot be resolved gives
  // an empty file name instead of its own text, while preset addresses and ordinary paths pass
  // through unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"asset:///wood", "/library/wood.png"},
      {"ASSET:///wood", "/library/wood.png"},
      {"ramdisk://scene/tex.exr", "/tmp/ram/tex.exr"},
      {"assetdb:///unknown", ""},  // resolution fails
      {"/textures/wood.png", "/textures/wood.png"},
      {"preset://lights/a.osc", "preset://lights/a.osc"},
      {"wood.png", "wood.png"},
      {"", ""},
  };
  for (const auto& [text, file] : cases) EXPECT_EQ(AssetPathToFilename(String(text)), Filename(String(file))) << text;
  hosttest::ClearAssetUrls();
}

}  // namespace

}  // namespace host_texts_test
