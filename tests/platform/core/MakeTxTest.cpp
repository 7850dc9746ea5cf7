// The core's make-tx: jobs run the image tool from an argument vector on a pool of workers;
// .tx names and the records make-tx leaves in its files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ox/make_tx.h"
#include "ox/ox.h"
#include "ox_testing_maketx.h"
#include "support/TempFolderTree.h"

namespace make_tx_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A 2 × 2 8-bit RGB image that the image tool reads.
std::string AddImage(TempFolderTree& folder, const std::string& name) {
  return folder.AddFile(name, std::string("P6\n2 2\n255\n", 11) + std::string(12, '\x80'));
}

struct Batch {
  std::vector<int> statuses;
  std::vector<std::string> sources;
};

// Waits until the batch is over (each wait returns when a job ends).
Batch WaitAll() {
  const int* statuses = nullptr;
  const char* const* sources = nullptr;
  unsigned submitted = 0;
  while (OxMakeTxWaitJob(statuses, sources, submitted) > 0) {
  }
  Batch batch;
  for (unsigned i = 0; i < submitted; ++i) {
    batch.statuses.push_back(statuses[i]);
    batch.sources.push_back(sources[i]);
  }
  return batch;
}

class CoreMakeTx : public ::testing::Test {
protected:
  void SetUp() override { OxTestingClearMakeTxRuns(); }
  void TearDown() override {
    OxTestingHoldMakeTx(false);
    OxTestingSetMakeTxWorkers(0);
    OxTestingClearMakeTxRuns();
  }
  TempFolderTree folder;
};

}  // namespace

TEST(CoreTxNames, FollowTheColourSpaces) {
  struct Case {
    const char* path;
    const char* space;
    const char* render;
    const char* name;
  };
  const Case cases[] = {
      {"/t/wood.png", nullptr, nullptr, "/t/wood.tx"},
      {"/t/wood.png", "sRGB", nullptr, "/t/wood.tx"},
      {"/t/wood.png", "ACEScg", "ACEScg", "/t/wood.tx"},
      {"/t/wood.png", "sRGB", "ACEScg", "/t/wood_sRGB.png.tx"},
      {"/t/wood.png", "Utility - sRGB/Texture", "ACEScg", "/t/wood_Utility_-_sRGB_Texture.png.tx"},
      {"/t.d/wood", "sRGB", "ACEScg", "/t.d/wood_sRGB.tx"},
  };
  for (const Case& c : cases) {
    const OtString name = OxTextureGetTxFileName(OtString(c.path), c.space ? OtString(c.space) : OtString(),
                                                 c.render ? OtString(c.render) : OtString(), nullptr);
    EXPECT_EQ(name.str(), c.name) << c.path << " " << (c.space ? c.space : "-");
  }
  EXPECT_TRUE(OxTextureGetTxFileName(OtString(), OtString("sRGB"), OtString(), nullptr).empty());
}

TEST_F(CoreMakeTx, MakesTheFileAndRecordsSourceAndOptions) {
  const std::string source = AddImage(folder, "wood.ppm");
  const std::string tx = folder.Path("wood.tx");
  const std::string options = "--oiio -o \"" + tx + "\"";
  OxMakeTx(source.c_str(), options.c_str(), nullptr);
  const Batch batch = WaitAll();
  ASSERT_EQ(batch.statuses, std::vector<int>{OX_MAKETX_MADE});
  EXPECT_EQ(batch.sources, std::vector<std::string>{source});
  ASSERT_TRUE(std::filesystem::exists(tx));

  const std::vector<OxTestingMakeTxRun> runs = OxTestingMakeTxRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].options, options);
  const std::vector<std::string>& args = runs[0].arguments;
  EXPECT_EQ(args.front(), "maketx");
  EXPECT_EQ(args.back(), source);
  auto after = [&](const std::string& flag) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == flag) return args[i + 1];
    return std::string();
  };
  EXPECT_EQ(after("-o"), tx);
  EXPECT_EQ(after("--threads"), "1");
  EXPECT_TRUE(std::filesystem::exists(after("--colorconfig")));

  EXPECT_EQ(OxTextureGetTxSourceFileName(OtString(tx)).str(), "wood.ppm");
  EXPECT_TRUE(OxTextureGetTxSourceFileName(OtString(source)).empty());
  EXPECT_FALSE(OxTextureTxFileNeedsUpdate(source.c_str(), tx.c_str(), options.c_str()));
  EXPECT_TRUE(OxTextureTxFileNeedsUpdate(source.c_str(), tx.c_str(), "--oiio"));
  EXPECT_TRUE(OxTextureTxFileNeedsUpdate(source.c_str(), folder.Path("none.tx").c_str(), options.c_str()));
  std::filesystem::last_write_time(source, std::filesystem::last_write_time(tx) + std::chrono::seconds(5));
  EXPECT_TRUE(OxTextureTxFileNeedsUpdate(source.c_str(), tx.c_str(), options.c_str()));
}

