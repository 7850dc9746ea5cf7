/*
 * Checks how PathResolver turns a written path into the one to open, and how the free functions
 * expand environment variables and tokens. Each fixture test gets a new resolver set to frame 12
 * and an emptied console, so results such as 0012 and the exact log lists depend on that setup.
 * The option presets are shared objects, so a test that needs another setting changes a copy.
 * Environment variables are held by scoped objects for the length of one test, and file lookups
 * run against a temporary folder tree.
 */
#include "plugin/util/files/PathResolver.h"

#include "host_testing.h"
#include "host_testing_paths.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolderTree.h"

#include <algorithm>
#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

namespace
{
// Builds a variant of a preset without touching the shared instance. The change is a plain
// function pointer, so a lambda passed here cannot capture; values it sets must be written inside
// it.
PathResolveOptions With(const PathResolveOptions& preset, void (*change)(PathResolveOptions&))
{
  PathResolveOptions copy = preset;
  change(copy);
  return copy;
}
} // namespace

class PathResolverTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Several tests compare the whole console list, so a line left by an earlier test would make
    // them fail.
    hosttest::ClearConsole();
    resolver.InitForFrame(nullptr, false, 12);
  }

  PathResolver resolver;
};

TEST(PathResolveOptionsPresets, FieldsOfEachPreset)
{
  const PathResolveOptions& exportFile = PathResolveOptions::ExportFile();
  EXPECT_TRUE(exportFile.substituteFrame && !exportFile.search && !exportFile.expandBracketVariables);
  EXPECT_TRUE(!exportFile.resolveWithCore && exportFile.warnPresetUrl && !exportFile.substituteTiles);

  const PathResolveOptions& scene = PathResolveOptions::SceneFile();
  EXPECT_EQ(scene.mode, PathKind::Other);
  EXPECT_TRUE(scene.search && scene.expandBracketVariables && scene.resolveWithCore && scene.substituteTiles);
  // These values let the scene preset fill in tile tokens without a default warning. The tile
  // value carries its own leading underscore, so "wood.<tile>.tx" becomes "wood._u1_v1.tx".
  EXPECT_EQ(scene.udim, "1001");
  EXPECT_EQ(scene.tile, "_u1_v1");

  EXPECT_EQ(PathResolveOptions::TexturePreview().mode, PathKind::Image);

  const PathResolveOptions& texture = PathResolveOptions::Texture();
  EXPECT_TRUE(!texture.substituteFrame && texture.search && !texture.warnPresetUrl && !texture.resolveAssetUrl);
  EXPECT_TRUE(!texture.substituteTiles && texture.udim.empty());

  const PathResolveOptions& output = PathResolveOptions::OutputFile();
  EXPECT_TRUE(output.substituteFrame && output.search && !output.resolveAssetUrl && output.substituteTiles);
  EXPECT_TRUE(output.aov.empty() && output.extension.empty() && !output.insertFramePattern);

  // One process-wide instance each.
  EXPECT_EQ(&PathResolveOptions::Texture(), &PathResolveOptions::Texture());
}

TEST_F(PathResolverTest, PresetAndAssetUrlsSkipEveryOtherStep)
{
  EXPECT_EQ(resolver.Resolve("", PathResolveOptions::SceneFile()), "");
  EXPECT_EQ(resolver.Resolve("preset://lib/wood", PathResolveOptions::TexturePreview()), "preset://lib/wood");
  // The Texture preset has warnPresetUrl off, so this call adds no line and the console list below
  // holds only the warning from the preview preset.
  EXPECT_EQ(resolver.Resolve("PRESET://lib/wood", PathResolveOptions::Texture()), "PRESET://lib/wood");
  EXPECT_EQ(hosttest::ConsoleLines(),
            Lines{"[tamrik] WARNING | Preset urls are not supported in Cinema 4D R25: preset://lib/wood"});

  hosttest::RegisterAssetUrl("asset:///wood", "/assets/wood.png");
  // Texture leaves resolveAssetUrl off, so a registered URL still comes back as written; the scene
  // preset on the next line looks it up.
  EXPECT_EQ(resolver.Resolve("asset:///wood", PathResolveOptions::Texture()), "asset:///wood");
  EXPECT_EQ(resolver.Resolve("asset:///wood", PathResolveOptions::SceneFile()), "/assets/wood.png");
  // No frame, tile or separator step touches what the asset resolution returns.
  hosttest::RegisterAssetUrl("asset:///seq", "C:\\a\\img.####.<UDIM>.exr");
  EXPECT_EQ(resolver.Resolve("asset:///seq", PathResolveOptions::SceneFile()), "C:\\a\\img.####.<UDIM>.exr");
}

