// Flushing the Substance texture cache: the record of written textures is forgotten and the
// cache folders beside the document and in the user folder are deleted, with their status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "host_testing_app.h"
#include "ox_testing.h"
#include "plugin/commands/FlushCaches.h"
#include "plugin/commands/OstrelFlushCachesCommand.h"
#include "plugin/translators/shaders/SubstanceTextureCache.h"
#include "plugin/util/files/PluginFolders.h"
#include "support/TempFolderTree.h"

namespace flush_caches_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class FlushCachesTest : public testing::Test {
 protected:
  void SetUp() override {
    hosttest::SetHostFolderRoot(tree.Root() + "/host");
    hosttest::SetPluginFolders({});
    hosttest::ClearConsole();
    OxTestingReset();
  }
  void TearDown() override {
    hosttest::SetHostFolderRoot(std::string());
    hosttest::ResetUserInterface();
    OxTestingReset();
  }
  // A written texture in the cache folder below base.
  std::string AddCachedTexture(const std::string& base) {
    return tree.AddFile(std::filesystem::relative(base, tree.Root()).string() + "/tex/substance_cache/wood_Base_Color.png");
  }

  TempFolderTree tree;
};

TEST_F(FlushCachesTest, SubstanceFlushForgetsTheRecordAndDeletesBothFolders) {
  BaseDocument* doc = BaseDocument::Alloc();
  doc->SetDocumentPath(Filename(tree.AddFolder("scene").c_str()));
  const std::string beside = AddCachedTexture(tree.Path("scene"));
  const std::string user = AddCachedTexture(GetUserDataFolder().GetString().GetUtf8());
  BaseMaterial* asset = BaseMaterial::Alloc(Mmaterial);
  SubstanceTextureCache& cache = SubstanceTextureCache::GetInstance();
  {
    const auto lock = cache.Lock();
    cache.MarkWritten(asset, 0, beside);
  }

  EXPECT_TRUE(FlushSubstanceTextureCache(doc));
  EXPECT_FALSE(std::filesystem::exists(tree.Path("scene/tex/substance_cache")));
  EXPECT_TRUE(std::filesystem::exists(tree.Path("scene/tex"))) << "only the cache folder goes";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user).parent_path()));
  {
    const auto lock = cache.Lock();
    EXPECT_FALSE(cache.IsUpToDate(asset, 0));
  }
  EXPECT_EQ(hosttest::StatusText(), "Substance texture cache folder is removed successfully");
  const std::vector<OxTestingCacheFlush> flushes = OxTestingCacheFlushes();
  ASSERT_FALSE(flushes.empty());
  EXPECT_EQ(flushes.back().flags, OX_CACHE_TEXTURES);

  // Nothing left to delete, and a document never saved: still a success.
  BaseDocument* unsaved = BaseDocument::Alloc();
  EXPECT_TRUE(FlushSubstanceTextureCache(unsaved));
  EXPECT_EQ(hosttest::StatusText(), "Substance texture cache folder is removed successfully");
  BaseDocument::Free(unsaved);
  BaseMaterial::Free(asset);
  BaseDocument::Free(doc);
}

// The cache folders come from wherever a document was loaded: a link named "substance_cache"
// or "tex" is never followed by the recursive delete. It stays, with what it points to, and
// counts as a folder that could not be deleted.
TEST_F(FlushCachesTest, LinkedCacheFoldersAreNotFollowed) {
  const std::string outside = tree.AddFile("precious/keep.txt", "data");
  tree.AddFolder("scene/tex");
  tree.AddSymlink("scene/tex/substance_cache", tree.Path("precious"));
  tree.AddFile("precious_tex/substance_cache/keep.png");
  const std::string user = GetUserDataFolder().GetString().GetUtf8();
  std::filesystem::create_directories(user);
  std::filesystem::create_symlink(tree.Path("precious_tex"), user + "/tex");
  BaseDocument* doc = BaseDocument::Alloc();
  doc->SetDocumentPath(Filename(tree.Path("scene").c_str()));

  EXPECT_FALSE(FlushSubstanceTextureCache(doc));
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(tree.Path("precious_tex/substance_cache/keep.png")));
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Path("scene/tex/substance_cache")));
  EXPECT_EQ(hosttest::StatusText(), "Flush Substance texture cache failed");
  int failures = 0;
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("Flush Caches | Failed to delete folder: ") != std::string::npos) ++failures;
  EXPECT_EQ(failures, 2) << "one line per folder";
  BaseDocument::Free(doc);
}

TEST_F(FlushCachesTest, EveryRefusedCoreFlushIsReported) {
  // The command flushes every core cache, then the Substance textures with the core's
  // textures once more: both core calls are refused, and each refusal is told.
  OxTestingFailNextCacheFlushes(2);
  hosttest::ResetUserInterface();
  OstrelFlushCachesCommand command;
  EXPECT_TRUE(command.Execute(nullptr, nullptr));
  int errors = 0;
  for (const std::string& line : hosttest::ConsoleLines())
    errors += line.find("Flush Caches | Failed to execute OxUniverseCacheFlush command") != std::string::npos;
  EXPECT_EQ(errors, 2);
  int boxes = 0;
  for (const hosttest::DialogRecord& record : hosttest::Dialogs())
    boxes += record.text == "Failed to execute OxUniverseCacheFlush command";
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(hosttest::StatusText(), "Flush caches failed");
}

}  // namespace

}  // namespace flush_caches_test
