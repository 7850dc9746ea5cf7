#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "c4d.h"
#include "hostapp/host.h"
#include "support/ProgramRun.h"

namespace bitmap_file_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

class BitmapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("bitmap_file_test_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  Filename File(const char* name) const { return Filename(String((folder_ / name).string())); }
  fs::path folder_;
};

TEST_F(BitmapFiles, EightBitImagesRoundTripThroughPng) {
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  ASSERT_EQ(bitmap->Init(5, 3, 24), IMAGERESULT_OK);
  bitmap->AddChannel(true, false);
  for (Int32 y = 0; y < 3; ++y)
    for (Int32 x = 0; x < 5; ++x) {
      bitmap->SetPixel(x, y, x * 50, y * 100, 255 - x * 50);
      bitmap->SetAlphaPixel(x, y, 100 + x);
    }
  ASSERT_EQ(bitmap->Save(File("a.png"), FILTER_PNG, nullptr, SAVEBIT_ALPHA), IMAGERESULT_OK);

  BaseBitmap* loaded = BaseBitmap::Alloc();
  ASSERT_EQ(loaded->InitFromFile(File("a.png")), IMAGERESULT_OK);
  EXPECT_EQ(loaded->GetBw(), 5);
  EXPECT_EQ(loaded->GetBh(), 3);
  EXPECT_EQ(loaded->GetColorProfile(), ColorProfile::GetDefaultSRGB());
  std::uint16_t r, g, b;
  loaded->GetPixel(4, 2, &r, &g, &b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 55);
  EXPECT_EQ(loaded->GetAlphaPixel(3, 1), 103);
  BaseBitmap::Free(loaded);
  BaseBitmap::Free(bitmap);
}

TEST_F(BitmapFiles, FloatImagesKeepValuesAndLayersInExr) {
  MultipassBitmap* image = MultipassBitmap::Alloc(4, 4, COLORMODE_ARGBf);
  ASSERT_NE(image, nullptr);
  image->SetPixelFloat(1, 2, 2.5f, 0.25f, 0.0f);
  MultipassBitmap* depth = image->AddLayer(nullptr, COLORMODE_RGBf);
  depth->SetName("depth");
  depth->SetPixelFloat(0, 0, 7.0f, 7.0f, 7.0f);
  ASSERT_EQ(image->Save(File("b.exr"), FILTER_EXR, nullptr, SAVEBIT_ALPHA | SAVEBIT_MULTILAYER | SAVEBIT_32BITCHANNELS),
            IMAGERESULT_OK);

  // The layer is stored as channels of its own.
  const auto info = testsupport::RunProgram(std::string(TAMRIK_PLUGIN_DIR) + "/ostrel/bin/oiiotool",
                                            {"--info", "-v", (folder_ / "b.exr").string()});
  std::string text;
  for (const auto& line : info.lines) text += line + "\n";
  EXPECT_NE(text.find("depth.R"), std::string::npos) << text;
  EXPECT_NE(text.find("A"), std::string::npos);

  BaseBitmap* loaded = BaseBitmap::Alloc();
  ASSERT_EQ(loaded->InitFromFile(File("b.exr")), IMAGERESULT_OK);
  EXPECT_EQ(loaded->GetColorProfile(), ColorProfile::GetDefaultLinearRGB());
  Float32 r, g, b;
  loaded->GetPixelFloat(1, 2, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 2.5f);
  EXPECT_FLOAT_EQ(g, 0.25f);
  BaseBitmap::Free(loaded);
  MultipassBitmap::Free(image);
}

