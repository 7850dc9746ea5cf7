/*
 * Tests five separate helpers: help page addresses, shape override text, folders below the plug-in
 * folder, the image resize run through an external tool, and render status mapping. The resize
 * tests share a fixture that sends temporary files into its own tree and can put a shell script in
 * the tool's place, so that the arguments, the console output and any leftover file can be
 * examined. The module folder decides which tool is started and outlives a test, so tests that
 * change it set it back to TAMRIK_PLUGIN_DIR.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_testing.h"

#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererFolders.h"
#include "support/TempFolderTree.h"

namespace renderer_folders_test {  // this file's helpers and tests, apart from its neighbours'

TEST(HelpPages, TopicsDropTheirDots) {
  const std::string url = StringToStdString(HelpPageUrl("4.7.7.1"));
  EXPECT_NE(url.find("guid="), std::string::npos);
  EXPECT_TRUE(url.ends_with("4771_html")) << url;
  EXPECT_EQ(url.find('.', url.find("guid=")), std::string::npos) << url;
  // A null or empty topic gives an empty string, not an address that lacks its topic.
  EXPECT_TRUE(HelpPageUrl(nullptr).IsEmpty());
  EXPECT_TRUE(HelpPageUrl("").IsEmpty());
  for (const String& page : {UserGuideHelpUrl(), TutorialsHelpUrl(), OperatorsHelpUrl(), TextureSettingsHelpUrl(),
                             MaterialHelpUrl(), TexturesHelpUrl(), TxConversionHelpUrl(), ExpressionAovHelpUrl()}) {
    const std::string text = StringToStdString(page);
    EXPECT_NE(text.find("guid="), std::string::npos);
    EXPECT_TRUE(text.ends_with("_html")) << text;
  }
  EXPECT_NE(TexturesHelpUrl(), UserGuideHelpUrl());
}

TEST(ShapeOverrides, TextLinesInFixedOrder) {
  ShapeOverrides none;
  EXPECT_TRUE(FormatShapeOverrides(none).IsEmpty());

  ShapeOverrides color;
  // The flag selects the line. The third component is not set here, so the expected 0.000000 also
  // pins its default.
  color.flags = SHAPE_OVERRIDE_DISPLAY_COLOR;
  color.displayColor[0] = 1.0;
  color.displayColor[1] = 0.5;
  EXPECT_EQ(StringToStdString(FormatShapeOverrides(color)), "display_color 1.000000 0.500000 0.000000\n");

  ShapeOverrides flags;
  // The flags are combined in another order than the output, where visibility comes before matte.
  // The trace set flag is on while the list is empty, and then no trace_sets line is written.
  flags.flags = SHAPE_OVERRIDE_MATTE | SHAPE_OVERRIDE_VISIBILITY | SHAPE_OVERRIDE_TRACE_SETS;
  flags.visibility = 255;
  flags.matte = 1;
  EXPECT_EQ(StringToStdString(FormatShapeOverrides(flags)), "visibility 255\nmatte 1\n");
  flags.traceSets = {"a", "b"};
  // Neither value was assigned, yet both lines appear with 0: the flag decides whether a line is
  // written, not the value. With two names in the list, trace_sets now appears too and its first
  // number is 2.
  flags.flags |= SHAPE_OVERRIDE_SELF_SHADOWS | SHAPE_OVERRIDE_OPAQUE;
  EXPECT_EQ(StringToStdString(FormatShapeOverrides(flags)),
            "visibility 255\nself_shadows 0\nopaque 0\nmatte 1\ntrace_sets 2 1 STRING\n \"a\"\n \"b\"\n");
}

namespace {

// A plug-in folder whose image tool is a script: it records its arguments one per line,
// then copies the input to the output (or writes junk, or fails) as the test asks.
class ImageResize : public testing::Test {
 protected:
  void SetUp() override {
    // Lines left by an earlier test would upset the tests that compare the whole console.
    hosttest::ClearConsole();
    // An unset variable is remembered as an empty string, which TearDown turns back into an unset
    // one.
    oldTmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    // The resize puts its output file here, so a file it forgets shows up in TempFolderIsEmpty.
    setenv("TMPDIR", tree.AddFolder("tmp").c_str(), 1);
  }
  void TearDown() override {
    if (oldTmpdir.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", oldTmpdir.c_str(), 1);
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  }
  // Installs the script where the resize looks for the tool, ostrel/bin below the module folder,
  // and then makes that folder current. The shell's printf repeats its format for each argument,
  // which gives one line per argument. The action runs last, so its exit status is the tool's.
  void UseFakeTool(const std::string& action) {
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + tree.Path("args.txt") + "'\n" + action + "\n";
    const std::string tool = tree.AddFile("plugin/ostrel/bin/oiiotool", script);
    // The script must be executable, or it could not be started as a program.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    hosttest::SetModuleFolder(tree.Path("plugin"));
  }
  std::string WriteImage(const std::string& relative, Int32 width, Int32 height) {
    const std::string path = tree.Path(relative);
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    bitmap->Init(width, height, 24);
    // EXPECT is used since ASSERT needs a function that returns void, and this one returns the
    // path.
    EXPECT_EQ(bitmap->Save(Filename(path.c_str()), FILTER_PNG), IMAGERESULT_OK);
    BaseBitmap::Free(bitmap);
    return path;
  }
  // Gives an empty list when the script never ran, because the file is then missing.
  std::vector<std::string> ToolArguments() const {
    std::ifstream in(tree.Path("args.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool TempFolderIsEmpty() const { return std::filesystem::is_empty(tree.Path("tmp")); }

  TempFolderTree tree;
  std::string oldTmpdir;
};

}  // namespace

TEST(RendererFolders, BelowThePluginFolder) {
  hosttest::SetModuleFolder("/opt/plugins/tamrik");
  EXPECT_EQ(GetRendererBinFolder(), Filename("/opt/plugins/tamrik/ostrel/bin"));
  EXPECT_EQ(GetBuiltinOcioConfigFile(), Filename("/opt/plugins/tamrik/ostrel/ocio/configs/ostrel/config.ocio"));
  EXPECT_EQ(GetRendererPresetsFolder(), Filename("/opt/plugins/tamrik/ostrel/presets"));
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
}

TEST_F(ImageResize, TheShippedToolResizesAndItsOutputIsRemoved) {
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  // The space in the name checks that the path reaches the real tool in one piece.
  const std::string input = WriteImage("in put.png", 64, 32);
  BaseBitmap* result = ResizeImageFile(Filename(input.c_str()), 256, 128);
  ASSERT_NE(result, nullptr) << testing::PrintToString(hosttest::ConsoleLines());
  EXPECT_EQ(result->GetBw(), 256);
  EXPECT_EQ(result->GetBh(), 128);
  BaseBitmap::Free(result);
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(ImageResize, FileNamesReachTheToolAsSingleArguments) {
  // The tool is called as input, -resize, size, -o, output, so $1 is the source and $5 the target.
  // The copy keeps its 8x8 size, which is why only a non-null result is expected.
  UseFakeTool("cp \"$1\" \"$5\"");
  // Spaces, quotes, a semicolon and a command substitution all mean something to a shell. The name
  // must still arrive unchanged as the first of exactly five arguments.
  const std::string input = WriteImage("a b\"c';touch pwned;$(touch pwned2).png", 8, 8);
  BaseBitmap* result = ResizeImageFile(Filename(input.c_str()), 256, 128);
  ASSERT_NE(result, nullptr);
  BaseBitmap::Free(result);
  const std::vector<std::string> arguments = ToolArguments();
  ASSERT_EQ(arguments.size(), 5u);
  EXPECT_EQ(arguments[0], input);
  EXPECT_EQ(arguments[1], "-resize");
  EXPECT_EQ(arguments[2], "256x128");
  EXPECT_EQ(arguments[3], "-o");
  EXPECT_EQ(std::filesystem::path(arguments[4]).parent_path(), std::filesystem::path(tree.Path("tmp")));
  EXPECT_EQ(std::filesystem::path(arguments[4]).extension(), ".png");
  EXPECT_FALSE(std::filesystem::exists(tree.Path("pwned")));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(ImageResize, AFailingToolIsReported) {
  // The message reports the raw wait status, which holds the exit code in its high byte: 3 * 256 =
  // 768.
  UseFakeTool("echo 'bad input'; exit 3");
  const std::string input = WriteImage("in.png", 8, 8);
  EXPECT_EQ(ResizeImageFile(Filename(input.c_str()), 16, 16), nullptr);
  const auto lines = hosttest::ConsoleLines();
  // What the tool printed is attached to the error after a line break, so it is no console entry
  // of its own.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("[tamrik] ERROR | Failed to run oiiotool (exit code: 768): ")) << lines[0];
  EXPECT_NE(lines[0].find("-resize 16x16"), std::string::npos);
  EXPECT_TRUE(lines[0].ends_with("\nbad input\n")) << lines[0];
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(ImageResize, AnUnreadableResultIsReported) {
  // The tool succeeds here but its output is no image. That gives a different message, which names
  // the input, and the junk file still has to be removed.
  UseFakeTool("echo junk > \"$5\"");
  const std::string input = WriteImage("in.png", 8, 8);
  EXPECT_EQ(ResizeImageFile(Filename(input.c_str()), 16, 16), nullptr);
  EXPECT_EQ(hosttest::ConsoleLines(), std::vector<std::string>{"[tamrik] ERROR | Failed to resize image: " + input});
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(ImageResize, AnEmptyFileNameDoesNothing) {
  UseFakeTool("exit 0");
  EXPECT_EQ(ResizeImageFile(Filename(), 16, 16), nullptr);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  // The script writes this file before anything else, so its absence proves that the tool was not
  // started.
  EXPECT_FALSE(std::filesystem::exists(tree.Path("args.txt")));
}

TEST(RenderStatus, UpdateKindsMapToStatuses) {
  // 42 is none of the named kinds and checks the fallback to rendering. The callback gets null for
  // its other two arguments, so the mapping must not depend on them.
  struct Case { int update; int status; } cases[] = {
      {OX_RENDER_UPDATE_INTERRUPT, OX_RENDER_STATUS_PAUSED},
      {OX_RENDER_UPDATE_FINISHED, OX_RENDER_STATUS_FINISHED},
      {OX_RENDER_UPDATE_ERROR, OX_RENDER_STATUS_FAILED},
      {OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_STATUS_RENDERING},
      {OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_STATUS_RENDERING},
      {OX_RENDER_UPDATE_IMAGERS, OX_RENDER_STATUS_RENDERING},
      {42, OX_RENDER_STATUS_RENDERING},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderUpdateStatusCallback(nullptr, c.update, nullptr), c.status) << c.update;
}

}  // namespace renderer_folders_test
