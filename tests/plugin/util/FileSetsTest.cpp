#include "host_testing.h"
#include "plugin/util/files/FileSets.h"

#include "support/TempFolderTree.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using Paths = std::vector<std::string>;

namespace
{
Paths Sorted(Paths paths)
{
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Makes a folder the working folder for the life of the object, so that relative patterns
// name folders that exist.
class ScopedWorkingFolder
{
public:
  explicit ScopedWorkingFolder(const std::string& folder) : previous_(std::filesystem::current_path())
  {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
  std::filesystem::path previous_;
};
} // namespace

class FileSetsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (const char* name : {"img.0001.exr", "img.0002.exr", "img.10.exr", "img.0003.tif", "imgA.0004.exr",
                             ".img.0005.exr", "img.99999999999.exr"})
      tree.AddFile(std::string("seq/") + name);
    for (const char* name : {"wood.1001.tx", "wood.0042.tx", "wood.10011.tx", "wood.101.tx", "wood.1002.tx",
                             "wood_u1_v1.tx", "wood_u0_v9.tx", "wood_u10_v1.tx", "wood_U1_v1.tx"})
      tree.AddFile(std::string("t/") + name);
    tree.AddFolder("seq/img.0009.exr"); // a folder is no member
    // A '#' in a folder name is no sequence: the folder holds what such a search would find.
    for (const char* name : {"img.exr", "img.0001.exr", "img.0002.exr"})
      tree.AddFile(std::string("seq#/") + name);
  }

  std::string Seq(const std::string& name) const { return tree.Path("seq/" + name); }
  std::string Tex(const std::string& name) const { return tree.Path("t/" + name); }

  TempFolderTree tree;
};

TEST_F(FileSetsTest, SequenceMatchesAnyDigitRun)
{
  Paths files;
  FindAllSequenceFiles(Seq("img.####.exr"), files);
  EXPECT_EQ(Sorted(files),
            (Paths{Seq("img.0001.exr"), Seq("img.0002.exr"), Seq("img.10.exr"), Seq("img.99999999999.exr")}));

  // A frame number in a plain name stands for its whole sequence.
  Paths fromNumber;
  FindAllSequenceFiles(Seq("img.0002.exr"), fromNumber);
  EXPECT_EQ(Sorted(fromNumber), Sorted(files));
}

TEST_F(FileSetsTest, SequenceFilterAndRange)
{
  Paths files;
  FindFileSequence(Seq("img.####.exr"), {2, 10}, files);
  EXPECT_EQ(Sorted(files), (Paths{Seq("img.0002.exr"), Seq("img.10.exr")}));

  // A frame too long for 32 bits neither passes a filter nor widens the range.
  std::int32_t first = 0, last = 0;
  GetFileSequenceRange(Seq("img.####.exr"), first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 10);

  GetFileSequenceRange(Seq("none.####.exr"), first, last);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
  GetFileSequenceRange("", first, last);
  EXPECT_EQ(first, -1);
}

TEST_F(FileSetsTest, SequenceNeedsHashInFileNameAndAbsolutePattern)
{
  const ScopedWorkingFolder inTree(tree.Root());
  Paths files;
  FindAllSequenceFiles(tree.Path("seq#/img.exr"), files);
  FindAllSequenceFiles(tree.Path("seq#/img.0001.exr"), files);
  FindAllSequenceFiles("seq/img.####.exr", files);
  FindAllSequenceFiles("", files);
  FindAllSequenceFiles(Seq("img.exr"), files);
  EXPECT_TRUE(files.empty());
}

TEST_F(FileSetsTest, UdimAndTileSets)
{
  Paths udims;
  FindUdimSet(Tex("wood.<UDIM>.tx"), udims);
  EXPECT_EQ(Sorted(udims), (Paths{Tex("wood.0042.tx"), Tex("wood.1001.tx"), Tex("wood.1002.tx")}));

  Paths tiles;
  FindTileSet(Tex("wood<tile>.tx"), tiles);
  EXPECT_EQ(Sorted(tiles), (Paths{Tex("wood_u0_v9.tx"), Tex("wood_u1_v1.tx")}));

  // Only the first token form counts; the other one must appear literally. Relative
  // patterns find nothing, although their folder exists from the working folder.
  const ScopedWorkingFolder inTree(tree.Root());
  Paths none;
  FindUdimSet(Tex("wood.<udim>.<UDIM>.tx"), none);
  FindUdimSet("t/wood.<UDIM>.tx", none);
  FindTileSet("t/wood<tile>.tx", none);
  EXPECT_TRUE(none.empty());
}

TEST_F(FileSetsTest, ExpandFileSetByForm)
{
  Paths files;
  ExpandFileSet(Tex("wood.tx"), files);
  ExpandFileSet(Seq("img.0001.exr"), files); // a plain path is not expanded
  EXPECT_TRUE(files.empty());

  ExpandFileSet(Tex("wood.<udim>.tx"), files);
  EXPECT_EQ(files.size(), 3u);

  // '#' wins over a UDIM token, which must then appear literally.
  tree.AddFile("t/a.<UDIM>.0001.tx");
  Paths mixed;
  ExpandFileSet(Tex("a.<UDIM>.####.tx"), mixed);
  EXPECT_EQ(mixed, Paths{Tex("a.<UDIM>.0001.tx")});
}

TEST_F(FileSetsTest, FirstFileOfSetIsByteWiseFirst)
{
  EXPECT_EQ(GetFirstFileOfSet(Tex("wood.<udim>.tx")), Tex("wood.0042.tx"));
  EXPECT_EQ(GetFirstFileOfSet(Seq("img.####.exr")), Seq("img.0001.exr"));
  EXPECT_EQ(GetFirstFileOfSet(Tex("wood.tx")), "");
  EXPECT_EQ(GetFirstFileOfSet(Tex("nothing.<udim>.tx")), "");
}

TEST_F(FileSetsTest, RelativePatternsAreReportedOnce)
{
  const ScopedWorkingFolder inTree(tree.Root());
  Paths files;
  hosttest::ClearConsole();
  FindAllSequenceFiles("seq/img.####.exr", files);
  FindUdimSet("t/wood.<UDIM>.tx", files);
  FindTileSet("t/wood<tile>.tx", files);
  FindAllSequenceFiles(tree.Path("seq#/img.exr"), files); // no '#' in the file name: silent
  EXPECT_EQ(hosttest::ConsoleLines(),
            (std::vector<std::string>{
                "[tamrik] ERROR | Can not find file sequence, absolute path required: seq/img.####.exr",
                "[tamrik] ERROR | Can not find udim set, absolute path required: t/wood.<UDIM>.tx",
                "[tamrik] ERROR | Can not find tile set, absolute path required: t/wood<tile>.tx"}));
  EXPECT_TRUE(files.empty());
}
