// Scene files, scene units and texture queries through the core stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/core/OxTestScene.h"
#include "plugin/util/core/OxThreadJobs.h"
#include "plugin/util/core/RendererSession.h"
#include "support/TempFolderTree.h"

namespace ox_scene_files_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Pairs a universe in a running session with a temporary folder. The tests write and read real
// files there, so they cannot meet each other's leftovers.
class OxSceneFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    BeginRendererSession(0, false, false, nullptr);
    universe = OxUniverse();
  }
  void TearDown() override {
    // The universe goes before the session, in the reverse order of SetUp.
    OxUniverseDestroy(universe);
    EndRendererSession();
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(folders.Path(relative)); }

  TempFolderTree folders;
  OtUniverse* universe = nullptr;
};

}  // namespace

TEST_F(OxSceneFilesTest, WritingAddsTheSceneExtensionOnlyWhenMissing) {
  BuildTestScene(universe, nullptr);
  // A result of 0 means success. The name has no extension, so the file must appear as
  // "scene.osc".
  EXPECT_EQ(WriteSceneFile(universe, folders.Path("scene").c_str(), OX_NODE_ALL, false, false), 0);
  EXPECT_TRUE(Exists("scene.osc"));
  EXPECT_EQ(WriteSceneFile(universe, folders.Path("packed.osc.gz").c_str(), OX_NODE_ALL, false, false), 0);
  EXPECT_TRUE(Exists("packed.osc.gz"));
  EXPECT_FALSE(Exists("packed.osc.gz.osc"));
  WriteSceneFile(universe, folders.Path("SCENE.OSC").c_str(), OX_NODE_ALL, false, false);
  EXPECT_FALSE(Exists("SCENE.OSC.osc"));  // the extension is recognised in any case

  // An empty or null path is no error: the call returns 0, the same as success.
  EXPECT_EQ(WriteSceneFile(universe, "", OX_NODE_ALL, false, false), 0);
  EXPECT_EQ(WriteSceneFile(universe, nullptr, OX_NODE_ALL, false, false), 0);
  // Missing folders are not created for the caller, so the write fails with -1.
  EXPECT_EQ(WriteSceneFile(universe, folders.Path("missing/folder/scene").c_str(), OX_NODE_ALL, false, false), -1);
}

TEST_F(OxSceneFilesTest, LoadingReadsTheNodesBack) {
  BuildTestScene(universe, nullptr);
  ASSERT_EQ(WriteSceneFile(universe, folders.Path("scene").c_str(), OX_NODE_ALL, false, false), 0);
  // Loading goes into a fresh universe, so the sphere found there can only come from the file.
  OtUniverse* loaded = OxUniverse();
  EXPECT_EQ(LoadSceneFile(loaded, folders.Path("scene.osc").c_str(), OX_NODE_ALL), 0);
  EXPECT_NE(OxNodeLookUpByName(loaded, OtString("/sphere")), nullptr);
  EXPECT_EQ(LoadSceneFile(loaded, folders.Path("absent.osc").c_str(), OX_NODE_ALL), -1);
  EXPECT_EQ(LoadSceneFile(loaded, "", OX_NODE_ALL), 0);
  OxUniverseDestroy(loaded);
}

