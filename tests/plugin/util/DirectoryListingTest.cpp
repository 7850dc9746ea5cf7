#include "plugin/util/files/DirectoryListing.h"

#include "support/TempFolderTree.h"

#include "c4d.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <set>

using Paths = std::vector<std::string>;
using PathSet = std::set<std::string>;

namespace
{
PathSet AsSet(const Paths& paths) { return PathSet(paths.begin(), paths.end()); }

// The entry names of a folder in the order the system delivers them, "." and ".." left out.
std::vector<std::string> SystemOrder(const std::string& folder)
{
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return names;
  while (const dirent* entry = readdir(dir))
  {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  closedir(dir);
  return names;
}

// The paths of `wanted` in the system's order of their folder's entries.
Paths InSystemOrder(const std::string& folder, const PathSet& wanted)
{
  Paths ordered;
  for (const std::string& name : SystemOrder(folder))
    if (wanted.count(folder + "/" + name))
      ordered.push_back(folder + "/" + name);
  return ordered;
}
} // namespace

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

TEST_F(DirectoryListingTest, ListsEntriesAsFullPaths)
{
  const std::string& r = tree.Root();
  EXPECT_EQ(AsSet(ListFiles(r, false)), (PathSet{r + "/a.exr", r + "/b.exr"}));
  EXPECT_EQ(AsSet(ListFolders(r, false)), (PathSet{r + "/sub1", r + "/sub2"}));
  // Hidden entries come with the flag; "." and ".." never.
  EXPECT_EQ(AsSet(ListFiles(r, true)), (PathSet{r + "/.hidden", r + "/a.exr", r + "/b.exr"}));
  EXPECT_EQ(AsSet(ListFolders(r, true)), (PathSet{r + "/.git", r + "/sub1", r + "/sub2"}));
  // The separator is added even after a trailing one.
  EXPECT_EQ(AsSet(ListFiles(r + "/", false)), (PathSet{r + "//a.exr", r + "//b.exr"}));
}

// Nothing is sorted: the entries come as the system delivers them (created here in an order
// the system's is unlikely to keep, and compared with what the system itself gives).
TEST(DirectoryListingOrder, EntriesComeInTheSystemsOrder)
{
  TempFolderTree tree;
  PathSet files;
  for (const char* name : {"m.png", "c.png", "x.png", "a.png", "q.png", "f.png", "z.png", "b.png"})
    files.insert(tree.AddFile(name));
  const Paths listed = ListFiles(tree.Root(), false);
  EXPECT_EQ(listed, InSystemOrder(tree.Root(), files));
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
  // Each folder in the system's order of its entries: the files of a folder, then those of
  // its subfolders; the direct subfolders together before anything found inside them.
  const std::string sub1 = r + "/sub1", sub2 = r + "/sub2";
  const Paths top = InSystemOrder(r, {sub1, sub2});
  ASSERT_EQ(top.size(), 2u);
  const auto filesOf = [&](const std::string& sub) {
    return sub == sub1 ? Paths{sub1 + "/c.png", sub1 + "/inner/e.png"} : Paths{sub2 + "/deep/d.png"};
  };
  const auto folderBelow = [&](const std::string& sub) { return sub == sub1 ? sub1 + "/inner" : sub2 + "/deep"; };
  Paths expectedFiles = InSystemOrder(r, {r + "/a.exr", r + "/b.exr"});
  for (const std::string& sub : top)
    for (const std::string& file : filesOf(sub))
      expectedFiles.push_back(file);
  EXPECT_EQ(files, expectedFiles);
  EXPECT_EQ(folders, (Paths{top[0], top[1], folderBelow(top[0]), folderBelow(top[1])}));
  EXPECT_EQ(ListFoldersRecursive(r), folders);
  EXPECT_EQ(ListFilesRecursive(r), files);
}

TEST_F(DirectoryListingTest, SymbolicLinksAreFilesAndNeverFollowed)
{
  // A link back up the tree would make a cycle if it were descended into.
  tree.AddSymlink("sub1/loop", tree.Root());
  tree.AddSymlink("linked", tree.Path("sub2"));
  const std::string& r = tree.Root();
  EXPECT_EQ(AsSet(ListFiles(r, false)), (PathSet{r + "/a.exr", r + "/b.exr", r + "/linked"}));
  const Paths folders = ListFoldersRecursive(r);
  EXPECT_EQ(AsSet(folders), (PathSet{r + "/sub1", r + "/sub2", r + "/sub2/deep"}));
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
