// Texture queries and the font list of the core stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ox/ox.h"
#include "ox_testing_fonts.h"
#include "support/TempFolderTree.h"

namespace textures_and_fonts_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

std::vector<std::string> Strings(const OtArray* array) {
  std::vector<std::string> texts;
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) texts.push_back(OxArrayGetStr(array, i).c_str());
  return texts;
}

}  // namespace

TEST(CoreTextures, QueriesAndLoadsAnImageFile) {
  TempFolderTree folders;
  // A 2 × 1 16-bit grey PGM: 0 and 65535.
  const std::string path = folders.AddFile("grey.pgm", std::string("P5\n2 1\n65535\n\x00\x00\xff\xff", 17));
  unsigned width = 0, height = 0, channels = 0, depth = 0, format = 0;
  ASSERT_TRUE(OxTextureGetResolution(path.c_str(), &width, &height));
  EXPECT_EQ(width, 2u);
  EXPECT_EQ(height, 1u);
  ASSERT_TRUE(OxTextureGetNumChannels(path.c_str(), &channels));
  EXPECT_EQ(channels, 1u);
  ASSERT_TRUE(OxTextureGetBitDepth(path.c_str(), &depth));
  EXPECT_EQ(depth, 16u);
  ASSERT_TRUE(OxTextureGetFormat(path.c_str(), &format));
  EXPECT_EQ(format, unsigned{OX_TYPE_USHORT});

  float pixels[2] = {-1, -1};
  ASSERT_TRUE(OxTextureLoad(OtString(path), true, 0, pixels, sizeof(pixels)));
  EXPECT_FLOAT_EQ(pixels[0], 0.0f);
  EXPECT_NEAR(pixels[1], 1.0f, 1e-4);
  EXPECT_FALSE(OxTextureLoad(OtString(path), true, 0, pixels, sizeof(float)));  // buffer too small
  uint16_t raw[2] = {};
  ASSERT_TRUE(OxTextureLoad(OtString(path), false, 0, raw, sizeof(raw)));
  EXPECT_GE(raw[1], 65534);

  EXPECT_FALSE(OxTextureGetResolution(folders.Path("absent.png").c_str(), &width, &height));
  EXPECT_FALSE(OxTextureGetNumChannels("", &channels));
  EXPECT_FALSE(OxTextureLoad(OtString(folders.Path("absent.png")), true, 0, pixels, sizeof(pixels)));
}

// The core's images run bottom up: the first row handed out is the picture's bottom row, as
// floats and in the stored format alike.
TEST(CoreTextures, LoadsRowsBottomFirst) {
  TempFolderTree folders;
  // A 1 × 3 8-bit grey PGM, top to bottom: 0, 128, 255.
  const std::string path = folders.AddFile("column.pgm", std::string("P5\n1 3\n255\n\x00\x80\xff", 14));
  float pixels[3] = {-1, -1, -1};
  ASSERT_TRUE(OxTextureLoad(OtString(path), true, 0, pixels, sizeof(pixels)));
  EXPECT_FLOAT_EQ(pixels[0], 1.0f);
  EXPECT_NEAR(pixels[1], 128.0f / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(pixels[2], 0.0f);
  unsigned char raw[3] = {};
  ASSERT_TRUE(OxTextureLoad(OtString(path), false, 0, raw, sizeof(raw)));
  EXPECT_EQ(raw[0], 255);
  EXPECT_EQ(raw[2], 0);
}

TEST(CoreFonts, FamiliesAndStylesInTheCoresOrder) {
  OxTestingSetFonts({{"Sans", {"Regular", "Bold"}}, {"Mono", {"Regular"}}});
  EXPECT_EQ(Strings(OxFontGetFamilies()), (std::vector<std::string>{"Sans", "Mono"}));
  EXPECT_EQ(Strings(OxFontGetStyles(OtString("Sans"))), (std::vector<std::string>{"Regular", "Bold"}));
  EXPECT_EQ(OxFontGetStyles(OtString("Serif")), nullptr);
  OxTestingSetFonts({});
  EXPECT_EQ(OxFontGetFamilies(), nullptr);
  OxTestingResetFonts();
  EXPECT_FALSE(Strings(OxFontGetFamilies()).empty());
}

}  // namespace textures_and_fonts_test