TEST_F(OxSceneFilesTest, SceneUnitsComeFromTheFilesMetadata) {
  // Puts the header line in front of the given metadata, so that the cases differ only in their
  // metadata lines.
  const auto write = [&](const char* name, const char* metadata) {
    return folders.AddFile(name, std::string("### osc 1\n") + metadata);
  };
  const std::string meters = write("meters.osc", "metadata meters_per_unit STRING \"0.01\"\n");
  // Both keys are present with different values, and the preferred one stands second, so the order
  // in the file cannot decide.
  const std::string both = write("both.osc", "metadata scene_units_in_meters STRING \"2\"\nmetadata meters_per_unit STRING \"3\"\n");
  const std::string hostOnly = write("host.osc", "metadata c4d_scene_units_in_meters STRING \"infinity\"\n");
  const std::string empty = write("empty.osc", "metadata meters_per_unit STRING \"\"\n");

  float value = 0;
  EXPECT_TRUE(ReadSceneUnitsInMeters(meters, value, false));
  EXPECT_FLOAT_EQ(value, 0.01f);
  EXPECT_TRUE(ReadSceneUnitsInMeters(both, value, false));
  EXPECT_FLOAT_EQ(value, 3.0f);  // "meters_per_unit" first
  // The key with the "c4d_" prefix counts only when the last argument is true. Otherwise the read
  // fails and resets the value to 1, which also wipes out the 3 from the call before.
  EXPECT_FALSE(ReadSceneUnitsInMeters(hostOnly, value, false));
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_TRUE(ReadSceneUnitsInMeters(hostOnly, value, true));
  // An infinite scale is held at a finite limit of 1.0e12.
  EXPECT_FLOAT_EQ(value, 1.0e12f);
  // A key with an empty value is treated like a missing one.
  EXPECT_FALSE(ReadSceneUnitsInMeters(empty, value, false));
  EXPECT_FALSE(ReadSceneUnitsInMeters(folders.Path("absent.osc"), value, true));
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_FALSE(ReadSceneUnitsInMeters("", value, true));
}

TEST_F(OxSceneFilesTest, TextureQueryReadsSizeChannelsAndPixels) {
  // A 3 × 2 binary PPM: red, green, blue / white, black, grey.
  const unsigned char pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 51, 51, 51};
  const std::string path = folders.AddFile("tiny.ppm", std::string("P6\n3 2\n255\n") +
                                                           std::string(reinterpret_cast<const char*>(pixels), sizeof(pixels)));
  // The job carries the path in and the results out. They may be read only after the wait, when
  // the thread no longer writes to them.
  TextureQueryJob job;
  job.path = path;
  OtThread* thread = OxThreadCreate(TextureQueryThread, &job, 2);
  ASSERT_NE(thread, nullptr);
  OxThreadWait(thread);
  OxThreadClose(thread);
  EXPECT_EQ(job.failed, 0);
  EXPECT_EQ(job.width, 3u);
  EXPECT_EQ(job.height, 2u);
  EXPECT_EQ(job.channels, 3u);
  EXPECT_EQ(job.bitDepth, 8u);
  EXPECT_EQ(job.format, unsigned{OX_TYPE_BYTE});
  ASSERT_NE(job.pixels, nullptr);
  // The core's rows run bottom up: white, black, grey, then red, green, blue.
  EXPECT_FLOAT_EQ(job.pixels[0], 1.0f);
  // Three floats per pixel, counted from the bottom row: index 4 is green of the black pixel, and
  // 6 is red of the grey one, 51 / 255 = 0.2. The top row starts at 9, so 13 is green of its
  // second pixel.
  EXPECT_FLOAT_EQ(job.pixels[4], 0.0f);
  EXPECT_NEAR(job.pixels[6], 0.2f, 1e-6);
  EXPECT_FLOAT_EQ(job.pixels[9], 1.0f);
  EXPECT_FLOAT_EQ(job.pixels[10], 0.0f);
  EXPECT_FLOAT_EQ(job.pixels[13], 1.0f);

  TextureQueryJob channelsOnly;
  // In this mode only the channel count is filled in; the width keeps its initial 0.
  channelsOnly.mode = 1;
  channelsOnly.path = path;
  EXPECT_EQ(TextureQueryThread(&channelsOnly), 0u);
  EXPECT_EQ(channelsOnly.channels, 3u);
  EXPECT_EQ(channelsOnly.width, 0u);

  TextureQueryJob missing;
  missing.path = folders.Path("absent.png");
  // A file that cannot be read gives 1 and leaves no pixels behind.
  EXPECT_EQ(TextureQueryThread(&missing), 1u);
  EXPECT_EQ(missing.pixels, nullptr);

  TextureQueryJob noPath;
  // A preset value makes visible that a job without a path returns before it writes its result.
  noPath.failed = 7;
  EXPECT_EQ(TextureQueryThread(&noPath), 0u);
  EXPECT_EQ(noPath.failed, 7);  // untouched
  EXPECT_EQ(TextureQueryThread(nullptr), 0u);
}

}  // namespace ox_scene_files_test
