// The viewport texture cache: one bitmap per file (and per size and variant), kept until
// cleared; files that do not load are never remembered.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <filesystem>
#include <string>

#include "c4d.h"
#include "plugin/viewport/ViewportTextureCache.h"
#include "support/TempFolderTree.h"

namespace viewport_texture_cache_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Each test gets a temporary folder, one 4 x 2 picture and an empty cache of its own. The picture
// is a uniform 128 grey, so scaling leaves its values alone and a changed value points to a colour
// conversion.
class ViewportTextureCacheTest : public testing::Test {
protected:
  void SetUp() override {
    texture = tree.Path("a.png");
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    ASSERT_EQ(bitmap->Init(4, 2, 24), IMAGERESULT_OK);
    for (Int32 y = 0; y < 2; ++y)
      for (Int32 x = 0; x < 4; ++x) bitmap->SetPixel(x, y, 128, 128, 128);
    ASSERT_EQ(bitmap->Save(Filename(String(texture)), FILTER_PNG), IMAGERESULT_OK);
    BaseBitmap::Free(bitmap);
  }

  // Reads the corner pixel, which stands for the whole picture because the test pictures have a
  // single colour.
  static std::uint16_t Red(const BaseBitmap& bitmap) {
    std::uint16_t r = 0, g = 0, b = 0;
    bitmap.GetPixel(0, 0, &r, &g, &b);
    return r;
  }

  TempFolderTree tree;
  std::string texture;
  ViewportTextureCache cache;
};

TEST_F(ViewportTextureCacheTest, AFileLoadsOnceUntilTheCacheIsCleared) {
  // Held until the end of the test: while this bitmap is alive its address cannot be reused, so
  // the later comparison with the reloaded one is meaningful.
  const ViewportTextureCache::Bitmap first = cache.GetBitmap(texture);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetBw(), 4);
  EXPECT_EQ(cache.GetBitmap(texture), first);

  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
  EXPECT_EQ(first->GetBw(), 4) << "a bitmap handed out stays valid for its holder";
  const ViewportTextureCache::Bitmap again = cache.GetBitmap(texture);
  ASSERT_TRUE(again);
  EXPECT_NE(again, first) << "the file is loaded again";
}

TEST_F(ViewportTextureCacheTest, AMissingFileIsNeverRemembered) {
  EXPECT_FALSE(cache.GetBitmap(tree.Path("missing.png")));
  EXPECT_FALSE(cache.GetScaledBitmap(tree.Path("missing.png"), 8, 8, true, false));
  // Neither the plain nor the sized lookup may leave an entry; a remembered failure would hide the
  // file that is copied to this path next.
  EXPECT_EQ(cache.Size(), 0u);
  // Written later, the file is found.
  std::filesystem::copy_file(texture, tree.Path("missing.png"));
  EXPECT_TRUE(cache.GetBitmap(tree.Path("missing.png")));
}

