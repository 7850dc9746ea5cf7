/*
 * Tests how OstrelTxLoader recognises .tx files and fills a bitmap from them, using textures made
 * on the spot in a temporary folder. The fixture writes a small EXR with known pixels, converts it
 * to .tx, loads it and compares size, colour mode, depth and pixels with what was written. Most
 * tests call the loader directly. The last one registers it first and goes through the host's
 * InitFromFile, so it also covers how the host finds the loader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "c4d.h"
#include "c4d_bitmaploader.h"
#include "plugin/textures/OstrelTxLoader.h"
#include "host_testing.h"
#include "plugin/entry/PluginRegistrations.h"
#include "support/TempFolderTree.h"
#include "TxFixtures.h"

namespace ostrel_tx_loader_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

Filename File(const std::string& path) { return Filename(String(path)); }

// Owns one bitmap and frees it on destruction. Copying is deleted because two owners would free
// the same pointer twice. The conversion operator lets the object be passed straight to Load.
struct OwnedBitmap {
  OwnedBitmap() = default;
  OwnedBitmap(const OwnedBitmap&) = delete;
  OwnedBitmap& operator=(const OwnedBitmap&) = delete;
  ~OwnedBitmap() { BaseBitmap::Free(bitmap); }
  operator BaseBitmap*() const { return bitmap; }
  BaseBitmap* operator->() const { return bitmap; }
  BaseBitmap* bitmap = BaseBitmap::Alloc();
};

// Rows: red on top, blue at the bottom; green rises from left to right over the row.
float Banded(int x, int y, int c, int width, int height) {
  if (c == 0) return y == 0 ? 1.0f : 0.0f;
  // Over a width of 4 this gives 0, 1/3, 2/3 and 1. The width must be at least 2, or the divisor
  // is zero.
  if (c == 1) return float(x) / float(width - 1);
  return y == height - 1 ? 1.0f : 0.0f;
}

class TxLoaderTest : public ::testing::Test {
protected:
  // The pixel argument is a plain function pointer, so only lambdas without captures fit; that is
  // why callers repeat the 4 x 3 size as literals. The checks are EXPECT, since ASSERT cannot be
  // used in a function that returns a value.
  std::string Tx(const std::string& name, int channels, OIIO::TypeDesc type, float (*pixel)(int, int, int)) {
    const std::string source = folder.Path(name + ".exr");
    const std::string tx = folder.Path(name + ".tx");
    EXPECT_TRUE(txfixtures::WriteImage(source, 4, 3, channels, type, pixel));
    EXPECT_TRUE(txfixtures::MakeTx(source, tx, {"-d", type == OIIO::TypeDesc::UINT8 ? "uint8" : type == OIIO::TypeDesc::UINT16 ? "uint16" : "float"}));
    return tx;
  }

  TempFolderTree folder;
  OstrelTxLoader loader;
  OwnedBitmap bitmap;
};

TEST_F(TxLoaderTest, IdentifiesByTheSuffixAlone) {
  // The probe bytes begin like a PNG, yet the .tx name must still win over the content.
  UChar pngProbe[] = {0x89, 'P', 'N', 'G'};
  EXPECT_TRUE(loader.Identify(File("/any/wood.tx"), pngProbe, 4));
  EXPECT_TRUE(loader.Identify(File("wood.png.tx"), nullptr, 0));
  EXPECT_FALSE(loader.Identify(File("/any/wood.png"), nullptr, 0));
  EXPECT_FALSE(loader.Identify(File("/any/wood.txt"), nullptr, 0));
  // A name that is just "tx", without the dot, does not count as the suffix.
  EXPECT_FALSE(loader.Identify(File("/any/tx"), nullptr, 0));
}

// Depth, colour mode and profile chosen by the file's pixels; values cut to [0, 1].
TEST_F(TxLoaderTest, DepthModeAndProfileFollowTheFile) {
  struct Case {
    const char* name;
    int channels;
    OIIO::TypeDesc type;
    COLORMODE mode;
    Int32 bits;
    const ColorProfile* profile;
  };
  const Case cases[] = {
      {"rgb8", 3, OIIO::TypeDesc::UINT8, COLORMODE_RGB, 24, ColorProfile::GetDefaultSRGB()},
      {"grey8", 1, OIIO::TypeDesc::UINT8, COLORMODE_GRAY, 8, ColorProfile::GetDefaultSRGB()},
      {"rgb16", 3, OIIO::TypeDesc::UINT16, COLORMODE_RGBw, 48, ColorProfile::GetDefaultSRGB()},
      {"grey16", 1, OIIO::TypeDesc::UINT16, COLORMODE_GRAYw, 16, ColorProfile::GetDefaultSRGB()},
      {"rgbf", 3, OIIO::TypeDesc::FLOAT, COLORMODE_RGBf, 96, ColorProfile::GetDefaultLinearRGB()},
      {"greyf", 1, OIIO::TypeDesc::FLOAT, COLORMODE_GRAYf, 32, ColorProfile::GetDefaultLinearRGB()},
  };
  // All cases load into the same bitmap, so each Load must also replace the size, mode and profile
  // left by the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tx = Tx(c.name, c.channels, c.type, [](int x, int y, int ch) { return Banded(x, y, ch, 4, 3); });
    ASSERT_EQ(loader.Load(File(tx), bitmap, 0), IMAGERESULT_OK);
    EXPECT_EQ(bitmap->GetBw(), 4);
    EXPECT_EQ(bitmap->GetBh(), 3);
    EXPECT_EQ(bitmap->GetColorMode(), c.mode);
    // Bits are counted per pixel over all channels: three 16-bit channels give 48.
    EXPECT_EQ(bitmap->GetBt(), c.bits);
    // Compares addresses, so the bitmap must hold the host's shared default profile, not an equal
    // copy.
    EXPECT_EQ(bitmap->GetColorProfile(0), c.profile);
  }
}

// The bitmap shows the texture as its source does: the source's top row is the top line.
TEST_F(TxLoaderTest, RowsKeepTheSourcesOrientation) {
  const std::string tx = Tx("bands", 3, OIIO::TypeDesc::UINT8, [](int x, int y, int c) { return Banded(x, y, c, 4, 3); });
  ASSERT_EQ(loader.Load(File(tx), bitmap, 0), IMAGERESULT_OK);
  UChar top[12], bottom[12];
  ASSERT_TRUE(bitmap->GetPixelCnt(0, 0, 4, top, COLORMODE_RGB));
  ASSERT_TRUE(bitmap->GetPixelCnt(0, 2, 4, bottom, COLORMODE_RGB));
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[2], 0);
  EXPECT_EQ(bottom[0], 0);
  EXPECT_EQ(bottom[2], 255);
  // Byte 10 is the green of the last pixel: 3 pixels of 3 bytes, plus 1.
  EXPECT_EQ(top[3 * 3 + 1], 255);  // green rises to the right
  EXPECT_EQ(top[1], 0);
}

// Integer depths keep the integer part of v × the largest value; every depth cuts to [0, 1].
TEST_F(TxLoaderTest, ValuesAreScaledAndCut) {
  // Static storage lets the lambda below read the array without a capture. It has one entry for
  // each of the four columns.
  static constexpr float kValues[] = {0.5f, 1.5f, -0.2f, 1.0f};
  auto values = [](int x, int, int) { return kValues[x]; };
  {
    const std::string tx = Tx("cut", 1, OIIO::TypeDesc::FLOAT, values);
    // Written as float: the stored values cut in the float bitmap.
    ASSERT_EQ(loader.Load(File(tx), bitmap, 0), IMAGERESULT_OK);
    float line[4];
    // Any row would do, as the values depend on x alone.
    ASSERT_TRUE(bitmap->GetPixelCnt(0, 1, 4, line, COLORMODE_GRAYf));
    EXPECT_FLOAT_EQ(line[0], 0.5f);
    EXPECT_FLOAT_EQ(line[1], 1.0f);
    EXPECT_FLOAT_EQ(line[2], 0.0f);
  }
  {
    const std::string source = folder.Path("wide.exr");
    ASSERT_TRUE(txfixtures::WriteImage(source, 4, 1, 1, OIIO::TypeDesc::FLOAT, values));
    // 16 bits (half floats): 0.5 is 32767 (the integer part), 1.5 is cut to 65535.
    const std::string tx16 = folder.Path("wide16.tx");
    ASSERT_TRUE(txfixtures::MakeTx(source, tx16, {"--format", "exr", "-d", "half"}));
    ASSERT_EQ(loader.Load(File(tx16), bitmap, 0), IMAGERESULT_OK);
    ASSERT_EQ(bitmap->GetColorMode(), COLORMODE_GRAYw);
    std::uint16_t line[4];
    ASSERT_TRUE(bitmap->GetPixelCnt(0, 0, 4, line, COLORMODE_GRAYw));
    // 0.5 x 65535 is 32767.5; rounding to nearest would give 32768 and fail here.
    EXPECT_EQ(line[0], 32767);
    EXPECT_EQ(line[3], 65535);
  }
}

TEST_F(TxLoaderTest, RefusedFilesLeaveTheBitmapAlone) {
  const std::string rgba = Tx("rgba", 4, OIIO::TypeDesc::UINT8, [](int, int, int) { return 0.5f; });
  // A 2 x 2 size differs from the 4 x 3 texture, so a refused load that still resized the bitmap
  // would show below.
  ASSERT_EQ(bitmap->Init(2, 2, 24), IMAGERESULT_OK);
  EXPECT_EQ(loader.Load(File(rgba), bitmap, 0), IMAGERESULT_WRONGTYPE);
  EXPECT_EQ(loader.Load(File(""), bitmap, 0), IMAGERESULT_FILEERROR);
  EXPECT_EQ(loader.Load(File(folder.Path("none.tx")), bitmap, 0), IMAGERESULT_FILEERROR);
  EXPECT_EQ(loader.Load(File(folder.AddFile("broken.tx", "not an image")), bitmap, 0), IMAGERESULT_FILEERROR);
  EXPECT_EQ(bitmap->GetBw(), 2);
  EXPECT_EQ(bitmap->GetColorMode(), COLORMODE_RGB);
}

TEST_F(TxLoaderTest, LoadsFromSeveralThreadsAtOnce) {
  const std::string tx = Tx("shared", 3, OIIO::TypeDesc::UINT8, [](int x, int y, int c) { return Banded(x, y, c, 4, 3); });
  std::vector<std::thread> threads;
  std::vector<IMAGERESULT> results(4, 0);
  std::vector<OwnedBitmap> bitmaps(4);
  // The threads share one loader, but each writes only its own result and bitmap. The index is
  // captured by value because the loop goes on changing it.
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { results[i] = loader.Load(File(tx), bitmaps[i], 0); });
  // Joining comes before the results are read, and a thread destroyed unjoined would end the
  // program.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(results[i], IMAGERESULT_OK);
    EXPECT_EQ(bitmaps[i]->GetBw(), 4);
  }
}

// Registered: the host's own file loading reads .tx files through it.
class TxLoaderRegistrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Clears earlier registrations, so the plugin found by the test is the one registered here.
    HostTestResetRegistry();
    ASSERT_TRUE(RegisterTxLoader());
  }
  void TearDown() override { HostTestResetRegistry(); }
};

TEST_F(TxLoaderRegistrationTest, TheHostLoadsTxFilesThroughThePlugin) {
  BasePlugin* plugin = FindPlugin(kOstrelTxLoaderId, PLUGINTYPE_BITMAPLOADER);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetName().GetUtf8(), "Ostrel Tx loader");
  EXPECT_EQ(plugin->GetInfo(), 268435456);

  TempFolderTree folder;
  const std::string source = folder.Path("bands.png");
  ASSERT_TRUE(txfixtures::WriteImage(source, 4, 3, 3, OIIO::TypeDesc::UINT8,
                                     [](int x, int y, int c) { return Banded(x, y, c, 4, 3); }));
  const std::string tx = folder.Path("bands.tx");
  ASSERT_TRUE(txfixtures::MakeTx(source, tx));
  OwnedBitmap fromSource, fromTx;
  ASSERT_EQ(fromSource->InitFromFile(File(source)), IMAGERESULT_OK);
  ASSERT_EQ(fromTx->InitFromFile(File(tx)), IMAGERESULT_OK);
  // Equal widths are required before lines are read into the 12-byte buffers, which hold four RGB
  // pixels.
  ASSERT_EQ(fromTx->GetBw(), fromSource->GetBw());
  for (Int32 y = 0; y < 3; ++y) {
    UChar a[12], b[12];
    ASSERT_TRUE(fromSource->GetPixelCnt(0, y, 4, a, COLORMODE_RGB));
    ASSERT_TRUE(fromTx->GetPixelCnt(0, y, 4, b, COLORMODE_RGB));
    // The vectors make this compare the bytes; comparing the arrays themselves would compare
    // addresses.
    EXPECT_EQ(std::vector<UChar>(a, a + 12), std::vector<UChar>(b, b + 12)) << "line " << y;
  }
}

}  // namespace

}  // namespace ostrel_tx_loader_test
