/*
 * Checks the path text helpers, mostly through tables of input and expected result. Slash and
 * backslash both act as separators, and extensions are compared without regard to case. The
 * helpers build on the same split into folder, name and extension, so edge cases such as a
 * trailing separator, a leading dot or a dot in a folder name return in several tables. Failing
 * table rows print their path, which identifies the row.
 */
#include "plugin/util/text/FileNames.h"

#include <gtest/gtest.h>

namespace
{
struct PathCase
{
  const char* path;
  const char* expected;
};

struct BoolCase
{
  const char* path;
  bool expected;
};
} // namespace

TEST(FileNames, AbsolutePathRules)
{
  // A leading separator or a colon after the first letter makes a path absolute. After one "./"
  // the rest counts as absolute if it starts with a separator, "[" or "$ROOT", yet "[TEX]/a.exr"
  // without that prefix does not. In "././a.exr" the rest is "./a.exr", which is still relative.
  const BoolCase cases[] = {
      {"/x", true},           {"\\x", true},        {"C:", true},          {"x:y", true},
      {".\\$ROOT\\x", true},  {"./[A]", true},      {"./$ROOT/a.exr", true}, {".//a.exr", true},
      {"./", false},          {"./x", false},       {"$A/x", false},       {"", false},
      {"././a.exr", false},   {"[TEX]/a.exr", false}, {"a/b", false},
  };
  for (const BoolCase& c : cases)
    EXPECT_EQ(IsAbsolutePath(c.path), c.expected) << c.path;
}

TEST(FileNames, DotSlashPrefix)
{
  EXPECT_TRUE(HasDotSlashPrefix("./a"));
  EXPECT_TRUE(HasDotSlashPrefix(".\\a"));
  EXPECT_FALSE(HasDotSlashPrefix("../a"));
  EXPECT_EQ(StripDotSlashPrefix("./a/b"), "a/b");
  EXPECT_EQ(StripDotSlashPrefix(".\\a"), "a");
  // One call removes one prefix, so a repeated prefix leaves the second in place.
  EXPECT_EQ(StripDotSlashPrefix("././a"), "./a");
  EXPECT_EQ(StripDotSlashPrefix("a/b"), "a/b");
}

