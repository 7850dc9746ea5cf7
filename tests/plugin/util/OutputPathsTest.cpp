/*
 * Checks how output paths are resolved, made absolute or shortened to the project, and how a
 * picked texture gets into the project's texture folder. The path tests work on real files in a
 * temporary folder, with a resolver prepared from a document and a frame. The texture tests queue
 * the answers to the file selection and the question first, then call SelectTextureFile and look
 * at the returned name, the files and the recorded dialogs.
 */
#include "plugin/util/files/OutputPaths.h"

#include "plugin/util/files/PathResolver.h"

#include "host_testing.h"
#include "host_testing_paths.h"
#include "support/TempFolderTree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

class OutputPathsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    hosttest::ClearConsole();
    hosttest::ResetUserInterface();
    project = tree.AddFolder("proj");
    document = BaseDocument::Alloc();
    // The path comes before InitForFrame, because the resolver is prepared from the document.
    // Frame 10 is the source of the "0010" in the expected names.
    document->SetDocumentPath(Filename(String(project)));
    InsertBaseDocument(document);
    SetActiveDocument(document);
    resolver.InitForFrame(document, false, 10);
  }
  void TearDown() override
  {
    // The document stops being the active one before it is destroyed, so the host keeps no pointer
    // to it.
    SetActiveDocument(nullptr);
    KillDocument(document);
  }

  TempFolderTree tree;
  std::string project;
  BaseDocument* document = nullptr;
  PathResolver resolver;
};

TEST_F(OutputPathsTest, AovTokensAndFolderCreation)
{
  PathResolveOptions options = PathResolveOptions::OutputFile();
  options.aov = "diffuse";
  const std::string out = tree.Path("out");
  // The token is replaced in the folder part as well as in the file name, and the resulting folder
  // is created on the way.
  EXPECT_EQ(resolver.ResolveOutputPath(out + "/$AOV/img_$AOV.exr", options), out + "/diffuse/img_diffuse.exr");
  EXPECT_TRUE(fs::is_directory(out + "/diffuse"));
  // An empty name falls back to "beauty". The four hashes become the frame padded to four digits,
  // 0010.
  options.aov.clear();
  EXPECT_EQ(resolver.ResolveOutputPath(out + "/$AOV/img_$AOV.####.exr", options),
            out + "/beauty/img_beauty.0010.exr");
  EXPECT_TRUE(fs::is_directory(out + "/beauty"));
  EXPECT_EQ(resolver.ResolveOutputPath("", options), "");
}

TEST_F(OutputPathsTest, SearchMakesRelativeOutputsAbsoluteInsteadOfLookingThemUp)
{
  tree.AddFile("proj/tex/a.exr"); // a lookup would find this one
  EXPECT_EQ(resolver.ResolveOutputPath("renders/a.exr", PathResolveOptions::OutputFile()),
            project + "/renders/a.exr");
  EXPECT_TRUE(fs::is_directory(project + "/renders"));
  // The export options leave a relative path as it is, unlike the output options above.
  EXPECT_EQ(resolver.ResolveOutputPath("a.exr", PathResolveOptions::ExportFile()), "a.exr");
}