TEST_F(BitmapFiles, LoadAndSaveFailuresAreReported) {
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  EXPECT_EQ(bitmap->InitFromFile(File("missing.png")), IMAGERESULT_NOTEXISTING);
  { std::ofstream(folder_ / "junk.png") << "not an image"; }
  EXPECT_NE(bitmap->InitFromFile(File("junk.png")), IMAGERESULT_OK);
  EXPECT_EQ(bitmap->Save(File("empty.png"), FILTER_PNG), IMAGERESULT_MISC_ERROR);  // nothing to save
  ASSERT_EQ(bitmap->Init(2, 2), IMAGERESULT_OK);
  EXPECT_EQ(bitmap->Save(File("x.img"), 4242), IMAGERESULT_PARAM_ERROR);
  EXPECT_EQ(bitmap->Save(File("junk.png/x.png"), FILTER_PNG), IMAGERESULT_FILEERROR);  // below a file
  EXPECT_EQ(GetImageFilterForSuffix("EXR"), FILTER_EXR);
  EXPECT_EQ(GetImageFilterForSuffix("xyz"), 0);
  BaseBitmap::Free(bitmap);
}

// Every format the host says it writes is written and reads back with its colours; one it
// reads but cannot write (psd) is neither listed nor saved, and its save says why: "-oimage
// x.psd" once passed the check before the render and failed after it with a bare number.
TEST_F(BitmapFiles, EveryFormatTheHostWritesIsWrittenAndNoOther) {
  const std::string listed = hostapp::WrittenImageSuffixes();
  EXPECT_EQ(listed, "png, jpg, tif, tga, bmp, hdr, exr, dpx");
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  ASSERT_EQ(bitmap->Init(8, 8, 24), IMAGERESULT_OK);
  for (Int32 y = 0; y < 8; ++y)
    for (Int32 x = 0; x < 8; ++x) bitmap->SetPixel(x, y, 200, 40, 10);
  std::istringstream suffixes(listed);
  for (std::string suffix; std::getline(suffixes >> std::ws, suffix, ',');) {
    SCOPED_TRACE(suffix);
    const Int32 format = GetImageFilterForSuffix(suffix);
    EXPECT_TRUE(hostapp::WritesImageFormat(format));
    const std::string name = "every." + suffix;
    ASSERT_EQ(bitmap->Save(File(name.c_str()), format), IMAGERESULT_OK);
    BaseBitmap* loaded = BaseBitmap::Alloc();
    ASSERT_EQ(loaded->InitFromFile(File(name.c_str())), IMAGERESULT_OK);
    Float32 r = 0, g = 0, b = 0;
    loaded->GetPixelFloat(4, 4, &r, &g, &b);
    // The float formats keep the bitmap's values as they are, the others their 8 bits.
    EXPECT_NEAR(r * 255, 200, 6);
    EXPECT_NEAR(g * 255, 40, 6);
    EXPECT_NEAR(b * 255, 10, 6);
    BaseBitmap::Free(loaded);
  }
  EXPECT_FALSE(hostapp::WritesImageFormat(FILTER_PSD));
  EXPECT_EQ(GetImageFilterForSuffix("psd"), FILTER_PSD);  // the host still knows the format
  EXPECT_EQ(bitmap->Save(File("x.psd"), FILTER_PSD), IMAGERESULT_WRONGTYPE);
  EXPECT_FALSE(fs::exists(folder_ / "x.psd"));
  BaseBitmap::Free(bitmap);
}

// Why no file can be written in a folder is said in words. Tests run as root here, who writes
// into any folder: the test's thread takes another user's file-system identity for the check
// (setfsuid changes only this thread's).
TEST_F(BitmapFiles, AFolderNoFileCanBeWrittenInIsNamedWithTheReason) {
  const fs::path readOnly = folder_ / "ro";
  fs::create_directories(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  const bool root = ::geteuid() == 0;
  if (root) ::setfsuid(65534);
  const std::string denied = hostapp::FileWriteProblem((readOnly / "out.png").string());
  if (root) ::setfsuid(0);
  EXPECT_EQ(denied, "cannot create a file in \"" + readOnly.string() + "\": Permission denied");
  { std::ofstream(folder_ / "afile") << "a file where a folder should be"; }
  EXPECT_EQ(hostapp::FileWriteProblem((folder_ / "afile/out.png").string()),
            "cannot create a file in \"" + (folder_ / "afile").string() + "\": Not a directory");
  EXPECT_EQ(hostapp::FileWriteProblem((folder_ / "out.png").string()), "");
  // The check leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(readOnly));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

}  // namespace

}  // namespace bitmap_file_test
