/*
 * Checks the rules by which a path is recognised as a set of files and rewritten for one frame or
 * tile. Runs of '#' and the udim and tile tokens are detected first, then filled in. The reverse
 * direction follows: a frame number is found in a name and turned back into hashes. The last tests
 * build names, placing a suffix ahead of the pattern and composing an output name from format,
 * numbering style and frame. Most tests walk a table of inputs and print the path when a row
 * fails.
 */
#include "plugin/util/files/FramePatterns.h"

#include <gtest/gtest.h>

#include "c4d_bitmap.h"

TEST(FramePatterns, PresenceTests)
{
  // A hash in a folder name is enough here, although ReplaceHashesWithFrame fills hashes in the
  // file name only.
  EXPECT_TRUE(HasFramePattern("/a#/img.exr"));
  EXPECT_FALSE(HasFramePattern("/a/img.exr"));
  EXPECT_FALSE(IsFileSetPattern(""));
  // Tokens match in all lower or all upper case; a mixed spelling such as <Udim> is ordinary text.
  EXPECT_FALSE(IsFileSetPattern("/t/wood.<Udim>.exr"));
  EXPECT_TRUE(IsFileSetPattern("/t/wood.<UDIM>.exr"));
  EXPECT_TRUE(IsFileSetPattern("/t/wood<tile>.tx"));
  EXPECT_TRUE(IsFileSetPattern("/t/wood.<TILE>.tx"));
  EXPECT_TRUE(IsFileSetPattern("/t/img.##.exr"));
  EXPECT_TRUE(HasUdimToken("a<udim>"));
  EXPECT_FALSE(HasTileToken("a<Tile>"));
}

TEST(FramePatterns, TileTokensReplaceOnlyOne)
{
  // The lower-case spelling is looked for first, so it is replaced even though an upper-case token
  // stands before it. With two tokens of the same spelling, the leftmost one goes.
  EXPECT_EQ(ReplaceUdimToken("/t/w.<UDIM>.<udim>.exr", "1001"), "/t/w.<UDIM>.1001.exr");
  EXPECT_EQ(ReplaceUdimToken("/t/w.<UDIM>.<UDIM>.exr", "1001"), "/t/w.1001.<UDIM>.exr");
  EXPECT_EQ(ReplaceUdimToken("/t/w.exr", "1001"), "/t/w.exr");
  EXPECT_EQ(ReplaceTileToken("/t/w<TILE>.tx", "_u1_v1"), "/t/w_u1_v1.tx");
  EXPECT_EQ(ReplaceTileToken("/t/w<TILE><tile>.tx", "X"), "/t/w<TILE>X.tx");
}

TEST(FramePatterns, ReplaceHashesWithFrame)
{
  // Only the first run in the file name is filled: "/r/a.##_##.exr" at frame 3 keeps its second
  // "##". The run gives a minimum width, so frame 123 in a single '#' is written in full, and a
  // minus sign takes up one place, which makes "####" at -5 "-005".
  const struct
  {
    const char* path;
    int frame;
    const char* expected;
  } cases[] = {
      {"/a#/img.##.exr", 7, "/a#/img.07.exr"}, {"/r/img.exr", 7, "/r/img.exr"},
      {"/r/a.##_##.exr", 3, "/r/a.03_##.exr"}, {"img.#.exr", 123, "img.123.exr"},
      {"####", -5, "-005"},                    {"img.####.exr", 12, "img.0012.exr"},
      {"", 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceHashesWithFrame(c.path, c.frame), c.expected) << c.path;

  // A very long run is filled to its whole width, the sign within it.
  const std::string longRun = "/r/" + std::string(100, '#') + ".exr";
  EXPECT_EQ(ReplaceHashesWithFrame(longRun, 1), "/r/" + std::string(99, '0') + "1.exr");
  // The sign, 97 zeros and two digits add up to the 100 hashes of the run.
  EXPECT_EQ(ReplaceHashesWithFrame(longRun, -12), "/r/-" + std::string(97, '0') + "12.exr");
}

TEST(FramePatterns, InsertFramePattern)
{
  EXPECT_EQ(InsertFramePattern("/r/img", "_", 3), "/r/img_###");
  // A null separator counts as an empty one.
  EXPECT_EQ(InsertFramePattern("/r/img.exr", nullptr, 2), "/r/img##.exr");
  EXPECT_EQ(InsertFramePattern("/r/", ".", 4), "/r/");
  EXPECT_EQ(InsertFramePattern("/r/img.exr", ".", 4), "/r/img.####.exr");
  // The pattern goes before the last dot of the file name, so a double extension is split.
  EXPECT_EQ(InsertFramePattern("scene.osc.gz", ".", 4), "scene.osc.####.gz");
  // The dot in the folder is not taken for an extension, and a count of zero still writes the
  // separator.
  EXPECT_EQ(InsertFramePattern("/r.d/img", ".", 0), "/r.d/img.");
  EXPECT_EQ(InsertFramePattern("", ".", 4), "");
}

TEST(FramePatterns, FindFrameNumber)
{
  // After '.' or '_' a single digit is enough; elsewhere a run needs three digits, so "img12" has
  // no number and "img123" has one. The last run that qualifies wins: "a.1.5" gives 5, while
  // "shot_001_v2" gives 001 because the 2 follows a letter. Digits in folders are ignored.
  const struct
  {
    const char* path;
    const char* digits;
  } cases[] = {
      {"img.0012.exr", "0012"},   {"img_7.exr", "7"},     {"img7.exr", ""},      {"img12.exr", ""},
      {"img123.exr", "123"},      {"shot_001_v2.exr", "001"}, {"12.exr", ""},    {"123.exr", "123"},
      {"a.1.5.exr", "5"},         {"/r/0001/img.exr", ""}, {"", ""},
      {"/r/shot.0001.osc.gz", "0001"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetFrameNumber(c.path), c.digits) << c.path;

  std::int64_t start = 0, end = 0;
  EXPECT_EQ(FindFrameNumber("/ab/img.0012.exr", start, end), "0012");
  // The eight characters of "/ab/img." come before the digits, and the end is one past the last
  // digit: 8 + 4 = 12.
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 12);
  EXPECT_EQ(FindFrameNumber("/ab/img.exr", start, end), "");
  // A miss overwrites both positions, so the 8 and 12 of the previous call do not linger.
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);

  EXPECT_EQ(ReplaceFrameNumberWithHashes("/r/img.0012.exr"), "/r/img.####.exr");
  EXPECT_EQ(ReplaceFrameNumberWithHashes("/r/img7.exr"), "/r/img7.exr");

  EXPECT_TRUE(IsFileSequencePath("/r/a#/img.exr"));
  EXPECT_FALSE(IsFileSequencePath("/r/img7.exr"));
  EXPECT_TRUE(IsFileSequencePath("/r/img_7.exr"));
  EXPECT_FALSE(IsFileSequencePath(""));
}

