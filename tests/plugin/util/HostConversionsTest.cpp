#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host_testing.h"
#include "plugin/util/host/HostConversions.h"

TEST(HostText, Utf8RoundTrips) {
  String umlaut;
  umlaut.SetCString("\xc3\x84", -1, STRINGENCODING_UTF8);
  // Two UTF-8 bytes make one character, so the length counts characters, not bytes. In the same
  // way the six bytes further down give a length of 4.
  EXPECT_EQ(umlaut.GetLength(), 1);
  EXPECT_EQ(StringToStdString(umlaut), "\xc3\x84");
  EXPECT_EQ(StringToStdString(String()), "");
  EXPECT_EQ(StdStringToString("gr\xc3\xbc\xc3\x9f").GetLength(), 4);
  EXPECT_TRUE(StdStringToString("").IsEmpty());
  EXPECT_TRUE(StdStringToFilename("").IsEmpty());
  EXPECT_EQ(StdStringToFilename("/a/b.png").GetFileString(), String("b.png"));
}

TEST(HostText, ZeroBytes) {
  // The explicit length 3 is needed; built from the literal alone, the string would end at the
  // zero byte.
  const std::string withZero("a\0b", 3);
  const String text = StdStringToString(withZero);
  EXPECT_EQ(StringToStdString(text), "a");  // stops at the first zero byte
  EXPECT_EQ(StringToUtf8(text), withZero);  // keeps every byte
}

