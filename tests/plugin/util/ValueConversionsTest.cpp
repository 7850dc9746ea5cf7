/*
 * Checks the conversions between host and ox values: matrices, vectors, boxes, strings, type
 * codes, arrays and colours. The geometry tests convert a value one way and then back with the
 * same flip flag and the inverse scale, expecting the original. Narrowed results are mostly
 * compared exactly, which works because the inputs are chosen so that the expected float is known.
 * The remaining tests pin down how null, empty and unknown inputs come out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ox/ox.h"
#include "plugin/util/colour/ColorTemperature.h"
#include "plugin/util/colour/ColorValues.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/ValueConversions.h"

namespace value_conversions_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The arguments are the offset followed by the three axes. The third axis has non-zero x and y, so
// a flip that missed its sign change would show.
const Matrix kHost(Vector(1, 2, 3), Vector(0.8, 0, -0.6), Vector(0, 1, 0), Vector(0.6, 0.8, 0));

}  // namespace

TEST(ValueConversions, MatrixLayoutScaleAndFlip) {
  OtMatrix r;
  ConvertMatrixToOx(kHost, r, true, 1.0);
  // The flip negates the z of each vector and then the whole third axis: (0.6, 0.8, 0) becomes
  // (-0.6, -0.8, 0), while the first axis's z goes from -0.6 to 0.6.
  EXPECT_EQ(r[2][0], -0.6f);
  EXPECT_EQ(r[2][1], -0.8f);
  EXPECT_EQ(r[2][2], 0.0f);
  EXPECT_EQ(r[2][3], 0.0f);
  EXPECT_EQ(r[3][0], 1.0f);
  EXPECT_EQ(r[3][1], 2.0f);
  EXPECT_EQ(r[3][2], -3.0f);
  EXPECT_EQ(r[3][3], 1.0f);
  EXPECT_EQ(r[0][2], 0.6f);

  OtMatrix half;
  ConvertMatrixToOx(kHost, half, false, 0.5);
  EXPECT_EQ(half[0][0], 0.8f);  // axes are never scaled
  EXPECT_EQ(half[3][2], 1.5f);

  Matrix back;
  ConvertMatrixToC4D(r, back, true, 1.0);
  EXPECT_TRUE(MatrixEqual(back, kHost));
  // The scale of 2.0 undoes the 0.5 above, on the offset only: 1.5 returns to 3.
  ConvertMatrixToC4D(half, back, false, 2.0);
  EXPECT_TRUE(MatrixEqual(back, kHost));

  // Scale exactly 1.0 is a plain narrowing.
  const Matrix odd(Vector(0.1, 1e-30, 7.3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  ConvertMatrixToOx(odd, r);
  EXPECT_EQ(r[3][0], static_cast<float>(0.1));
  EXPECT_EQ(r[3][1], static_cast<float>(1e-30));
}

TEST(ValueConversions, VectorsAndBoxes) {
  OtVector o;
  ConvertVectorToOx(Vector(1, 2, 3), o, true, 2.0);
  EXPECT_EQ(o, (OtVector{2, 4, -6}));
  Vector v;
  ConvertVectorToC4D(o, v, true, 0.5);
  EXPECT_EQ(v, Vector(1, 2, 3));
  ConvertVector32ToOx(Vector32(1, 2, 3), o, false, 3.0);
  EXPECT_EQ(o, (OtVector{3, 6, 9}));
  Vector32 v32;
  ConvertVectorToC4D32(o, v32, true, 1.0);
  EXPECT_EQ(v32, Vector32(3, 6, -9));

  OtBBox box;
  ConvertBBoxToOx(Vector(0, 0, -1), Vector(1, 1, 4), box, true, 1.0);
  // Negating z turns the range -1 to 4 into 1 to -4, so minimum and maximum must trade places to
  // keep the box ordered.
  EXPECT_EQ(box.min.z, -4.0f);
  EXPECT_EQ(box.max.z, 1.0f);
  BoundingBox host;
  ConvertBBoxToC4D(box, host, true, 2.0);
  EXPECT_TRUE(host.content);
  EXPECT_EQ(host.min, Vector(0, 0, -2));
  EXPECT_EQ(host.max, Vector(2, 2, 8));
}

TEST(ValueConversions, MatricesEqualUsesFloatEquality) {
  OtMatrix a, b;
  ConvertMatrixToOx(kHost, a);
  b = a;
  // The two zeros differ in their bits but compare equal, and a NaN differs from itself even
  // within one matrix; a bytewise comparison would get both cases the other way round.
  b[1][1] = -0.0f;
  a[1][1] = 0.0f;
  EXPECT_TRUE(MatricesEqual(a, b));
  a[0][3] = NAN;
  EXPECT_FALSE(MatricesEqual(a, a));
}

TEST(ValueConversions, Strings) {
  EXPECT_TRUE(StdStringToOtString("").IsNull());
  EXPECT_EQ(StdStringToOtString("abc"), OtString("abc"));
  EXPECT_EQ(OtStringToStdString(OtString()), "");
  EXPECT_EQ(OtStringToStdString(OtString("")), "");
  EXPECT_EQ(OtStringToStdString(OtString("x y")), "x y");
  EXPECT_TRUE(C4DStringToOtString(String()).IsNull());
  EXPECT_EQ(C4DStringToOtString(String("Ä")), OtString("\xC3\x84"));
  // The two host string converters differ on empty input: C4DStringToOtString gives a null string,
  // StringToOtString a non-null one.
  EXPECT_FALSE(StringToOtString(String()).IsNull());
  // The leading "./" is dropped only when a "$" or "[" token follows it; an ordinary relative path
  // keeps it.
  EXPECT_EQ(PathToOtString("./$HOME/tex.png"), OtString("$HOME/tex.png"));
  EXPECT_EQ(PathToOtString("./tex.png"), OtString("./tex.png"));
  EXPECT_TRUE(PathToOtString(nullptr).IsNull());
  EXPECT_EQ(FilenameToOtString(Filename("./[A]/b.exr")), OtString("[A]/b.exr"));
  EXPECT_TRUE(FilenameToOtString(Filename()).IsNull());
}

TEST(ValueConversions, ParseFloatWithInfinity) {
  EXPECT_EQ(ParseFloatWithInfinity(nullptr), 0.0f);
  // Only the lowercase full words become the finite ±1.0e12; the other spellings yield a real
  // infinity. Trailing text after a number is ignored, and text without a number gives 0.
  EXPECT_EQ(ParseFloatWithInfinity("infinity"), 1.0e12f);
  EXPECT_EQ(ParseFloatWithInfinity("-infinity"), -1.0e12f);
  for (const char* text : {"Infinity", "INF", "inf"}) EXPECT_TRUE(std::isinf(ParseFloatWithInfinity(text))) << text;
  EXPECT_EQ(ParseFloatWithInfinity("12abc"), 12.0f);
  EXPECT_EQ(ParseFloatWithInfinity("abc"), 0.0f);
  EXPECT_EQ(ParseFloatWithInfinity(" 0x10"), 16.0f);
}

TEST(ValueConversions, TypeTables) {
  const uint32_t sizes[] = {0, 4, 4, 1, 4, 12, 16, 12, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t t = 0; t < std::size(sizes); ++t) EXPECT_EQ(PixelTypeSize(t), sizes[t]) << t;
  EXPECT_EQ(OxTypeToDescriptionType(3), 400006001);
  EXPECT_EQ(OxTypeToDescriptionType(16), 1038804);
  EXPECT_EQ(OxTypeToDescriptionType(18), 19);
  EXPECT_EQ(OxTypeToDescriptionType(19), 0);
  EXPECT_EQ(OxTypeToDescriptionType(1000), 0);
  // The reverse table is no inverse of the forward one: 130, 131 and 12 all give 10, and ox type
  // 18 maps to 19 while 19 maps back to 4.
  const std::pair<Int32, int> reverse[] = {{1038804, 16}, {400006001, 3}, {130, 10}, {131, 10}, {12, 10}, {3, 5},
                                           {15, 1},       {19, 4},        {22, 4},   {23, 7},   {25, 14}, {133, 255}};
  for (const auto& [description, ox] : reverse) EXPECT_EQ(DescriptionTypeToOxType(description), ox) << description;
  EXPECT_STREQ(ColorSpaceKindName(0), "auto");
  EXPECT_STREQ(ColorSpaceKindName(3), "Rec709");
}

TEST(ValueConversions, ZeroedArray) {
  OtArray* array = CreateZeroedOxArray(5, 2, OX_TYPE_VECTOR);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(OxArrayGetNumElements(array), 5u);
  EXPECT_EQ(OxArrayGetNumKeys(array), 2);
  const auto* bytes = static_cast<const unsigned char*>(OxArrayMapConst(array));
  const std::size_t size = OxArrayGetDataSize(array);
  // Elements × keys × 12 bytes per vector makes 120 bytes, all of which the loop reads, so the
  // second key is covered too.
  EXPECT_EQ(size, 5u * 2u * 12u);
  for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0);
  // The mapping ends before the array is destroyed, and bytes must not be read after this. The
  // caller owns the array.
  OxArrayUnmap(array);
  OxArrayDestroy(array);
}

TEST(ValueConversions, TemperatureToRGB) {
  struct Case {
    float kelvin, r, g, b;
  };
  const Case cases[] = {{1000, 1, 0.130f, 0.001f}, {3000, 1, 0.619f, 0.265f}, {6500, 0.779f, 0.915f, 1},
                        {10000, 0.476f, 0.705f, 1}};
  for (const Case& c : cases) {
    const Vector32 rgb = TemperatureToRGB(c.kelvin);
    EXPECT_NEAR(rgb.x, c.r, 0.002) << c.kelvin;
    EXPECT_NEAR(rgb.y, c.g, 0.002) << c.kelvin;
    EXPECT_NEAR(rgb.z, c.b, 0.002) << c.kelvin;
    // The colour is scaled so that its largest channel is exactly 1: red at 1000 and 3000, blue at
    // 6500 and 10000.
    EXPECT_EQ(std::max({rgb.x, rgb.y, rgb.z}), 1.0f);
  }
  // Zero, negative, tiny and NaN temperatures are only required to give channels that are not NaN;
  // their colours are left open.
  for (float kelvin : {0.0f, -5.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const Vector32 rgb = TemperatureToRGB(kelvin);
    EXPECT_FALSE(std::isnan(rgb.x) || std::isnan(rgb.y) || std::isnan(rgb.z)) << kelvin;
  }
}

TEST(ValueConversions, SmallHelpers) {
  EXPECT_FLOAT_EQ(TriangleArea32({0, 0, 0}, {2, 0, 0}, {0, 2, 0}), 2.0f);
  Vector32 v(-1, 0.5f, 3);
  ClampVector32(v, 0, 1);
  EXPECT_EQ(v, Vector32(0, 0.5f, 1));
  Vector32 g(0.25f, 1, 0);
  ApplyGamma(g, 2.0f);
  // The exponent is 1 / gamma: 0.25 to the power 0.5 is 0.5, whereas raising it to 2 would give
  // 0.0625.
  EXPECT_FLOAT_EQ(g.x, 0.5f);
  EXPECT_EQ(g.y, 1.0f);
}

}  // namespace value_conversions_test