// The writer that then fails on the path reports it; resolving it says nothing.
TEST_F(OutputPathsTest, AnUncreatableFolderLeavesThePathAndIsNotReported)
{
  // A plain file takes the place where a folder would be needed, so "blocker/sub" cannot be
  // created.
  tree.AddFile("blocker");
  const std::string path = tree.Path("blocker/sub/a.exr");
  EXPECT_EQ(resolver.ResolveOutputPath(path, PathResolveOptions::OutputFile()), path);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(OutputPathsTest, OutputPathForFormat)
{
  const std::string out = tree.Path("out");
  // The extension is exchanged for that of the requested format. The frame number is added
  // although the path holds no hashes.
  EXPECT_EQ(resolver.ResolveOutputPathForFormat(out + "/beauty.png", 1016606, 6, PathResolveOptions::OutputFile()),
            out + "/beauty.0010.exr");
  PathResolveOptions single = PathResolveOptions::OutputFile();
  single.useExplicitFrame = true;
  // An explicit frame of -1 stands for no frame at all, so no number is added.
  single.frame = -1;
  EXPECT_EQ(resolver.ResolveOutputPathForFormat(out + "/beauty.png", 1016606, 6, single), out + "/beauty.exr");
}

TEST_F(OutputPathsTest, MakeAbsolutePathBases)
{
  EXPECT_EQ(resolver.MakeAbsolutePath(""), "");
  // A path that starts with a variable after "./" must not get the project folder put in front of
  // it.
  EXPECT_EQ(resolver.MakeAbsolutePath("./$HOME/a"), "./$HOME/a");
  EXPECT_EQ(resolver.MakeAbsolutePath("a.log"), project + "/a.log");

  BaseDocument* unsaved = BaseDocument::Alloc();
  PathResolver forUnsaved;
  forUnsaved.InitForFrame(unsaved, false, 0);
  // A document without a path has no project folder, so the host's writable startup folder is the
  // base.
  EXPECT_EQ(forUnsaved.MakeAbsolutePath("a.log"), GeGetC4DPath(C4D_PATH_STARTUPWRITE).GetString().GetUtf8() + "/a.log");

  hosttest::SetNetRenderJobFolder(tree.Path("job"));
  // The second argument switches to the net render job folder as the base. The folder is set
  // before the resolver is prepared again.
  forUnsaved.InitForFrame(unsaved, true, 0);
  EXPECT_EQ(forUnsaved.MakeAbsolutePath("a.log"), tree.Path("job") + "/a.log");
  // The job folder is state of the host and not of this test, so it is cleared for the tests that
  // follow.
  hosttest::SetNetRenderJobFolder("");
  BaseDocument::Free(unsaved);
}

TEST(ProjectRelativePaths, InsideTheProjectFolders)
{
  BaseDocument* document = BaseDocument::Alloc();
  document->SetDocumentPath(Filename("/Proj"));
  PathResolver resolver;
  resolver.InitForFrame(document, false, 0);
  // Below a subfolder of "tex" only the file name stays; directly in "tex" or in another subfolder
  // the path becomes relative. A file right in the project folder keeps its full path. Case is
  // ignored, and "/project" must not pass for "/proj" just because it begins alike.
  const struct
  {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/proj/tex/sub/a.png", "a.png"},    {"/proj/TEX/sub/a.png", "a.png"}, {"/proj/tex/a.png", "tex/a.png"},
      {"/proj/maps/a.png", "maps/a.png"},  {"/proj/a.png", "/proj/a.png"},   {"/other/a.png", "/other/a.png"},
      {"/project/maps/a.png", "/project/maps/a.png"}, {"rel/a.png", "rel/a.png"}, {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolver.MakeProjectRelativePath(c.path), c.expected) << c.path;

  document->SetDocumentPath(Filename("C:\\Proj"));
  // The resolver is prepared again to take in the new document path. Its backslashes must match
  // the forward slashes of the queried file.
  resolver.InitForFrame(document, false, 0);
  EXPECT_EQ(resolver.MakeProjectRelativePath("C:/proj/tex/sub/a.png"), "a.png");
  EXPECT_TRUE(resolver.MakeProjectRelativeFilename(Filename()).IsEmpty());

  // A resolver that was never prepared knows no project and hands the path back unchanged.
  PathResolver withoutDocument;
  EXPECT_EQ(withoutDocument.MakeProjectRelativePath("/proj/maps/a.png"), "/proj/maps/a.png");
  BaseDocument::Free(document);
}

TEST_F(OutputPathsTest, SelectTextureInsideProjectNeedsNoQuestion)
{
  const std::string file = tree.AddFile("proj/maps/a.png");
  hosttest::ScriptFileSelection(file);
  EXPECT_EQ(SelectTextureFile(document).GetString(), String("maps/a.png"));
  EXPECT_TRUE(hosttest::Dialogs().empty());
  ASSERT_EQ(hosttest::FileSelections().size(), 1u);
  EXPECT_EQ(hosttest::FileSelections()[0].type, FILESELECTTYPE_IMAGES);
  EXPECT_EQ(hosttest::FileSelections()[0].mode, FILESELECT_LOAD);
  EXPECT_EQ(hosttest::FileSelections()[0].title, "Select texture");

  // An empty optional plays a cancelled selection, which must give an empty file name.
  hosttest::ScriptFileSelection(std::nullopt);
  EXPECT_TRUE(SelectTextureFile(document).IsEmpty());
}

TEST_F(OutputPathsTest, SelectTextureCopiesUnderAFreeName)
{
  const std::string outside = tree.AddFile("elsewhere/wood.png", "pixels");
  // With wood.png and wood_1.png already taken, the copy must become wood_2.png and overwrite
  // neither.
  tree.AddFile("proj/tex/wood.png");
  tree.AddFile("proj/tex/wood_1.png");
  hosttest::ScriptFileSelection(outside);
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  EXPECT_EQ(SelectTextureFile(document).GetString(), String("wood_2.png"));
  EXPECT_TRUE(fs::is_regular_file(project + "/tex/wood_2.png"));
  ASSERT_EQ(hosttest::Dialogs().size(), 1u);
  EXPECT_EQ(hosttest::Dialogs()[0].text,
            "This image is not in the project search path.\nDo you want to create a copy at the project location?");

  // When the copy is declined, the full path of the chosen file comes back.
  hosttest::ScriptFileSelection(outside);
  hosttest::ScriptDialogAnswer(GEMB_R_NO);
  EXPECT_EQ(SelectTextureFile(document).GetString(), String(outside));
}

TEST_F(OutputPathsTest, SelectTextureCreatesTheTextureFolder)
{
  const std::string outside = tree.AddFile("elsewhere/noext", "pixels");
  hosttest::ScriptFileSelection(outside);
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  EXPECT_EQ(SelectTextureFile(document).GetString(), String("noext"));
  EXPECT_TRUE(fs::is_regular_file(project + "/tex/noext"));
  hosttest::ScriptFileSelection(outside);
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  // The first copy now occupies "noext". Without an extension the counter goes to the very end of
  // the name.
  EXPECT_EQ(SelectTextureFile(document).GetString(), String("noext_1"));
}

TEST_F(OutputPathsTest, FailedCopyKeepsTheChosenFile)
{
  const std::string outside = tree.AddFile("elsewhere/wood.png", "pixels");
  tree.AddFile("proj/tex"); // a file where the texture folder should be
  hosttest::ScriptFileSelection(outside);
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  EXPECT_EQ(SelectTextureFile(document).GetString(), String(outside));
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  // Only the beginning is compared, as the rest of the message is not settled here.
  EXPECT_EQ(hosttest::ConsoleLines()[0].rfind("[tamrik] WARNING | Can not create the project texture folder", 0), 0u);

  // An unsaved document has no project to copy into.
  BaseDocument* unsaved = BaseDocument::Alloc();
  hosttest::ScriptFileSelection(outside);
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  EXPECT_EQ(SelectTextureFile(unsaved).GetString(), String(outside));
  BaseDocument::Free(unsaved);
}
