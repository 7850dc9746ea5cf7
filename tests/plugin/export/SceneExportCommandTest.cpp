// The scene export command and the command-line export: the option text by table, the
// command's reading of its options container, and whole runs on the cube example.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "ox_testing_scene.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/OstrelSceneExportCommand.h"
#include "plugin/export/SceneExportFromOptions.h"
#include "plugin/export/SceneExporter.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace scene_export_command_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// Whole lines are compared, so an expected text must carry the "[tamrik] " prefix, the level and
// any trailing space exactly as printed.
bool HasLine(const std::string& line) {
  for (const std::string& l : hosttest::ConsoleLines())
    if (l == line) return true;
  return false;
}

// Names are sorted because directory_iterator gives them in no fixed order. A missing folder
// yields an empty list, so a run that wrote nothing shows up as a failed comparison and not as a
// filesystem exception.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using SceneExportOptions = StartedPluginTest;

TEST_F(SceneExportOptions, ItemsFillTheOptionsContainerByTheirTable) {
  // The text mixes items with values, bare switches, a name the table does not know and one
  // without an equals sign. The second startFrame stands after those two, so it also shows that
  // they do not end the reading.
  const SceneExportRequest request = ParseSceneExportOptions(
      "scene=/s/a.json;take=T;filename=/o/a.osc;compressed=0;asciiOsc;expandProcedurals;mask=1;exportType=2;"
      "exportObjectHierarchy;startFrame=3;endFrame=-4;frameStep=2;camera=Cam;unknown=1;noequals;startFrame=5");
  EXPECT_EQ(StringToStdString(request.scene.GetString()), "/s/a.json");
  EXPECT_EQ(request.take, "T");
  EXPECT_EQ(request.cameras, std::vector<std::string>{"Cam"});
  const BaseContainer& o = request.options;
  EXPECT_EQ(StringToStdString(o.GetFilename(kSceneExportFile).GetString()), "/o/a.osc");
  // Switches count by their presence, whatever their value.
  EXPECT_TRUE(o.GetBool(kSceneExportCompressed));
  // The default of true is what gives this check its force: with a default of false, a key that
  // asciiOsc never set would pass as well.
  EXPECT_FALSE(o.GetBool(kSceneExportBinary, true));
  EXPECT_TRUE(o.GetBool(kSceneExportExpandProcedurals));
  EXPECT_TRUE(o.GetBool(kSceneExportHierarchy));
  EXPECT_EQ(o.GetInt32(kSceneExportMask), 1);
  EXPECT_EQ(o.GetInt32(kSceneExportType), 2);
  EXPECT_EQ(o.GetInt32(kSceneExportFirstFrame), 5);  // the later item wins
  EXPECT_EQ(o.GetInt32(kSceneExportLastFrame), -4);
  EXPECT_EQ(o.GetInt32(kSceneExportFrameStep), 2);
  // The type tells an unset key from a stored false, which GetBool would return alike.
  EXPECT_EQ(o.GetData(kSceneExportBounds).GetType(), DA_NIL);
  // Null and empty text both count as no options at all, not as an error.
  EXPECT_TRUE(ParseSceneExportOptions(nullptr).options.GetData(kSceneExportMask).GetType() == DA_NIL);
  EXPECT_TRUE(ParseSceneExportOptions("").scene.GetString().IsEmpty());
}

TEST_F(SceneExportOptions, FormatNamesAreFoundInAnyCaseOrHashed) {
  // A name that is no known format is stored as the hash of its upper-case form, so "foo" gives
  // the id of "FOO". An empty name still sets the key, to 5381, whereas an empty frame number in
  // the next test sets nothing.
  const struct {
    std::string value;
    Int32 id;
  } cases[] = {
      {"osc", OscSceneFormatId()},
      {"Osc", OscSceneFormatId()},
      {"foo", ParamIdHash("FOO")},
      {"", 5381},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseSceneExportOptions(("format=" + c.value).c_str()).options.GetInt32(kSceneExportFormat), c.id)
        << c.value;
}

