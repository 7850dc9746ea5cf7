#include "plugin/util/files/DirectoryListing.h"

#include "support/TempFolderTree.h"

#include "c4d.h"

#include <gtest/gtest.h>

using Paths = std::vector<std::string>;

class DirectoryListingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    tree.AddFile("b.exr");
    tree.AddFile("a.exr");
    tree.AddFile(".hidden");
    tree.AddFolder("sub2/deep");
    tree.AddFile("sub2/deep/d.png");
    tree.AddFolder("sub1");
    tree.AddFile("sub1/c.png");
    tree.AddFolder(".git");
    tree.AddFile(".git/config");
  }

  TempFolderTree tree;
};

TEST_F(DirectoryListingTest, ListsSortedEntriesAsFullPaths)
{
  const std::string& r = tree.Root();
  EXPECT_EQ(ListFiles(r, false), (Paths{r + "/a.exr", r + "/b.exr"}));
  EXPECT_EQ(ListFolders(r, false), (Paths{r + "/sub1", r + "/sub2"}));
  // Hidden entries come with the flag; "." and ".." never.
  EXPECT_EQ(ListFiles(r, true), (Paths{r + "/.hidden", r + "/a.exr", r + "/b.exr"}));
  EXPECT_EQ(ListFolders(r, true), (Paths{r + "/.git", r + "/sub1", r + "/sub2"}));
  // The separator is added even after a trailing one.
  EXPECT_EQ(ListFiles(r + "/", false), (Paths{r + "//a.exr", r + "//b.exr"}));
}

TEST_F(DirectoryListingTest, AppendsWithoutClearing)
{
  Paths files{"x"}, folders{"y"};
  ListDirectory(tree.Root(), files, folders, false);
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files.front(), "x");
  EXPECT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders.front(), "y");
}

TEST_F(DirectoryListingTest, MissingOrEmptyFolderListsNothing)
{
  EXPECT_TRUE(ListFiles("", true).empty());
  EXPECT_TRUE(ListFiles(tree.Path("nope"), true).empty());
  // A file is no folder to list.
  EXPECT_TRUE(ListFiles(tree.Path("a.exr"), true).empty());
  EXPECT_TRUE(ListFilesRecursive("").empty());
}

TEST_F(DirectoryListingTest, RecursiveOrderIsBreadthOfEachFolderThenDepthFirst)
{
  tree.AddFile("sub1/inner/e.png");
  const std::string& r = tree.Root();
  Paths files, folders;
  ListDirectoryRecursive(r, files, folders);
  EXPECT_EQ(files, (Paths{r + "/a.exr", r + "/b.exr", r + "/sub1/c.png", r + "/sub1/inner/e.png",
                          r + "/sub2/deep/d.png"}));
  EXPECT_EQ(folders, (Paths{r + "/sub1", r + "/sub2", r + "/sub1/inner", r + "/sub2/deep"}));
  EXPECT_EQ(ListFoldersRecursive(r), folders);
  EXPECT_EQ(ListFilesRecursive(r), files);
}

TEST_F(DirectoryListingTest, SymbolicLinksAreFilesAndNeverFollowed)
{
  // A link back up the tree would make a cycle if it were descended into.
  tree.AddSymlink("sub1/loop", tree.Root());
  tree.AddSymlink("linked", tree.Path("sub2"));
  const std::string& r = tree.Root();
  EXPECT_EQ(ListFiles(r, false), (Paths{r + "/a.exr", r + "/b.exr", r + "/linked"}));
  const Paths folders = ListFoldersRecursive(r);
  EXPECT_EQ(folders, (Paths{r + "/sub1", r + "/sub2", r + "/sub2/deep"}));
  const Paths files = ListFilesRecursive(r);
  EXPECT_EQ(std::count(files.begin(), files.end(), r + "/sub1/loop"), 1);
}

TEST(FolderLists, SplitJoinAndSets)
{
  Paths list{"first"};
  SplitPathList("a;;b;", list);
  EXPECT_EQ(list, (Paths{"first", "a", "", "b"}));
  SplitPathList("", list);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(JoinPathList({"", "a", "", "b"}), "a;;b");
  EXPECT_EQ(JoinPathList({}), "");

  std::set<std::string> set{"/b"};
  AddPathListToSet("/c;/a;/b", set);
  AddPathListToSet("", set);
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(JoinPathSet(set), "/a;/b;/c");
}

TEST(FolderLists, MakePathsAbsolute)
{
  Paths list{"tex", "/abs", "./$ROOT/x", "C:/x", ""};
  MakePathsAbsolute(list, "/proj");
  EXPECT_EQ(list, (Paths{"/proj/tex", "/abs", "./$ROOT/x", "C:/x", "/proj/"}));

  Paths unchanged{"tex"};
  MakePathsAbsolute(unchanged, "");
  EXPECT_EQ(unchanged, Paths{"tex"});
}

TEST(FolderLists, AbsoluteToDocument)
{
  BaseDocument* unsaved = BaseDocument::Alloc();
  EXPECT_EQ(MakePathListAbsolute("tex;/abs", unsaved), "tex;/abs");
  EXPECT_EQ(MakePathListAbsolute("tex;/abs", nullptr), "tex;/abs");

  BaseDocument* saved = BaseDocument::Alloc();
  saved->SetDocumentPath(Filename("/proj"));
  EXPECT_EQ(MakePathListAbsolute("tex;/abs;", saved), "/proj/tex;/abs");
  EXPECT_EQ(MakePathListAbsolute("", saved), "");
  Paths list{"a", "/b"};
  MakePathsAbsoluteToDocument(list, saved);
  EXPECT_EQ(list, (Paths{"/proj/a", "/b"}));
  MakePathsAbsoluteToDocument(list, nullptr);
  EXPECT_EQ(list, (Paths{"/proj/a", "/b"}));
  BaseDocument::Free(saved);
  BaseDocument::Free(unsaved);
}
