/*
 * Tests how PathResolver finds files, how tokens in render paths are expanded, and how search
 * folders are collected from the render settings. The fixture gives each test a folder tree of its
 * own, an active document saved in its proj folder and a resolver set to frame 7. Tests then add
 * files and ask for names. A lookup that finds nothing returns the name as it was given, so many
 * expectations simply repeat the input.
 */
#include "plugin/util/files/PathResolver.h"

#include "c4d_takes.h"
#include "host_testing.h"
#include "host_testing_paths.h"
#include "support/RendererVideoPost.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolderTree.h"

#include <gtest/gtest.h>

using Paths = std::vector<std::string>;

namespace
{
// A document of the application, saved in folder (never saved when folder is empty).
BaseDocument* MakeDocument(const std::string& folder)
{
  BaseDocument* document = BaseDocument::Alloc();
  document->SetDocumentPath(Filename(String(folder)));
  // The name without its extension is what $prj expands to in the token tests.
  document->SetDocumentName(Filename("scene.c4d"));
  // From here on the document is in the application's list, which is why TearDown uses
  // KillDocument.
  InsertBaseDocument(document);
  return document;
}

} // namespace

class SearchPathsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    hosttest::ClearConsole();
    project = tree.AddFolder("proj");
    document = MakeDocument(project);
    // The active document matters to the results, since lookups for another document search its
    // folder as well.
    SetActiveDocument(document);
    // Frame 7 is the first frame tried for numbered files and the value of $frame.
    resolver.InitForFrame(document, false, 7);
  }

  void TearDown() override
  {
    // Clears the active document first, so that none is still active while it is being destroyed.
    SetActiveDocument(nullptr);
    for (BaseDocument* doc : {document, other})
    {
      // Only one test creates the second document; in the others the pointer is still null.
      if (doc != nullptr)
        KillDocument(doc);
    }
  }

  TempFolderTree tree;
  std::string project;
  BaseDocument* document = nullptr;
  BaseDocument* other = nullptr;
  PathResolver resolver;
};

TEST_F(SearchPathsTest, FindsInDocumentFolderAndSearchFolders)
{
  EXPECT_EQ(resolver.FindInSearchPaths("", PathKind::Image), "");
  tree.AddFile("proj/a.png");
  EXPECT_EQ(resolver.FindInSearchPaths("a.png", PathKind::Image), project + "/a.png");

  // Only the file part is looked for in the search folders, and only for images and scenes.
  const std::string lib2 = tree.AddFolder("lib2");
  tree.AddFile("lib2/b.png");
  // The first list serves images, the second scenes. The folder lib was never created, so the
  // search has to pass over it and go on to lib2.
  resolver.InitWithFolders(document, false, 7, {tree.Path("lib"), lib2}, {});
  // There is no maps folder; b.png alone is joined to the search folder.
  EXPECT_EQ(resolver.FindInSearchPaths("maps/b.png", PathKind::Image), lib2 + "/b.png");
  EXPECT_EQ(resolver.FindInSearchPaths("maps/b.png", PathKind::Other), "maps/b.png");
  EXPECT_EQ(resolver.FindInSearchPaths("maps/b.png", PathKind::Volume), "maps/b.png");
  EXPECT_EQ(resolver.FindInSearchPaths("maps/b.png", PathKind::Scene), "maps/b.png");
  // With the same folders in the second list, the scene lookup that failed above now succeeds.
  resolver.InitWithFolders(document, false, 7, {}, {tree.Path("lib"), lib2});
  EXPECT_EQ(resolver.FindInSearchPaths("maps/b.png", PathKind::Scene), lib2 + "/b.png");
}