TEST_F(PathResolverTest, UnknownAssetUrlIsLoggedAndKept)
{
  // A failed lookup returns the URL itself rather than an empty string, so the caller still has a
  // name to report.
  EXPECT_EQ(resolver.Resolve("assetdb:///missing", PathResolveOptions::SceneFile()), "assetdb:///missing");
  const Lines lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with start position 0 can only match at the beginning, which makes this a prefix test.
  // The reason that follows the last colon is left open on purpose of the comparison: only the
  // fixed part must match.
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | Failed to resolve Asset Browser URL: assetdb:///missing: ", 0), 0u)
      << lines[0];
}

TEST_F(PathResolverTest, VariablesDotSlashAndSeparators)
{
  const ScopedEnvironment home("HOME", "/u");
  // ExportFile has expandBracketVariables off, so the bracket form stays literal there, while the
  // dollar form two lines below is expanded under the same preset.
  EXPECT_EQ(resolver.Resolve("[HOME]/a.png", PathResolveOptions::ExportFile()), "[HOME]/a.png");
  EXPECT_EQ(resolver.Resolve("[HOME]/a.png", PathResolveOptions::SceneFile()), "/u/a.png");
  EXPECT_EQ(resolver.Resolve("$HOME/a.png", PathResolveOptions::ExportFile()), "/u/a.png");
  // Two steps show here: the leading "./" is dropped and the backslash becomes a slash. The next
  // case shows that a drive prefix survives the separator step.
  EXPECT_EQ(resolver.Resolve("./maps\\a.png", PathResolveOptions::ExportFile()), "maps/a.png");
  EXPECT_EQ(resolver.Resolve("C:\\maps\\a.png", PathResolveOptions::ExportFile()), "C:/maps/a.png");
  // The extension option is given without a dot and replaces the existing one, so "img.exr"
  // becomes "img.tx" rather than "img.exr.tx".
  EXPECT_EQ(resolver.Resolve("/r/img.exr", With(PathResolveOptions::ExportFile(), [](PathResolveOptions& o) {
                               o.extension = "tx";
                             })),
            "/r/img.tx");
}

TEST_F(PathResolverTest, FrameSubstitution)
{
  // The run of # gives the width: frame 12 over four marks is 0012. Texture has substituteFrame
  // off, so its pattern must survive for later use.
  EXPECT_EQ(resolver.Resolve("img.####.exr", PathResolveOptions::SceneFile()), "img.0012.exr");
  EXPECT_EQ(resolver.Resolve("img.####.exr", PathResolveOptions::Texture()), "img.####.exr");
  // With useExplicitFrame set, the frame in the options wins over the resolver's own 12, giving
  // 0003.
  const PathResolveOptions explicitFrame = With(PathResolveOptions::SceneFile(), [](PathResolveOptions& o) {
    o.useExplicitFrame = true;
    o.frame = 3;
  });
  EXPECT_EQ(resolver.Resolve("img.####.exr", explicitFrame), "img.0003.exr");
  // insertFramePattern adds a four-digit frame before the extension only when the name has no
  // marks. "img.#.exr" keeps its own single mark, and since the width is a minimum, 12 is written
  // in full.
  const PathResolveOptions insert =
      With(PathResolveOptions::SceneFile(), [](PathResolveOptions& o) { o.insertFramePattern = true; });
  EXPECT_EQ(resolver.Resolve("img.exr", insert), "img.0012.exr");
  EXPECT_EQ(resolver.Resolve("img.#.exr", insert), "img.12.exr");

  // The minus sign counts toward the width: frame -3 over four marks gives "-003", not "-0003".
  resolver.SetFrame(-3);
  EXPECT_EQ(resolver.GetFrame(), -3);
  EXPECT_EQ(resolver.Resolve("/r/img.####.exr", PathResolveOptions::ExportFile()), "/r/img.-003.exr");
}