// Quoted parts are one argument whatever they hold; an open quote fails the job unrun.
TEST_F(CoreMakeTx, OptionTextIsSplitStrictly) {
  const std::string source = AddImage(folder, "wood.ppm");
  const std::string odd = folder.Path("odd \"name\".tx");
  const std::string options = "--colorconvert \"sRGB\\\" -o /tmp/elsewhere.tx \\\\\" \"lin\"  -o \"" +
                              folder.Path("odd \\\"name\\\".tx") + "\"";
  OxMakeTx(source.c_str(), options.c_str(), nullptr);
  OxMakeTx(source.c_str(), "--oiio -o \"unclosed.tx", nullptr);
  const Batch batch = WaitAll();
  ASSERT_EQ(batch.statuses.size(), 2u);
  EXPECT_EQ(batch.statuses[1], OX_MAKETX_FAILED);
  const std::vector<OxTestingMakeTxRun> runs = OxTestingMakeTxRuns();
  ASSERT_EQ(runs.size(), 1u);  // the invalid text started no tool
  const std::vector<std::string> expected = {"maketx", "--colorconvert", "sRGB\" -o /tmp/elsewhere.tx \\", "lin", "-o", odd};
  EXPECT_EQ(std::vector<std::string>(runs[0].arguments.begin(), runs[0].arguments.begin() + 6), expected);
}

TEST_F(CoreMakeTx, UpdateModeKeepsACurrentFileAndBrokenSourcesFail) {
  const std::string source = AddImage(folder, "wood.ppm");
  const std::string broken = folder.AddFile("broken.png", "not an image");
  OxMakeTx(source.c_str(), "-u", nullptr);
  EXPECT_EQ(WaitAll().statuses, std::vector<int>{OX_MAKETX_MADE});
  EXPECT_TRUE(std::filesystem::exists(folder.Path("wood.tx")));  // without -o: beside the source
  OxMakeTx(source.c_str(), "-u", nullptr);
  OxMakeTx(broken.c_str(), "-u", nullptr);
  EXPECT_EQ(WaitAll().statuses, (std::vector<int>{OX_MAKETX_KEPT, OX_MAKETX_FAILED}));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("broken.tx")));
}

// A conversion into another space is written under the name the core reports for it, not
// under the tool's own default beside the source.
TEST_F(CoreMakeTx, ConvertedFileGetsTheReportedName) {
  const std::string source = AddImage(folder, "wood.ppm");
  OxMakeTx(source.c_str(), "--oiio --colorconvert sRGB \"scene-linear Rec.709-sRGB\"", nullptr);
  EXPECT_EQ(WaitAll().statuses, std::vector<int>{OX_MAKETX_MADE});
  const std::string reported =
      OxTextureGetTxFileName(OtString(source), OtString("sRGB"), OtString("scene-linear Rec.709-sRGB"), nullptr).str();
  EXPECT_EQ(reported, folder.Path("wood_sRGB.ppm.tx"));
  EXPECT_TRUE(std::filesystem::exists(reported));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("wood.tx")));
}