TEST_F(SearchPathsTest, HostTexturePathsAndVolumeFolder)
{
  const std::string shared = tree.AddFolder("shared");
  tree.AddFile("shared/c.png");
  SetGlobalTexturePaths({{Filename(String(shared)), true}});
  EXPECT_EQ(resolver.FindInSearchPaths("c.png", PathKind::Other), shared + "/c.png");
  // The flag beside each path switches it on or off; a path that is off is ignored although the
  // file is there.
  SetGlobalTexturePaths({{Filename(String(shared)), false}});
  EXPECT_EQ(resolver.FindInSearchPaths("c.png", PathKind::Other), "c.png");
  // These paths belong to the application and would otherwise affect later tests.
  SetGlobalTexturePaths({});

  tree.AddFile("proj/vol/smoke.vdb");
  // The vol folder below the project is searched for volumes only, as the image lookup of the same
  // name shows.
  EXPECT_EQ(resolver.FindInSearchPaths("smoke.vdb", PathKind::Volume), project + "/vol/smoke.vdb");
  EXPECT_EQ(resolver.FindInSearchPaths("smoke.vdb", PathKind::Image), "smoke.vdb");
}

TEST_F(SearchPathsTest, RenderClientUsesItsJobFolder)
{
  const std::string job = tree.AddFolder("job");
  tree.AddFile("job/j.png");
  tree.AddFile("job/vol/v.vdb");
  hosttest::SetNetRenderJobFolder(job);
  // The job folder is set, but the resolver was initialised without the render client flag and
  // does not look there.
  EXPECT_EQ(resolver.FindInSearchPaths("j.png", PathKind::Image), "j.png");
  resolver.InitForFrame(document, true, 7);
  EXPECT_EQ(resolver.FindInSearchPaths("j.png", PathKind::Image), job + "/j.png");
  EXPECT_EQ(resolver.FindInSearchPaths("v.vdb", PathKind::Volume), job + "/vol/v.vdb");
  // A render client looks even absolute paths up when it resolves with search on.
  EXPECT_EQ(resolver.Resolve("/elsewhere/j.png", PathResolveOptions::Texture()), job + "/j.png");
  // The job folder is shared state, so it is put back to empty.
  hosttest::SetNetRenderJobFolder("");
}

TEST_F(SearchPathsTest, FolderKind)
{
  EXPECT_EQ(resolver.FindInSearchPaths("grain", PathKind::Folder), "grain");
  tree.AddFile("proj/grain"); // a file does not count
  EXPECT_EQ(resolver.FindInSearchPaths("grain", PathKind::Folder), "grain");
  // The plain file of that name in the project folder does not end the search: it goes on to the
  // tex folder, where a real folder matches.
  tree.AddFolder("proj/tex/grain");
  EXPECT_EQ(resolver.FindInSearchPaths("grain", PathKind::Folder), project + "/tex/grain");
  tree.AddFolder("proj/maps");
  EXPECT_EQ(resolver.FindInSearchPaths("maps", PathKind::Folder), project + "/maps");
}

TEST_F(SearchPathsTest, FrameSetFallsBackToFramesZeroAndOne)
{
  // The resolver's frame 7 does not exist, only frame 1, which the fallback finds. The result
  // keeps the #### pattern and does not name the file that matched.
  tree.AddFile("proj/img.0001.exr");
  EXPECT_EQ(resolver.FindInSearchPaths("img.####.exr", PathKind::Image), project + "/img.####.exr");
  EXPECT_EQ(resolver.FindInSearchPaths("none.####.exr", PathKind::Image), "none.####.exr");
}

TEST_F(SearchPathsTest, TileSetsInSearchFolders)
{
  const std::string lib = tree.AddFolder("lib");
  resolver.InitWithFolders(document, false, 7, {lib}, {});
  tree.AddFile("lib/wood.1002.exr");
  // No member 1001: the set itself is found in the search folder.
  EXPECT_EQ(resolver.FindInSearchPaths("wood.<UDIM>.exr", PathKind::Image), lib + "/wood.<UDIM>.exr");
  // Search folders are not consulted for this kind, so the tile set stays unresolved as a single
  // file would.
  EXPECT_EQ(resolver.FindInSearchPaths("wood.<UDIM>.exr", PathKind::Other), "wood.<UDIM>.exr");
  tree.AddFile("lib/wood.1001.exr");
  EXPECT_EQ(resolver.FindInSearchPaths("wood.<UDIM>.exr", PathKind::Image), lib + "/wood.<UDIM>.exr");
  // Found through the project's texture folder.
  tree.AddFile("proj/tex/rock_u1_v1.tx");
  // The tile u1_v1 on disk is enough to prove the set, and the result keeps the <tile> mark.
  EXPECT_EQ(resolver.FindInSearchPaths("rock<tile>.tx", PathKind::Other), project + "/tex/rock<tile>.tx");
}