TEST_F(PathResolverTest, SharedLibraryExtension)
{
  PathResolveOptions library = PathResolveOptions::ExportFile();
  library.mode = PathKind::SharedLibrary;
  // The endings are matched without regard to case, and only at the end of the name, which is why
  // "shade.dll.bak" below stays whole.
  for (const char* name : {"shade.DLL", "shade.dylib", "shade.so"})
    EXPECT_EQ(resolver.Resolve(name, library), "shade.so") << name;
  EXPECT_EQ(resolver.Resolve("shade.dll.bak", library), "shade.dll.bak");
  EXPECT_EQ(PathResolver::ReplaceLibraryExtension("x.Dylib"), "x.so");
}

TEST_F(PathResolverTest, TileTokensWithDefaultsAndWarnings)
{
  EXPECT_EQ(resolver.Resolve("wood.<UDIM>.exr", PathResolveOptions::SceneFile()), "wood.1001.exr");
  EXPECT_TRUE(hosttest::ConsoleLines().empty()); // the preset carries its value

  // With both values cleared the resolver falls back to its defaults and logs a warning for each
  // path where it does so.
  PathResolveOptions noValues = PathResolveOptions::SceneFile();
  noValues.udim.clear();
  noValues.tile.clear();
  EXPECT_EQ(resolver.Resolve("wood.<UDIM>.exr", noValues), "wood.1001.exr");
  EXPECT_EQ(resolver.Resolve("wood.<tile>.tx", noValues), "wood._u1_v1.tx");
  // When a path holds both tokens, only <UDIM> is replaced and <tile> stays, so this call logs one
  // warning and not two.
  EXPECT_EQ(resolver.Resolve("a.<UDIM>.<tile>.exr", noValues), "a.1001.<tile>.exr");
  // The messages quote the path as it was passed in, before replacement, and the list comparison
  // also fixes their order.
  EXPECT_EQ(hosttest::ConsoleLines(),
            (Lines{"[tamrik] WARNING | No <UDIM> token specified, using default '1001': wood.<UDIM>.exr",
                   "[tamrik] WARNING | No <TILE> token specified, using default 'u1_v1': wood.<tile>.tx",
                   "[tamrik] WARNING | No <UDIM> token specified, using default '1001': a.<UDIM>.<tile>.exr"}));

  PathResolveOptions udim = noValues;
  udim.udim = "1012";
  EXPECT_EQ(resolver.Resolve("wood.<UDIM>.exr", udim), "wood.1012.exr");
}

TEST_F(PathResolverTest, ResolveFilenameKeepsEmptyNamesEmpty)
{
  // An empty file name must stay empty, so callers can go on using IsEmpty to tell that no file
  // was chosen.
  EXPECT_TRUE(resolver.ResolveFilename(Filename(), PathResolveOptions::SceneFile()).IsEmpty());
  EXPECT_EQ(resolver.ResolveFilename(Filename("./a\\b.png"), PathResolveOptions::ExportFile()).GetString(),
            String("a/b.png"));
}

TEST_F(PathResolverTest, ResolveForFrameAndFileLists)
{
  TempFolderTree tree;
  tree.AddFile("img.0003.exr");
  tree.AddFile("img.0001.exr");
  const std::string pattern = tree.Path("img.####.exr");
  // The resolver stands at frame 12, for which no file exists, and frame 3 was created first; the
  // expected answer is still frame 1. The next case has no matching file, and the pattern comes
  // back unchanged.
  EXPECT_EQ(resolver.ResolveForFrame(pattern, PathKind::Image), tree.Path("img.0001.exr"));
  EXPECT_EQ(resolver.ResolveForFrame(tree.Path("none.####.exr"), PathKind::Image), tree.Path("none.####.exr"));
  // A plain path goes through the scene-file rules, which warn about a preset URL.
  hosttest::ClearConsole();
  EXPECT_EQ(resolver.ResolveForFrame("preset://x", PathKind::Other), "preset://x");
  EXPECT_EQ(hosttest::ConsoleLines().size(), 1u);

  std::vector<std::string> files;
  resolver.ResolveToFileList(pattern, PathKind::Image, files);
  // Sorted before comparing, so the test does not depend on the order in which the files are
  // found.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{tree.Path("img.0001.exr"), tree.Path("img.0003.exr")}));
  files.clear();
  // A path without a frame pattern is listed as it stands, although the test creates no such file.
  resolver.ResolveToFileList("/x/plain.exr", PathKind::Image, files);
  EXPECT_EQ(files, std::vector<std::string>{"/x/plain.exr"});
}