TEST_F(SceneExportOptions, ValuesThatCannotBeReadWarnAndSetNothing) {
  // 256 characters is one more than the 255 that the warning allows.
  const std::string longName(256, 'x');
  const BaseContainer o =
      ParseSceneExportOptions(("mask=12ab;startFrame=;format=" + longName + ";endFrame=7").c_str()).options;
  // A number with text behind it is refused whole: "12ab" must not end up as 12.
  EXPECT_EQ(o.GetData(kSceneExportMask).GetType(), DA_NIL);
  EXPECT_EQ(o.GetData(kSceneExportFirstFrame).GetType(), DA_NIL);
  EXPECT_EQ(o.GetData(kSceneExportFormat).GetType(), DA_NIL);
  // The item behind three refused ones is still stored, so a bad value costs no more than its own
  // option.
  EXPECT_EQ(o.GetInt32(kSceneExportLastFrame), 7);
  EXPECT_TRUE(HasLine("[tamrik] WARNING | Scene export option mask takes a whole number, not: 12ab"));
  EXPECT_TRUE(HasLine("[tamrik] WARNING | Scene export option startFrame takes a whole number, not: "));
  EXPECT_TRUE(HasLine("[tamrik] WARNING | Scene export option format is longer than 255 characters and is ignored"));
}

class SceneExportRun : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
  }
  // The scene item goes first and the test's items follow it. The joined string is a temporary
  // that lives until the call returns, so the pointer from c_str() holds for the whole run but not
  // beyond it.
  bool Run(const std::string& items) { return RunSceneExportFromOptions(("scene=" + testsupport::kCubeExample + ";" + items).c_str()); }

  TempFolderTree tree;
};

TEST_F(SceneExportRun, ARangeWritesNumberedBinaryFilesWithBoundsOfEveryNodeType) {
  ASSERT_TRUE(Run("filename=" + tree.Path("o/a.osc") + ";startFrame=1;endFrame=3"));
  // Frames 1 to 3 without a frameStep make three files, so the step falls back to 1. The
  // four-digit number goes between the name and the extension.
  EXPECT_EQ(FilesIn(tree.Path("o")), (std::vector<std::string>{"a.0001.osc", "a.0002.osc", "a.0003.osc"}));
  const auto writes = OxTestingSceneWrites();
  // This has to be an ASSERT, since the next lines index into the list.
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_TRUE(writes[0].binary);
  // No mask item was given. With mask=1, as in the next test, the writer gets 0xC701 instead.
  EXPECT_EQ(writes[0].mask, 0xFFFF);
  EXPECT_TRUE(HasLine("[tamrik] Load scene: " + testsupport::kCubeExample));
  EXPECT_TRUE(HasLine("[tamrik] Export scene to " + tree.Path("o/a.osc")));
  EXPECT_TRUE(HasLine("[tamrik] Ostrel scene export ready"));
  // The options stay in the loaded document for the next run.
  const BaseContainer* settings = GetActiveDocument()->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  EXPECT_EQ(settings->GetContainer(kSceneExportCommandId).GetInt32(kSceneExportLastFrame), 3);
}

TEST_F(SceneExportRun, TextAndCompressedSwitchesAndTheMaskReachTheWriter) {
  // First and last frame are the same, so the file gets no frame number, and compressed adds ".gz"
  // to the name that was asked for: a.osc becomes a.osc.gz.
  ASSERT_TRUE(Run("filename=" + tree.Path("a.osc") + ";startFrame=1;endFrame=1;asciiOsc;compressed;mask=1"));
  EXPECT_TRUE(fs::exists(tree.Path("a.osc.gz")));
  const auto writes = OxTestingSceneWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_FALSE(writes[0].binary);
  // The writer gets more than the mask asked for: 0x0001 from the option, joined with 0xC700.
  EXPECT_EQ(writes[0].mask, 0xC701);
}