TEST_F(SearchPathsTest, HashInFolderNameEnds)
{
  // The # is part of a real folder name and not a frame number. Replacing marks in the file part
  // can never remove it, so the lookup must end by itself, also when nothing matches or a tile
  // mark follows.
  tree.AddFile("proj/x#/img.exr");
  EXPECT_EQ(resolver.FindInSearchPaths("x#/img.exr", PathKind::Image), project + "/x#/img.exr");
  EXPECT_EQ(resolver.FindInSearchPaths("y#/img.exr", PathKind::Image), "y#/img.exr");
  EXPECT_EQ(resolver.FindInSearchPaths("y#/a<udim>.exr", PathKind::Image), "y#/a<udim>.exr");
}

TEST_F(SearchPathsTest, LooksInTheActiveDocumentToo)
{
  const std::string otherFolder = tree.AddFolder("other");
  // Stored in the member so that TearDown destroys it. It is never made active, so proj remains
  // the active document's folder.
  other = MakeDocument(otherFolder);
  tree.AddFile("other/o.png");
  tree.AddFile("other/seq.0001.exr");
  PathResolver forOther;
  forOther.InitForFrame(other, false, 0);
  tree.AddFile("proj/p.png");
  // other is not active: the active document's folder is searched as well.
  EXPECT_EQ(forOther.FindInSearchPaths("p.png", PathKind::Image), project + "/p.png");
  EXPECT_EQ(forOther.FindInSearchPaths("o.png", PathKind::Image), otherFolder + "/o.png");
  // It does not work the other way round: a resolver for the active document does not search other
  // open documents.
  EXPECT_EQ(resolver.FindInSearchPaths("o.png", PathKind::Image), "o.png");
  // Only frame 3 exists, neither the resolver's frame 0 nor the fallback frame 1, and the set is
  // still found in the active document's folder.
  tree.AddFile("proj/act.0003.exr");
  EXPECT_EQ(forOther.FindInSearchPaths("act.####.exr", PathKind::Image), project + "/act.####.exr");
  EXPECT_EQ(resolver.FindInSearchPaths("seq.####.exr", PathKind::Image), "seq.####.exr");
}

TEST_F(SearchPathsTest, RenderPathTokensOnlyWithDollar)
{
  RenderPathContext context;
  context.document = document;
  context.frame = 4;
  // Without a dollar sign the path comes back unchanged, even with a document and a frame at hand.
  EXPECT_EQ(ExpandRenderPathTokens("/out/a.exr", context), "/out/a.exr");
  EXPECT_EQ(ExpandRenderPathTokens("", context), "");
  // Frame 4 is padded to four digits, and the underscore after $prj is not read as part of the
  // token.
  EXPECT_EQ(ExpandRenderPathTokens("/out/$prj_$frame.exr", context), "/out/scene_0004.exr");
  // Unknown tokens stay in the text, and without a document even known ones do.
  EXPECT_EQ(ExpandRenderPathTokensForDocument("/out/$prj/$UNKNOWN", document), "/out/scene/$UNKNOWN");
  EXPECT_EQ(ExpandRenderPathTokensForDocument("/out/$prj", nullptr), "/out/$prj");
  // The resolver supplies its own document and frame, so $frame becomes 0007.
  EXPECT_EQ(resolver.Resolve("/out/$prj.$frame.exr", PathResolveOptions::ExportFile()), "/out/scene.0007.exr");

  TakeData* takes = document->GetTakeData();
  // $take is the name of the current take, so the new take has to be made current, not just added.
  takes->SetCurrentTake(takes->AddTake(String("closeup")));
  EXPECT_EQ(ExpandRenderPathTokensForDocument("/out/$prj_$take.exr", document), "/out/scene_closeup.exr");
}