// The automatic flags convert a picture's colours into the linear space; an integer picture's
// linear values are kept as half floats (read back as linear), a float picture keeps its type.
TEST_F(CoreMakeTx, AutomaticFlagsKeepConvertedIntegerPicturesAsHalfFloats) {
  const std::string bytes = AddImage(folder, "wood.ppm");
  std::string floats(12 * sizeof(float), '\0');
  const float half = 0.5f;
  for (std::size_t i = 0; i < 12; ++i) std::memcpy(&floats[i * sizeof(float)], &half, sizeof(float));
  const std::string sky = folder.AddFile("sky.pfm", std::string("PF\n2 2\n-1.0\n") + floats);
  struct Case {
    std::string source;
    const char* space;
    bool converted;
    bool halves;
  };
  const Case cases[] = {
      {bytes, "sRGB", true, true},
      {sky, "sRGB", true, false},
      {bytes, "scene-linear Rec.709-sRGB", false, false},
      {bytes, "", false, false},
  };
  for (const Case& c : cases) {
    const std::string flags = OxTextureAutoTxFlags(OtString(c.source.c_str()), OtString(c.space), nullptr).str();
    EXPECT_EQ(flags.find("--colorconvert") != std::string::npos, c.converted) << c.source << " " << c.space << ": " << flags;
    EXPECT_EQ(flags.find(" -d half") != std::string::npos, c.halves) << c.source << " " << c.space << ": " << flags;
  }
}

// Jobs run on the pool's workers at once; an abort fails every job that has not ended and
// starts no tool for them.
TEST_F(CoreMakeTx, JobsRunSideBySideAndAbortStopsThem) {
  OxTestingSetMakeTxWorkers(2);
  OxTestingHoldMakeTx(true);
  std::vector<std::string> sources;
  for (int i = 0; i < 3; ++i) {
    sources.push_back(AddImage(folder, "t" + std::to_string(i) + ".ppm"));
    OxMakeTx(sources.back().c_str(), "", nullptr);
  }
  ASSERT_TRUE(OxTestingWaitHeldMakeTxRuns(2));
  EXPECT_EQ(OxTestingHeldMakeTxRuns(), 2u);  // two workers took a job each; the third waits
  const int* statuses = nullptr;
  const char* const* names = nullptr;
  unsigned submitted = 0;
  OxMakeTxAbort(statuses, names, submitted);
  ASSERT_EQ(submitted, 3u);
  for (unsigned i = 0; i < submitted; ++i) EXPECT_EQ(statuses[i], OX_MAKETX_FAILED);
  OxTestingHoldMakeTx(false);
  EXPECT_TRUE(OxTestingMakeTxRuns().empty());

  // A later batch starts afresh.
  OxMakeTx(sources[0].c_str(), "", nullptr);
  EXPECT_EQ(WaitAll().statuses, std::vector<int>{OX_MAKETX_MADE});
  for (int i = 1; i < 3; ++i) EXPECT_FALSE(std::filesystem::exists(folder.Path("t" + std::to_string(i) + ".tx")));
}

TEST(CoreTextures, CacheFlushRereadsChangedFiles) {
  TempFolderTree folder;
  const std::string path = folder.AddFile("grey.pgm", std::string("P5\n2 1\n255\n\x00\x00", 13));
  unsigned width = 0, height = 0;
  ASSERT_TRUE(OxTextureGetResolution(path.c_str(), &width, &height));
  EXPECT_EQ(width, 2u);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string("P5\n3 1\n255\n\x00\x00\x00", 14);
  ASSERT_TRUE(OxUniverseCacheFlush(nullptr, 1));
  ASSERT_TRUE(OxTextureGetResolution(path.c_str(), &width, &height));
  EXPECT_EQ(width, 3u);
}

}  // namespace make_tx_test