TEST(HostText, StripRelativePrefix) {
  // The leading "./" or ".\" goes only when the rest begins with '$', '[' or a slash, so that it
  // stands by itself. A truly relative path such as "./tex/a.png" keeps it, and so does "./" with
  // nothing after it.
  struct Case { const char* in; const char* out; } cases[] = {
      {"./$HOME/x", "$HOME/x"}, {"./tex/a.png", "./tex/a.png"}, {"./[OUT]/a", "[OUT]/a"},
      {".\\$X", "$X"},          {".//abs/x", "/abs/x"},          {"./", "./"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripRelativePrefix(c.in), c.out) << c.in;
  EXPECT_EQ(StripRelativePrefix(nullptr), "");
}

TEST(HostNumbers, ParsersReportFailures) {
  int32_t i = 5;
  EXPECT_FALSE(ParseCStringInt(nullptr, i));
  EXPECT_EQ(i, 0);
  // Set to a nonzero value again so that the 0 afterwards can only come from the failed call.
  i = 5;
  EXPECT_FALSE(ParseCStringInt("", i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(ParseCStringInt("-42", i));
  EXPECT_EQ(i, -42);
  // The whole text must be a number, so trailing letters fail, as does a value beyond the 32-bit
  // range.
  EXPECT_FALSE(ParseCStringInt("12abc", i));
  EXPECT_FALSE(ParseCStringInt("99999999999", i));

  uint32_t u = 0;
  // 4000000000 exceeds the signed 32-bit maximum of 2147483647, so it passes only if parsed as
  // unsigned.
  EXPECT_TRUE(ParseStdStringUInt("4000000000", u));
  EXPECT_EQ(u, 4000000000u);
  EXPECT_FALSE(ParseStdStringUInt("", u));
  EXPECT_EQ(u, 0u);

  int64_t i64 = 0;
  EXPECT_TRUE(ParseCStringInt64("-9000000000", i64));
  EXPECT_EQ(i64, -9000000000LL);
  uint64_t u64 = 0;
  EXPECT_TRUE(ParseStringUInt64(String("18446744073709551615"), u64));
  EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());

  double d = 0;
  EXPECT_TRUE(ParseCStringFloat("2.5e3", d));
  EXPECT_DOUBLE_EQ(d, 2500.0);
  EXPECT_FALSE(ParseStringFloat(String("x"), d));
  float f = 0;
  EXPECT_TRUE(ParseStringFloat32(String("0.1"), f));
  // An exact comparison: the result must be the float nearest to 0.1.
  EXPECT_EQ(f, 0.1f);
  EXPECT_TRUE(ParseCStringFloat32("0.1", f));
  EXPECT_EQ(f, 0.1f);
}

TEST(HostAddresses, PresetAndAssetPrefixes) {
  struct Case { const char* text; bool preset; bool asset; } cases[] = {
      {"AssetDB://abc", false, true}, {"asset://x", false, true},   {"ramdisk://r/y", false, true},
      {"assets://x", false, false},   {"PRESET://p", true, false},  {"", false, false},
      {"/tmp/a.png", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPresetUrl(c.text), c.preset) << c.text;
    EXPECT_EQ(IsAssetUrl(c.text), c.asset) << c.text;
    EXPECT_EQ(IsPresetFilename(Filename(c.text)), c.preset) << c.text;
    EXPECT_EQ(IsAssetFilename(Filename(c.text)), c.asset) << c.text;
  }
}

TEST(HostAddresses, UrlToFilename) {
  const maxon::Url asset(maxon::URLSCHEME_ASSETDB, maxon::String("some/asset.png"));
  EXPECT_TRUE(IsAssetSchemeUrl(asset));
  const std::string assetText = UrlToStdString(asset);
  // The text keeps its scheme, so an asset URL is still recognised after conversion, while a plain
  // file path comes out without one.
  EXPECT_TRUE(IsAssetUrl(assetText)) << assetText;

  const maxon::Url file(maxon::String("/tmp/a.png"));
  EXPECT_FALSE(IsAssetSchemeUrl(file));
  EXPECT_EQ(UrlToStdString(file), "/tmp/a.png");
  EXPECT_TRUE(UrlToFilename(maxon::Url()).IsEmpty());
}

TEST(HostText, EightBitStringsKeepEveryByte) {
  EXPECT_EQ(HostCStringToStdString(maxon::CString()), "");
  EXPECT_EQ(HostCStringToStdString(maxon::CString("")), "");
  EXPECT_EQ(HostCStringToStdString(maxon::CString(nullptr)), "");
  EXPECT_EQ(HostCStringToStdString(maxon::CString("\xc3\x84x")), "\xc3\x84x");
  // The string_view carries the length, which keeps the byte after the zero.
  const std::string withZero("a\0b", 3);
  EXPECT_EQ(HostCStringToStdString(maxon::CString(std::string_view(withZero))), withZero);
}

class NetClientId : public testing::Test {
protected:
  // The identifier and the availability switch are global, so they are put back to their defaults
  // for the next test.
  void TearDown() override { hosttest::ResetNetRender(); }
};

TEST_F(NetClientId, HexOfTheLocalServiceIdentifier) {
  // The machine has an identifier of its own by default.
  const std::string own = GetNetClientIdHex();
  // Two hex digits per byte: 32 digits stand for 16 bytes.
  EXPECT_EQ(own.size(), 32u);
  EXPECT_EQ(own.find_first_not_of("0123456789abcdef"), std::string::npos) << own;

  hosttest::SetNetRenderLocalIdentifier(std::vector<UChar>{0x0A, 0xFF});
  // Each byte takes two lower-case digits with its leading zero kept, so 0x0A gives "0a".
  EXPECT_EQ(GetNetClientIdHex(), "0aff");
  hosttest::SetNetRenderLocalIdentifier(std::vector<UChar>{0x00, 0x7f, 0x80});
  // Bytes from 0x80 up must not be widened as negative numbers, which would add extra digits.
  EXPECT_EQ(GetNetClientIdHex(), "007f80");
  hosttest::SetNetRenderLocalIdentifier(std::vector<UChar>{});
  EXPECT_EQ(GetNetClientIdHex(), "");
}

TEST_F(NetClientId, EmptyWithoutLibraryOrService) {
  // A valid identifier is in place first, so the empty result can only come from the missing
  // library.
  hosttest::SetNetRenderLocalIdentifier(std::vector<UChar>{0x0A, 0xFF});
  hosttest::SetNetRenderLibraryAvailable(false);
  EXPECT_EQ(GetNetClientIdHex(), "");
  hosttest::SetNetRenderLibraryAvailable(true);
  // No identifier at all, as opposed to the empty one in the previous test; both give an empty
  // text.
  hosttest::SetNetRenderLocalIdentifier(std::nullopt);
  EXPECT_EQ(GetNetClientIdHex(), "");
}