TEST_F(SearchPathsTest, CollectsSearchFoldersFromRenderSettings)
{
  BaseContainer* settings = AddRendererVideoPost(document);
  ASSERT_NE(settings, nullptr);
  // Semicolons separate the folders. Relative ones are taken from the document's folder when
  // absolute paths are asked for.
  settings->SetString(kTextureSearchPathId, String("tex;/lib"));
  settings->SetString(kProceduralSearchPathId, String("tex;/lib"));

  Paths texture{"first"};
  CollectTextureSearchFolders(document, settings, true, texture);
  // The collector appends, so "first" stays in front. The tex folder was never created, so entries
  // are listed without a check that they exist.
  EXPECT_EQ(texture, (Paths{"first", project + "/tex", "/lib"}));

  const std::string pluginFolder = GeGetPluginPath().GetString().GetUtf8();
  Paths expectedProcedural;
  // The procedurals folder of the plug-in comes before the user's folders, but only if the plug-in
  // path is known.
  if (!pluginFolder.empty())
    expectedProcedural.push_back((GeGetPluginPath() + Filename("procedurals")).GetString().GetUtf8());
  expectedProcedural.insert(expectedProcedural.end(), {project + "/tex", "/lib"});
  Paths procedural;
  CollectProceduralSearchFolders(document, settings, true, procedural);
  EXPECT_EQ(procedural, expectedProcedural);

  Paths relative;
  CollectTextureSearchFolders(document, settings, false, relative);
  // With false the relative entry keeps its spelling.
  EXPECT_EQ(relative, (Paths{"tex", "/lib"}));

  // Without the renderer's settings only the built-in folder remains.
  Paths plugin, none;
  CollectPluginSearchFolders(document, nullptr, true, plugin);
  CollectTextureSearchFolders(document, nullptr, true, none);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(plugin.size(), pluginFolder.empty() ? 0u : 1u);
}

TEST_F(SearchPathsTest, SearchSubfoldersAndVariables)
{
  const std::string lib = tree.AddFolder("lib");
  tree.AddFolder("lib/a/b");
  tree.AddFolder("proj/tex/t1");
  // The name in square brackets is replaced by the value of this variable, here the absolute path
  // of lib.
  const ScopedEnvironment env("TAMRIK_LIB", lib.c_str());
  BaseContainer* settings = AddRendererVideoPost(document);
  ASSERT_NE(settings, nullptr);
  settings->SetString(kTextureSearchPathId, String("tex;[TAMRIK_LIB]"));
  settings->SetBool(kSearchSubfoldersId, true);

  Paths absolute;
  CollectTextureSearchFolders(document, settings, true, absolute);
  // Each folder is followed by its subfolders, down to every depth, before the next entry of the
  // setting.
  EXPECT_EQ(absolute, (Paths{project + "/tex", project + "/tex/t1", lib, lib + "/a", lib + "/a/b"}));

  Paths relative;
  CollectTextureSearchFolders(document, settings, false, relative);
  // Subfolders of a relative entry are still found on disk below the project, but listed relative
  // like their parent; the expanded variable gives absolute paths either way.
  EXPECT_EQ(relative, (Paths{"tex", "tex/t1", lib, lib + "/a", lib + "/a/b"}));

  // A resolver collects the folders of its document when it is initialised.
  resolver.Init(document, false);
  EXPECT_EQ(resolver.GetTextureSearchFolders(), absolute);
  // Initialising again replaces the earlier state: without a document the folders are gone and the
  // frame is 0.
  resolver.Init(nullptr, false);
  EXPECT_TRUE(resolver.GetTextureSearchFolders().empty());
  EXPECT_EQ(resolver.GetFrame(), 0);
}