TEST(PathVariables, DollarExpansion)
{
  const ScopedEnvironment home("HOME", "/u");
  const ScopedEnvironment unset("TAMRIK_UNSET_VARIABLE", nullptr);
  // "$5" must stay literal in the table, so a variable named 5 must not exist while the test runs.
  const ScopedEnvironment digit("5", nullptr);
  // A bare name runs as far as it can, so "$HOMEx" asks for HOMEx and stays, while "${HOME}x" ends
  // the name at the brace and gives "/ux". Doubled dollars, unclosed braces and unknown names are
  // copied through, and scanning goes on after them: "${}/$HOME" becomes "${}//u".
  const struct
  {
    const char* text;
    const char* expected;
  } cases[] = {
      {"$HOME/a", "/u/a"},     {"${HOME}x", "/ux"},       {"$HOMEx", "$HOMEx"},   {"$$HOME", "$$HOME"},
      {"${HOME", "${HOME"},    {"$NOPE_X/a", "$NOPE_X/a"}, {"cost $5", "cost $5"}, {"$", "$"},
      {"a$$b", "a$$b"},        {"", ""},                   {"${}/$HOME", "${}//u"}, {"$HOME$HOME", "/u/u"},
      {"${TAMRIK_UNSET_VARIABLE}/$HOME", "${TAMRIK_UNSET_VARIABLE}//u"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandDollarVariables(c.text), c.expected) << c.text;
}

TEST(PathVariables, BracketExpansion)
{
  const ScopedEnvironment home("HOME", "/u");
  // Brackets mark the end of the name, so unlike the bare dollar form a name may contain a space.
  const ScopedEnvironment spaced("TAMRIK A", "/s");
  EXPECT_EQ(ExpandBracketVariables("[HOME]/a"), "/u/a");
  // Doubled brackets are left alone, as are empty ones, unknown names and a bracket that is never
  // closed.
  EXPECT_EQ(ExpandBracketVariables("[[HOME]]"), "[[HOME]]");
  EXPECT_EQ(ExpandBracketVariables("[TAMRIK A]/x[HOME"), "/s/x[HOME");
  EXPECT_EQ(ExpandBracketVariables("[]a[NOPE_Z]"), "[]a[NOPE_Z]");
  // Both forms are expanded in one call. The double slash comes from HOME's own leading slash;
  // joining separators is not part of this step.
  EXPECT_EQ(ExpandEnvironmentVariables("[HOME]/$HOME"), "/u//u");
}

TEST(PathTokens, DollarTokens)
{
  EXPECT_EQ(ReplaceDollarToken("a $X b $X", "X", "1"), "a 1 b 1");
  // The key may be given with or without its dollar sign; an empty key changes nothing.
  EXPECT_EQ(ReplaceDollarToken("a $X b $X", "$X", "1"), "a 1 b 1");
  EXPECT_EQ(ReplaceDollarToken("a $X", "", "1"), "a $X");
  EXPECT_EQ(ReplaceDollarToken("a $X", "Y", "1"), "a $X");
  // Ascending key order: a later key sees what an earlier value put in.
  EXPECT_EQ(ReplaceDollarTokens("$A", {{"A", "$B"}, {"B", "b"}, {"", "x"}}), "b");
  // A is handled before B, so the "$A" that B's value brings in is not looked at again and remains
  // in the result.
  EXPECT_EQ(ReplaceDollarTokens("$B", {{"A", "a"}, {"B", "$A"}}), "$A");
  EXPECT_EQ(ReplaceDollarTokens("", {{"A", "a"}}), "");
}

TEST(PathTokens, StereoTokens)
{
  EXPECT_EQ(ReplaceStereoTokens("/r/$STEREO/img.exr", false), "/r/right/img.exr");
  // The token is found even though "_img" follows directly, so no name boundary is needed, unlike
  // with environment variables.
  EXPECT_EQ(ReplaceStereoTokens("/r/$STREAM_img.exr", true), "/r/Stream Left_img.exr");
  EXPECT_EQ(ReplaceStereoTokens("/r/$STREAM/$STEREO.exr", true), "/r/Stream Left/left.exr");
  // Without a stereo token the eye is added to the name itself, ahead of the frame pattern, so
  // "img.####.exr" becomes "img_left.####.exr" and the marks stay next to the extension.
  EXPECT_EQ(ReplaceStereoTokens("/r/img.####.exr", true), "/r/img_left.####.exr");
  EXPECT_EQ(ReplaceStereoTokens("/r/img.exr", false), "/r/img_right.exr");
  EXPECT_EQ(ReplaceStereoTokens("", true), "");
}