TEST(FileNames, FolderPath)
{
  // The cut is at the last separator of either kind, so "/a/b/" gives "/a/b". The separator itself
  // is dropped, except where it forms the root, as in "/" and "C:/".
  const PathCase cases[] = {
      {"/a/b/c.exr", "/a/b"}, {"/c.exr", "/"},          {"\\c.exr", ""}, {"C:/c.exr", "C:/"},
      {"C:\\dir\\c.exr", "C:\\dir"}, {"c.exr", ""},    {"/a/b/", "/a/b"}, {"", ""},
      {"a\\b/c", "a\\b"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(GetFolderPath(c.path), c.expected) << c.path;
}

TEST(FileNames, FileNameExtensionAndBaseName)
{
  EXPECT_EQ(GetFileName("/a/b/"), "");
  EXPECT_EQ(GetFileName("a\\b/c"), "c");
  EXPECT_EQ(GetFileName("c"), "c");

  // "osc.gz" is kept as a double extension, while "x.tar.gz" yields just "gz". A dot in a folder
  // name is ignored, and a name that starts with its sole dot is all extension.
  const PathCase extensions[] = {
      {"/a/Scene.OSC.GZ", "osc.gz"}, {"/a/scene.osc", "osc"}, {"/a/x.tar.gz", "gz"},
      {"/a.b/file", ""},             {"/a/file.", ""},         {"/a/.bashrc", "bashrc"},
      {"", ""},
  };
  for (const PathCase& c : extensions)
    EXPECT_EQ(GetFileExtension(c.path), c.expected) << c.path;

  EXPECT_EQ(GetFileBaseName("/a/scene.osc.gz"), "scene");
  EXPECT_EQ(GetFileBaseName("/a/.hidden"), "");
  // Only the last extension goes, so the frame number stays part of the base name.
  EXPECT_EQ(GetFileBaseName("/a/img.0001.exr"), "img.0001");
}

TEST(FileNames, ReplaceExtension)
{
  struct Case
  {
    const char* path;
    const char* extension;
    const char* expected;
  };
  // The new extension may come with or without its dot, and an empty or null one removes the old.
  // A double extension is replaced as a whole, and an empty path stays empty.
  const Case cases[] = {
      {"/a/img.exr", "png", "/a/img.png"},     {"/a/img.exr", ".png", "/a/img.png"},
      {"/a/img.exr", "", "/a/img"},            {"/a/img.exr", nullptr, "/a/img"},
      {"/a/Scene.OSC.GZ", "mtlx", "/a/Scene.mtlx"}, {"/a/file.", "png", "/a/file.png"},
      {".exr", "png", ".png"},                 {"/a/img", "png", "/a/img.png"},
      {"/a.b/file", "png", "/a.b/file.png"},   {"", "png", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceFileExtension(c.path, c.extension), c.expected) << c.path;
}

TEST(FileNames, NormalizeSeparatorsKeepsSchemeSlashes)
{
  EXPECT_EQ(NormalizeSeparators("C:\\a\\b", '/'), "C:/a/b");
  EXPECT_EQ(NormalizeSeparators("file://C:\\a", '/'), "file://C:/a");
  EXPECT_EQ(NormalizeSeparators("a:/b", '/'), "a:/b");
  // The three slashes after the scheme must not be merged, while the backslash behind them is
  // still converted.
  EXPECT_EQ(NormalizeSeparators("asset:///x\\y", '/'), "asset:///x/y");
  EXPECT_EQ(NormalizeSeparators("/a/b", '\\'), "\\a\\b");
  EXPECT_EQ(NormalizeSeparators("", '/'), "");
}

TEST(FileNames, StripPathTail)
{
  struct Case
  {
    const char* path;
    const char* tail;
    const char* expected;
  };
  // The tail must match whole path parts from the end, with either separator but in the same case.
  // The separator before it goes too, unless it is the root. An empty result can mean no match or
  // a full match, so callers cannot tell these apart.
  const Case cases[] = {
      {"/a", "a", "/"},           {"C:\\a", "a", "C:\\"},         {"/x/y", "z", ""},
      {"/x/y", "/x/y", ""},       {"/x/y", "", "/x/y"},           {"", "a", ""},
      {"/proj/tex/a.png", "tex\\a.png", "/proj"},                 {"/proj/TEX/a.png", "tex/a.png", ""},
      {"a", "a", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StripPathTail(c.path, c.tail), c.expected) << c.path << " - " << c.tail;
}

TEST(FileNames, PrefixAndDollar)
{
  EXPECT_EQ(AddPrefixToFileName("/r/img.exr", "left"), "/r/left_img.exr");
  EXPECT_EQ(AddPrefixToFileName("img.exr", "left"), "left_img.exr");
  EXPECT_EQ(AddPrefixToFileName("/r/img.exr", ""), "/r/img.exr");
  // Without a file name there is nothing to prefix, so the path comes back unchanged.
  EXPECT_EQ(AddPrefixToFileName("/r/", "left"), "/r/");
  EXPECT_TRUE(HasDollarSign("/a/$X"));
  EXPECT_FALSE(HasDollarSign("/a/x"));
}

TEST(FileNames, ClassificationByExtension)
{
  EXPECT_TRUE(IsImageFile("/t/WOOD.JPG"));
  EXPECT_TRUE(IsImageFile("/t/a.tx"));
  EXPECT_TRUE(IsTxFile("/t/a.tx"));
  // The trailing slash leaves an empty file name and therefore no extension.
  EXPECT_FALSE(IsImageFile("/t/a.png/"));
  EXPECT_FALSE(IsTxFile("/t/a.png/"));
  EXPECT_TRUE(IsSceneOrGeometryFile("/s/a.Abc"));
  EXPECT_TRUE(IsVdbFile("/v/smoke.VDB"));
  EXPECT_TRUE(IsSharedLibraryFile("shade.dylib"));
  EXPECT_FALSE(IsSharedLibraryFile("shade.dll.bak"));

  const struct
  {
    const char* path;
    int kind;
  } kinds[] = {
      {"a.tx", FILE_KIND_IMAGE},  {"a.usdz", FILE_KIND_SCENE},          {"a.OSC.gz", FILE_KIND_SCENE},
      {"a.vdb", FILE_KIND_VOLUME}, {"a.so", FILE_KIND_SHARED_LIBRARY}, {"a.txt", FILE_KIND_OTHER},
      {"", FILE_KIND_OTHER},
  };
  for (const auto& c : kinds)
    EXPECT_EQ(GetFileKind(c.path), c.kind) << c.path;
}

TEST(FileNames, MakeFileNameSafeKeepsANameInsideItsFolder) {
  // Separators, colons and control characters such as the tab become one underscore each. Dots may
  // stay, as in ".._x", but a name that is just ".." is replaced because it would name the parent
  // folder.
  const struct {
    const char* name;
    const char* safe;
  } cases[] = {
      {"diffuse", "diffuse"}, {"../x", ".._x"}, {"..", "__"}, {"a\\b:c", "a_b_c"},
      {"key.light", "key.light"}, {"", ""},  {"tab\tname", "tab_name"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeFileNameSafe(c.name), c.safe) << c.name;
}
