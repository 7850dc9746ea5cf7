/*
 * Checks that a path resolver is rebuilt when the requested document, its frame or its settings
 * change, and is handed out again unchanged otherwise. The fixture sets up two documents with
 * different texture search folders, so a switch shows both in the document pointer and in the
 * folder list. Most tests go through the static Get, which returns shared snapshots that stay
 * valid after a later switch; one drives an instance by hand through IsCurrent and Update. The
 * last test runs two readers at once, each asking for its own document.
 */
#include "plugin/util/files/ActivePathResolver.h"

#include "host_testing.h"
#include "support/RendererVideoPost.h"
#include "support/TempFolderTree.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// The document goes into the host's document list, so it must be removed with KillDocument rather
// than only freed. The rate of 25 fps fixes the frame numbers expected below: 2.0 s gives frame
// 50.
BaseDocument* MakeDocument(const std::string& folder, const std::string& textureSearchPath)
{
  BaseDocument* document = BaseDocument::Alloc();
  document->SetDocumentPath(Filename(String(folder)));
  document->SetFps(25);
  InsertBaseDocument(document);
  AddRendererVideoPost(document)->SetString(kTextureSearchPathId, String(textureSearchPath));
  return document;
}
} // namespace

class ActivePathResolverTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    first = MakeDocument(tree.AddFolder("a"), "/lib/a");
    second = MakeDocument(tree.AddFolder("b"), "/lib/b");
  }
  void TearDown() override
  {
    KillDocument(first);
    KillDocument(second);
  }

  TempFolderTree tree;
  BaseDocument* first = nullptr;
  BaseDocument* second = nullptr;
};

TEST_F(ActivePathResolverTest, StartsUninitialisedAndFollowsDocuments)
{
  const std::shared_ptr<const PathResolver> initial = ActivePathResolver::Get(nullptr);
  EXPECT_EQ(initial->GetDocument(), nullptr);
  EXPECT_EQ(initial->GetFrame(), 0);
  EXPECT_FALSE(initial->IsRenderClient());
  EXPECT_EQ(ActivePathResolver::Get(nullptr), initial); // nothing to do

  const std::shared_ptr<const PathResolver> forFirst = ActivePathResolver::Get(first);
  EXPECT_EQ(forFirst->GetDocument(), first);
  EXPECT_EQ(forFirst->GetTextureSearchFolders(), std::vector<std::string>{"/lib/a"});
  EXPECT_EQ(ActivePathResolver::Get(first), forFirst); // unchanged document: same resolver

  const std::shared_ptr<const PathResolver> none = ActivePathResolver::Get(nullptr);
  EXPECT_NE(none, forFirst);
  EXPECT_EQ(none->GetDocument(), nullptr);
  EXPECT_TRUE(none->GetTextureSearchFolders().empty());
  // The earlier snapshot is left as it was.
  EXPECT_EQ(forFirst->GetDocument(), first);
}

TEST_F(ActivePathResolverTest, ChangesAndFramesReinitialise)
{
  const std::shared_ptr<const PathResolver> before = ActivePathResolver::Get(first);
  EXPECT_EQ(before->GetFrame(), 0);

  first->SetTime(BaseTime(0.01)); // still frame 0 at 25 fps: only a change of the document
  // 0.01 s at 25 fps is a quarter of a frame, so the number stays 0. This result is compared with
  // nothing, which leaves open whether such a change yields a new resolver.
  const std::shared_ptr<const PathResolver> changed = ActivePathResolver::Get(first);

  first->SetTime(BaseTime(2.0));
  const std::shared_ptr<const PathResolver> moved = ActivePathResolver::Get(first);
  EXPECT_NE(moved, before);
  EXPECT_EQ(moved->GetFrame(), 50);
  EXPECT_EQ(ActivePathResolver::Get(first), moved);

  // An edit of the render settings moves the change counter.
  first->GetActiveRenderData()->GetFirstVideoPost()->GetDataInstance()->SetString(kTextureSearchPathId,
                                                                                  String("/lib/new"));
  // The count is raised explicitly, so the test does not rest on the write into the container
  // being noticed by itself.
  first->GetActiveRenderData()->GetFirstVideoPost()->SetDirty(DIRTYFLAGS_DATA);
  const std::shared_ptr<const PathResolver> edited = ActivePathResolver::Get(first);
  EXPECT_NE(edited, moved);
  EXPECT_EQ(edited->GetTextureSearchFolders(), std::vector<std::string>{"/lib/new"});
  (void)changed;
}

TEST_F(ActivePathResolverTest, RenderClientFlagFollowsTheHost)
{
  hosttest::SetVersionType(VERSIONTYPE_NET_CLIENT);
  EXPECT_TRUE(ActivePathResolver::Get(first)->IsRenderClient());
  hosttest::SetVersionType(VERSIONTYPE_INTERACTIVE);
  // Asking for the other document forces a rebuild, so the check does not depend on a change of
  // host type alone making a resolver stale.
  EXPECT_FALSE(ActivePathResolver::Get(second)->IsRenderClient());
}

TEST_F(ActivePathResolverTest, OwnInstanceUpdates)
{
  ActivePathResolver resolver;
  // A fresh instance has no document and therefore already counts as current for null.
  EXPECT_TRUE(resolver.IsCurrent(nullptr));
  EXPECT_FALSE(resolver.IsCurrent(first));
  resolver.Update(first);
  EXPECT_TRUE(resolver.IsCurrent(first));
  EXPECT_EQ(resolver.GetTextureSearchFolders(), std::vector<std::string>{"/lib/a"});
  first->SetTime(BaseTime(1.0));
  EXPECT_FALSE(resolver.IsCurrent(first));
}

TEST_F(ActivePathResolverTest, ReadersSeeConsistentResolversWhileOthersSwitchDocuments)
{
  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0};
  auto reader = [&](BaseDocument* document, const char* folder) {
    while (!stop)
    {
      const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(document);
      // Whatever document a snapshot names, its folders are that document's.
      const std::vector<std::string>& folders = resolver->GetTextureSearchFolders();
      const bool ownDocument = resolver->GetDocument() == document;
      // The other thread may switch documents at any moment, so a snapshot naming another document
      // is skipped. Only one that names this reader's document but carries other folders is a
      // mismatch.
      if (ownDocument && (folders.size() != 1 || folders[0] != folder))
        ++mismatches;
      (void)resolver->Resolve("img.####.exr", PathResolveOptions::ExportFile());
    }
  };
  std::thread a(reader, first, "/lib/a");
  std::thread b(reader, second, "/lib/b");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  stop = true;
  a.join();
  b.join();
  EXPECT_EQ(mismatches, 0);
}