TEST_F(ViewportTextureCacheTest, ScaledVariantsAreKeptApart) {
  // The key is the path, the size as width x height and a suffix for the variant, joined by bars,
  // so requests that differ in one of them do not share an entry.
  EXPECT_EQ(ViewportTextureCache::ScaledKey("/tex/a.png", 256, 128, true, false), "/tex/a.png|256x128|linear");
  EXPECT_EQ(ViewportTextureCache::ScaledKey("/tex/a.png", 256, 128, false, true), "/tex/a.png|256x128|nprop");

  const ViewportTextureCache::Bitmap plain = cache.GetBitmap(texture);
  // The size equals the file's own 4 x 2, so nothing needs scaling, yet the request still gets its
  // own entry.
  const ViewportTextureCache::Bitmap ownSize = cache.GetScaledBitmap(texture, 4, 2, false, false);
  const ViewportTextureCache::Bitmap scaled = cache.GetScaledBitmap(texture, 8, 8, false, true);
  const ViewportTextureCache::Bitmap linear = cache.GetScaledBitmap(texture, 8, 8, true, true);
  ASSERT_TRUE(ownSize && scaled && linear);
  EXPECT_NE(ownSize, plain) << "a plain and a sized request are two entries";
  EXPECT_EQ(ownSize->GetBw(), 4);
  EXPECT_EQ(scaled->GetBw(), 8);
  EXPECT_EQ(scaled->GetBh(), 8);
  EXPECT_NE(scaled, linear);
  // The four entries are the plain picture, the 4 x 2 request, and the 8 x 8 request without and
  // with linear conversion.
  EXPECT_EQ(cache.Size(), 4u);

  // Mid-grey in sRGB is about a fifth in linear RGB.
  EXPECT_NEAR(Red(*scaled), 128, 2);
  // 128 / 255 is about 0.50 in sRGB and about 0.22 in linear, which is roughly 55 of 255. An
  // unconverted picture would still read 128 and fail the limit of 70.
  EXPECT_LT(Red(*linear), 70);
  EXPECT_EQ(linear->GetColorProfile(), ColorProfile::GetDefaultLinearRGB());
  EXPECT_EQ(cache.GetScaledBitmap(texture, 8, 8, true, true), linear);
}

TEST_F(ViewportTextureCacheTest, ALinearRequestConvertsPicturesOfEveryDepth) {
  // A 16-bit picture at its own size: converted like an 8-bit one, not only marked linear.
  const std::string deep = tree.Path("deep.png");
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  // 48 bits per pixel are 16 for each of the three channels.
  ASSERT_EQ(bitmap->Init(4, 2, 48), IMAGERESULT_OK);
  for (Int32 y = 0; y < 2; ++y)
    for (Int32 x = 0; x < 4; ++x) bitmap->SetPixelFloat(x, y, 0.5f, 0.5f, 0.5f);
  ASSERT_EQ(bitmap->Save(Filename(String(deep)), FILTER_PNG, nullptr, SAVEBIT_16BITCHANNELS), IMAGERESULT_OK);
  BaseBitmap::Free(bitmap);
  const ViewportTextureCache::Bitmap loaded = cache.GetBitmap(deep);
  ASSERT_TRUE(loaded);
  // Without this check, a picture loaded at 8 bits would let the test pass without reaching the
  // deeper formats.
  ASSERT_NE(loaded->GetColorMode(), COLORMODE_RGB) << "the picture must load deeper than 8 bits";

  const ViewportTextureCache::Bitmap linear = cache.GetScaledBitmap(deep, 4, 2, true, false);
  ASSERT_TRUE(linear);
  EXPECT_EQ(linear->GetColorProfile(), ColorProfile::GetDefaultLinearRGB());
  Float32 r = 0, g = 0, b = 0;
  linear->GetPixelFloat(1, 1, &r, &g, &b);
  // sRGB 0.5 becomes ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. A picture that was merely tagged
  // as linear would still read 0.5.
  EXPECT_NEAR(r, 0.214f, 2e-3);
}

TEST_F(ViewportTextureCacheTest, AClearRacingLookupsLeavesEveryHandedOutBitmapWhole) {
  std::atomic<bool> stop{false};
  std::thread clearer([&] {
    while (!stop) cache.Clear();
  });
  for (int i = 0; i < 200; ++i) {
    // Alternating the linear flag makes the lookups switch between two entries while the other
    // thread keeps emptying the cache.
    const ViewportTextureCache::Bitmap bitmap = cache.GetScaledBitmap(texture, 8, 8, i % 2 == 0, false);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetBw(), 8);
    // The temporary handle lives until the end of the full expression, so the bitmap is still held
    // while its pixel is read.
    EXPECT_NEAR(Red(*cache.GetBitmap(texture)), 128, 1);
  }
  // Must come before the join, since the clearing loop ends on nothing else.
  stop = true;
  clearer.join();
}

}  // namespace

}  // namespace viewport_texture_cache_test
