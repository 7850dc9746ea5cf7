/*
 * Exercises metadata lookups on node entries and their parameters, the text loader that adds more
 * of it, and the loading of plugin folders. Tests write small files into a folder of the process's
 * own, hand the paths to the core and read the outcome back through the typed getters or the
 * plugin listings. The folder is made before each test and removed after it, but loaded metadata
 * outlives both, so a test cannot count on a key being absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/CoreFixture.h"

namespace fs = std::filesystem;

class CoreMetadata : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The process id keeps test processes that run side by side out of each other's folder; tests
    // of one process reuse the path in turn.
    dir_ = fs::temp_directory_path() / ("core_metadata_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    CoreTest::TearDown();
  }
  std::string Write(const char* name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The temporary stream dies at the end of this statement, which flushes and closes the file,
    // so it can be read as soon as the path is returned.
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir_;
};

TEST_F(CoreMetadata, BuiltInMetadataOfEntriesAndParameters) {
  const OtNodeEntry* deep = OxNodeEntryLookUp("driver_deepexr");
  float tolerance = 0;
  EXPECT_TRUE(OxMetaDataGetFlt(deep, "layer_tolerance", "default", &tolerance));
  EXPECT_FLOAT_EQ(tolerance, 0.01f);
  bool half = false;
  EXPECT_TRUE(OxMetaDataGetBool(deep, "layer_half_precision", "default", &half));
  EXPECT_TRUE(half);
  OtString extension;
  EXPECT_TRUE(OxMetaDataGetStr(OxNodeEntryLookUp("driver_png"), "filename", "c4d_file_extension", &extension));
  EXPECT_STREQ(extension.c_str(), "png");
  // Absent keys and keys of another type are not found.
  EXPECT_FALSE(OxMetaDataGetStr(deep, "layer_tolerance", "default", &extension));
  EXPECT_FALSE(OxMetaDataGetInt(deep, "", "default", nullptr));
}

TEST_F(CoreMetadata, FileLoadsEveryGoodLineAndReportsTheBadOne) {
  const std::string path = Write("test.mtd", R"(# metadata of the test
node sphere
  c4d_label STRING "Sphere Shape"   # a trailing comment
  c4d_visible BOOL true
param radius
  min FLOAT 0
  softmax INT 10
  c4d_step FLOAT oops
  c4d_label STRING "Radius"
node persp_camera
param fov
  widget STRING slider
node not_known_yet
  label STRING "kept for later"
)");
  EXPECT_FALSE(OxMetaDataLoadFile(path.c_str()));
  ASSERT_EQ(Errors(), 1);
  EXPECT_NE(Messages().back().find("test.mtd, line 8"), std::string::npos) << Messages().back();

  const OtNodeEntry* sphere = OxNodeEntryLookUp("sphere");
  OtString label;
  EXPECT_TRUE(OxMetaDataGetStr(sphere, "", "c4d_label", &label));
  EXPECT_STREQ(label.c_str(), "Sphere Shape");
  bool visible = false;
  EXPECT_TRUE(OxMetaDataGetBool(sphere, "", "c4d_visible", &visible));
  EXPECT_TRUE(visible);
  // Both start at values the file does not give, so a getter that returned true without writing
  // would be caught.
  float min = -1, softmax = 0;
  EXPECT_TRUE(OxMetaDataGetFlt(sphere, "radius", "min", &min));
  EXPECT_EQ(min, 0.0f);
  EXPECT_TRUE(OxMetaDataGetFlt(sphere, "radius", "softmax", &softmax));  // an INT reads as FLOAT
  EXPECT_EQ(softmax, 10.0f);
  EXPECT_FALSE(OxMetaDataGetFlt(sphere, "radius", "c4d_step", &min));  // the bad line loaded nothing
  EXPECT_TRUE(OxMetaDataGetStr(sphere, "radius", "c4d_label", &label));
  EXPECT_STREQ(label.c_str(), "Radius");
  EXPECT_TRUE(OxMetaDataGetStr(OxNodeEntryLookUp("persp_camera"), "fov", "widget", &label));
  EXPECT_STREQ(label.c_str(), "slider");
}

TEST_F(CoreMetadata, StructuralFaultsAndMissingFiles) {
  // One fault each: an entry before any node, a node line without a name, an unknown type, an
  // unclosed quote, and two values for a single INT.
  const char* bad_files[] = {"c4d_label STRING \"no node\"\n", "node\n", "node sphere\nlabel WIDGET x\n",
                             "node sphere\nlabel STRING \"open\n", "node sphere\nlabel INT 1 2\n"};
  int i = 0;
  for (const char* text : bad_files) {
    const std::string path = Write(("bad" + std::to_string(i++) + ".mtd").c_str(), text);
    EXPECT_FALSE(OxMetaDataLoadFile(path.c_str())) << text;
  }
  EXPECT_FALSE(OxMetaDataLoadFile((dir_ / "missing.mtd").c_str()));
  EXPECT_FALSE(OxMetaDataLoadFile(nullptr));
  // Five bad texts, the missing file and the null path: one error for each failed load.
  EXPECT_EQ(Errors(), 7);
}

TEST_F(CoreMetadata, PluginFoldersLeaveTheirMetadataToTheCallerAndLoadsCanBeMadeToFail) {
  // Loaded metadata stays for the process: a label of this run's own tells the loads apart.
  static int run = 0;
  const std::string box = "Box " + std::to_string(++run);
  Write("plugin.so", "");
  Write("plugin.mtd", "node box\n  c4d_label STRING \"" + box + "\"\n");
  OxLoadPlugins(dir_.c_str());
  OtString label;
  // The result is ignored, since a repeated run may still find the label of the run before; only
  // this run's text must not be there yet.
  OxMetaDataGetStr(OxNodeEntryLookUp("box"), "", "c4d_label", &label);
  EXPECT_NE(label.str(), box);
  EXPECT_EQ(OxTestingPluginFolders(), std::vector<std::string>{dir_.string()});
  EXPECT_EQ(OxTestingPluginLibraries(), std::vector<std::string>{(dir_ / "plugin.so").string()});
  EXPECT_TRUE(OxMetaDataLoadFile((dir_ / "plugin.mtd").c_str()));
  EXPECT_TRUE(OxMetaDataGetStr(OxNodeEntryLookUp("box"), "", "c4d_label", &label));
  EXPECT_EQ(label.str(), box);

  // The count covers one load: the next call fails although the file is good, and the same call
  // after it succeeds.
  OxTestingFailNextMetadataLoads(1);
  EXPECT_FALSE(OxMetaDataLoadFile((dir_ / "plugin.mtd").c_str()));
  EXPECT_TRUE(OxMetaDataLoadFile((dir_ / "plugin.mtd").c_str()));
}

TEST_F(CoreMetadata, PluginLibrariesBringTheEntriesOfTheTableBesideThemWithTheirFile) {
  Write("shaders_extra.so", "");
  Write("shaders_extra.entries", "entry extra_noise shader RGB\n  param scale FLOAT 2\n");
  Write("lonely.so", "");  // no table: no entries
  OxLoadPlugins(dir_.c_str());
  OxLoadPlugins(dir_.c_str());  // a second load of the same library adds nothing
  const OtNodeEntry* entry = OxNodeEntryLookUp("extra_noise");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(OxNodeEntryGetFilename(entry), nullptr);
  EXPECT_EQ(std::string(OxNodeEntryGetFilename(entry)), (dir_ / "shaders_extra.so").string());
  EXPECT_EQ(OxNodeEntryGetFilename(OxNodeEntryLookUp("standard_surface")), nullptr);  // built in
  int withFile = 0;
  OtNodeEntryIterator* it = OxUniverseGetNodeEntryIterator(0xFFFF);
  while (!OxNodeEntryIteratorFinished(it))
    if (OxNodeEntryGetFilename(OxNodeEntryIteratorGetNext(it))) ++withFile;
  OxNodeEntryIteratorDestroy(it);
  // A total of one shows that neither the repeated load nor lonely.so added an entry with a file.
  EXPECT_EQ(withFile, 1);
  EXPECT_EQ(Errors(), 0);
}