TEST_F(SceneExportRun, WithoutAFileNameTheSceneIsWrittenBesideTheDocument) {
  // The example folder is not ours to write in: a copy of the document is.
  const std::string scene = tree.Path("s/cube.json");
  // The folder must exist first, because copy_file does not create it.
  fs::create_directories(tree.Path("s"));
  fs::copy_file(testsupport::kCubeExample, scene);
  ASSERT_TRUE(RunSceneExportFromOptions(("scene=" + scene + ";format=osc;startFrame=1;endFrame=1").c_str()));
  // The name comes from the document, with its extension replaced: cube.json gives cube.osc.
  EXPECT_EQ(FilesIn(tree.Path("s")), (std::vector<std::string>{"cube.json", "cube.osc"}));
}

TEST_F(SceneExportRun, AnUnknownFormatKeepsTheFilesOwnExtension) {
  ASSERT_TRUE(Run("filename=" + tree.Path("a.osc") + ";format=foo;startFrame=0;endFrame=0"));
  EXPECT_EQ(FilesIn(tree.Root()), std::vector<std::string>{"a.osc"});
  // The options container keeps a mere number for the format, yet the warning quotes the name as
  // it was typed.
  EXPECT_TRUE(HasLine("[tamrik] WARNING | The renderer writes no scene format named \"foo\": the file's extension "
                      "decides the format; the formats it writes: OSC (.osc, .osc.gz), USD (.usd, .usda, .usdc)"));
}

TEST_F(SceneExportRun, AMissingCameraIsReportedAndTheSceneCameraUsed) {
  // Unlike startFrame, where the later item wins, camera items add up. The missing first one gives
  // a warning and the second is still activated.
  ASSERT_TRUE(Run("filename=" + tree.Path("a.osc") + ";startFrame=0;endFrame=0;camera=Nope;camera=Camera"));
  EXPECT_TRUE(HasLine("[tamrik] WARNING | No camera with name 'Nope' found, scene camera is used."));
  EXPECT_TRUE(HasLine("[tamrik] Activate camera: Camera"));
  EXPECT_TRUE(fs::exists(tree.Path("a.osc")));
}

TEST_F(SceneExportRun, WithoutASceneOrWithAnUnreadableOneNothingIsLoaded) {
  BaseDocument* before = GetActiveDocument();
  EXPECT_FALSE(RunSceneExportFromOptions(("filename=" + tree.Path("a.osc")).c_str()));
  EXPECT_TRUE(HasLine("[tamrik] ERROR | No scene is specified for OSC export. Use the 'scene=' parameter in the OSC "
                      "export options."));
  EXPECT_FALSE(RunSceneExportFromOptions(("scene=" + tree.Path("none.json")).c_str()));
  EXPECT_TRUE(HasLine("[tamrik] ERROR | Failed to load scene: " + tree.Path("none.json")));
  // Comparing the pointers shows that neither failure replaced the active document, not even with
  // an empty one.
  EXPECT_EQ(GetActiveDocument(), before);
  EXPECT_TRUE(OxTestingSceneWrites().empty());
}

TEST_F(SceneExportRun, ASelectionExportWithNothingSelectedRunsNothing) {
  BaseContainer options;
  options.SetFilename(kSceneExportFile, Filename(String(tree.Path("a.osc"))));
  options.SetInt32(kSceneExportType, 1);
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kSceneExportCommandId, options);
  // Cleared right before the command, so that the loop below judges the command's own output and
  // not the lines of the plug-in's start.
  hosttest::ClearConsole();
  EXPECT_FALSE(Command(kSceneExportCommandId)->Execute(doc, nullptr));
  EXPECT_TRUE(OxTestingSceneWrites().empty());
  // The lower-case word occurs in the load, export and ready messages of a run, so finding none of
  // it means that the run never began.
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("scene"), std::string::npos) << line;
}

TEST_F(SceneExportRun, TheCommandIsRegisteredForScriptsOnly) {
  const BasePlugin* plugin = FindPlugin(kSceneExportCommandId, PLUGINTYPE_COMMAND);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetInfo(), 0x10000000);
  EXPECT_EQ(plugin->GetName().GetUtf8(), "Ostrel Scene Export");
  EXPECT_EQ(Command(kSceneExportCommandId)->GetState(doc, nullptr), 0x40000000);
}

}  // namespace

}  // namespace scene_export_command_test
