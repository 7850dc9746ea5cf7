// The Flush caches command while an interactive render renders a pass, and its sub-menu
// entries: the core refuses while the pass renders, the user sees one box, the plug-in's own
// caches are emptied all the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "IPRendererFixture.h"
#include "host_testing_app.h"
#include "plugin/commands/OstrelFlushCachesCommand.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/viewport/ViewportTextureCache.h"
#include "support/TempFolderTree.h"

namespace flush_caches_command_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class FlushCachesCommandTest : public IPRendererTest {
protected:
  void SetUp() override {
    IPRendererTest::SetUp();
    hosttest::SetHostFolderRoot(tree.Root() + "/host");
    hosttest::ResetUserInterface();
    texture = tree.Path("wood.png");
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    bitmap->Init(2, 2, 24);
    bitmap->Save(Filename(String(texture)), FILTER_PNG);
    BaseBitmap::Free(bitmap);
  }
  void TearDown() override {
    GetViewportTextureCache().Clear();
    hosttest::SetHostFolderRoot(std::string());
    hosttest::ResetUserInterface();
    IPRendererTest::TearDown();
  }
  // A written Substance texture in the user folder's cache.
  std::string CacheFolder() {
    const std::string user = GetUserDataFolder().GetString().GetUtf8();
    tree.AddFile(std::filesystem::relative(user, tree.Root()).string() + "/tex/substance_cache/wood_Base_Color.png");
    return user + "/tex/substance_cache";
  }

  TempFolderTree tree;
  std::string texture;
  OstrelFlushCachesCommand command;
};

TEST_F(FlushCachesCommandTest, DuringAPassTheCoreRefusesEveryFlushAndTheRestIsFlushed) {
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS};
  script.hold = true;
  OxTestingSetRenderScript(script);
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->Start();
  ASSERT_TRUE(WaitFor([&] { return OxRenderIsAnyActive(); }));
  ASSERT_TRUE(GetViewportTextureCache().GetBitmap(texture));
  const std::string folder = CacheFolder();

  EXPECT_TRUE(command.Execute(doc, nullptr));
  // The flush of every core cache and the Substance flush's own flush of the textures are
  // both refused, and each says why.
  ASSERT_EQ(hosttest::Dialogs().size(), 2u);
  for (const hosttest::DialogRecord& box : hosttest::Dialogs())
    EXPECT_EQ(box.text, "Render is already in progress. Please stop the running render process and execute the command again.");
  EXPECT_EQ(hosttest::StatusText(), "Flush caches failed");
  EXPECT_EQ(GetViewportTextureCache().Size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder));
  ipr->Stop(false);

  // Rendering no more, the same command succeeds.
  hosttest::ResetUserInterface();
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_TRUE(hosttest::Dialogs().empty());
  EXPECT_EQ(hosttest::StatusText(), "Flush caches executed successfully");
}

TEST_F(FlushCachesCommandTest, SubMenuEntriesFlushTheirKind) {
  struct Case {
    Int32 subid;
    int flags;  // 0: no core flush
    bool viewportEmptied;
  };
  const Case cases[] = {{1000, 1, true}, {1001, 2, false}, {1002, 4, false}, {1003, 15, true}, {1004, 1, false},
                        {999, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subid);
    OxTestingReset();
    ASSERT_TRUE(GetViewportTextureCache().GetBitmap(texture));
    EXPECT_TRUE(command.ExecuteSubID(doc, c.subid, nullptr));
    const auto flushes = OxTestingCacheFlushes();
    if (c.flags) {
      ASSERT_EQ(flushes.size(), 1u);
      EXPECT_EQ(flushes[0].flags, c.flags);
      EXPECT_EQ(flushes[0].universe, nullptr);
    } else {
      EXPECT_TRUE(flushes.empty());
    }
    EXPECT_EQ(GetViewportTextureCache().Size() == 0, c.viewportEmptied);
  }
}

}  // namespace

}  // namespace flush_caches_command_test