TEST(FramePatterns, AddSuffixBeforeFramePattern)
{
  // The underscore is added only when some name precedes the pattern: "/r/####.exr" becomes
  // "/r/left####.exr". A '.' or '_' in front of the hashes stays with them.
  const struct
  {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/r/img.####.exr", "/r/img_left.####.exr"}, {"/r/img_####.exr", "/r/img_left_####.exr"},
      {"/r/img####.exr", "/r/img_left####.exr"},   {"/r/img.exr", "/r/img_left.exr"},
      {"/r/####.exr", "/r/left####.exr"},          {"/r/.####.exr", "/r/left.####.exr"},
      {"/r/", "/r/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddSuffixBeforeFramePattern(c.path, "left"), c.expected) << c.path;
  EXPECT_EQ(AddSuffixBeforeFramePattern("/r/img.exr", ""), "/r/img.exr");
}

TEST(FramePatterns, MakeOutputFileName)
{
  // Styles 0 to 2 write four hashes and 3 to 5 write three; 2, 5 and 6 put a dot before them, and
  // 0, 3 and 6 keep an extension. Style 7 gives the bare name. A negative frame drops the hashes
  // and their dot, while frame 0 keeps them. Format -1 keeps the path's own extension, with
  // ".osc.gz" treated as one.
  const struct
  {
    const char* path;
    int format;
    unsigned nameFormat;
    int frame;
    bool stream;
    const char* expected;
  } cases[] = {
      {"/out/beauty.png", FILTER_EXR, 6, 10, false, "/out/beauty.####.exr"},
      {"/out/beauty.png", FILTER_EXR, 6, -1, false, "/out/beauty.exr"},
      {"/out/beauty.png", FILTER_EXR, 1, 10, true, "/out/$STREAM_beauty####"},
      {"/o/img.tif", FILTER_TGA, 3, 0, false, "/o/img###.tga"},
      {"/o/img.tif", FILTER_TGA, 7, 0, false, "/o/img"},
      {"/o/scene.osc.gz", -1, 0, 0, false, "/o/scene####.osc.gz"},
      {"/o/noext", -1, 0, 0, false, "/o/noext####."},
      {"/o/img.tif", FILTER_PNG, 2, 5, false, "/o/img.####"},
      {"/o/img.tif", FILTER_PNG, 2, -5, false, "/o/img"},
      {"/o/img.tif", FILTER_TIF_B3D, 4, 1, false, "/o/img###"},
      {"/o/img.tif", FILTER_TIF_B3D, 5, 1, false, "/o/img.###"},
      {"/o/img.tif", FILTER_TIF_B3D, 0, -1, false, "/o/img.tif"},
      {"img.tif", FILTER_JPG, 0, 1, false, "img####.jpg"},
      // The separator is written after any folder, the root too (the host reads "//" as "/").
      {"/img.tif", FILTER_JPG, 0, 1, false, "//img####.jpg"},
      {"", FILTER_JPG, 0, 1, false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeOutputFileName(c.path, c.format, c.nameFormat, c.frame, c.stream), c.expected)
        << c.path << " " << c.format << " " << c.nameFormat;
}
