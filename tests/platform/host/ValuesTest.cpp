// Strings, file names, maxon values, matrices and time.
#include <gtest/gtest.h>
#include <cstring>
#include "c4d.h"
#include "maxon/result.h"
#include "maxon/url.h"

TEST(HostString, Utf8RoundTripAndEncodings) {
  String s;
  s.SetCString("\xC3\x84pfel", -1, STRINGENCODING_UTF8);  // "Äpfel"
  // Six bytes of UTF-8 make five characters, as the first letter takes two bytes.
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(s[0], 0xC4u);
  char* utf8 = s.GetCStringCopy(STRINGENCODING_UTF8);
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "\xC3\x84pfel");
  // The copy belongs to the caller, who releases it with DeleteMem.
  DeleteMem(utf8);
  char buffer[4];
  // The fourth byte is kept for the terminating null. The first letter needs a single byte in this
  // encoding, so three characters fit.
  s.GetCString(buffer, sizeof buffer, STRINGENCODING_XBIT);  // 8-bit, cut to 3 bytes
  EXPECT_STREQ(buffer, "\xC4pf");
  EXPECT_EQ(String("\xE2\x82\xAC").GetCStringLen(STRINGENCODING_XBIT), 1);  // the euro sign has no 8-bit form
}

TEST(HostString, FromUtf16DecodesPairsAndReplacesLoneSurrogates) {
  struct Case {
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {u"Sz\u00e9ne", "Sz\xC3\xA9ne"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t(0xD83D)) + u"x", "\xEF\xBF\xBDx"},  // high surrogate without its pair
      {std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},          // low surrogate alone
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.text.c_str()).GetUtf8(), c.utf8);
  // The cast selects the char16_t constructor; a null pointer counts as empty text.
  EXPECT_TRUE(String(static_cast<const char16_t*>(nullptr)).IsEmpty());
}

TEST(HostString, CompareSearchAndParse) {
  EXPECT_EQ(String("abc").Compare(String("abc")), 0);
  EXPECT_LT(String("abc").Compare(String("abd")), 0);
  EXPECT_EQ(String("ABC").LexCompare(String("abc")), 0);
  Int pos = -2;
  EXPECT_TRUE(String("\xC3\x84x.tx").FindFirst(String("."), &pos));
  EXPECT_EQ(pos, 2);  // character position, not byte position
  EXPECT_FALSE(String("abc").FindFirst(String("z"), &pos));
  EXPECT_EQ(String("hello").GetLeft(2), String("he"));
  EXPECT_TRUE(String("scene.osc").EndsWith(String(".osc")));
  Bool error = false;
  // Spaces around the number are accepted, but trailing letters and values beyond 32 bits, such as
  // 99999999999, set the error flag.
  EXPECT_EQ(String(" 42 ").ParseToInt32(&error), 42);
  EXPECT_FALSE(error);
  String("42x").ParseToInt32(&error);
  EXPECT_TRUE(error);
  String("99999999999").ParseToInt32(&error);
  EXPECT_TRUE(error);
  EXPECT_DOUBLE_EQ(String("1.5").ParseToFloat(&error), 1.5);
}

TEST(HostFilename, SuffixAndJoinRules) {
  // Only the last dot of the last path part starts a suffix: the dot in "/tmp.d" belongs to a
  // folder, and the one in ".hidden" begins the name.
  struct Case {
    const char* path;
    const char* suffix;
  } cases[] = {{"/tmp/scene.osc.gz", "gz"}, {"/tmp/a.png", "png"}, {"/tmp.d/noext", ""}, {".hidden", ""}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(Filename(c.path).GetSuffix(), String(c.suffix)) << c.path;

  Filename f("/tmp/dir/scene.osc.gz");
  EXPECT_EQ(f.GetDirectory().GetString(), String("/tmp/dir"));
  EXPECT_EQ(f.GetFileString(), String("scene.osc.gz"));
  EXPECT_TRUE(f.CheckSuffix(String("GZ")));
  // Only the last suffix is replaced, so ".osc" stays. ClearSuffix then removes ".tx" with its dot
  // and stops there.
  f.SetSuffix(String("tx"));
  EXPECT_EQ(f.GetString(), String("/tmp/dir/scene.osc.tx"));
  f.ClearSuffix();
  EXPECT_EQ(f.GetString(), String("/tmp/dir/scene.osc"));
  // Joining adds a slash only where the left side lacks one, and an empty left side adds none, so
  // a relative name stays relative.
  EXPECT_EQ((Filename("/a/") + Filename("b.txt")).GetString(), String("/a/b.txt"));
  EXPECT_EQ((Filename("/a") + Filename("b.txt")).GetString(), String("/a/b.txt"));
  EXPECT_EQ((Filename() + Filename("b.txt")).GetString(), String("b.txt"));
}

TEST(MaxonValues, SharedNullableStringIdAndUrl) {
  maxon::String null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_TRUE(null.IsEmpty());
  maxon::String a("abc");
  maxon::String b = a;
  // Copying shares one text between both strings, hence two references.
  EXPECT_EQ(a.GetReferenceCount(), 2);
  b += maxon::String("d");  // b gets its own text; a is unchanged
  EXPECT_EQ(a.GetUtf8(), "abc");
  EXPECT_EQ(b.GetUtf8(), "abcd");
  // Checked at compile time: a change that alters either size stops the build.
  static_assert(sizeof(maxon::String) == 8);
  static_assert(sizeof(maxon::Id) == 16);

  EXPECT_EQ(maxon::Id("com.x.a"), maxon::Id(maxon::String("com.x.a")));

  maxon::Url asset(maxon::String("asset:///file_1"));
  EXPECT_EQ(asset.GetScheme(), maxon::URLSCHEME_ASSET);
  // An asset has no place in the file system, so the call returns an error with a message instead
  // of an empty path.
  EXPECT_FALSE(asset.GetSystemPath().IsOk());
  EXPECT_TRUE(asset.GetSystemPath().GetError().GetMessage().IsPopulated());
  maxon::Url file(maxon::String("/tmp/x.png"));
  ASSERT_TRUE(file.GetSystemPath().IsOk());
  EXPECT_EQ(file.GetSystemPath().GetValue().GetUtf8(), "/tmp/x.png");
  // A plain path gains the file scheme; the third slash is the path's own.
  EXPECT_EQ(file.GetUrl().GetUtf8(), "file:///tmp/x.png");
}

TEST(HostMath, ProductAppliesRightOperandFirstAndInverse) {
  const Matrix move = MatrixMove(Vector(10, 0, 0));
  const Matrix scale = MatrixScale(Vector(2, 2, 2));
  EXPECT_EQ((move * scale) * Vector(1, 0, 0), Vector(12, 0, 0));  // scaled, then moved
  // Here the move comes first: 1 + 10 = 11, doubled to 22.
  EXPECT_EQ((scale * move) * Vector(1, 0, 0), Vector(22, 0, 0));
  const Matrix m = MatrixMove(Vector(1, 2, 3)) * HPBToMatrix(Vector(0.3, -0.2, 0.1)) * scale;
  const Vector p(4, 5, 6);
  // The inverse must undo move, rotation and scale together; the tolerance allows for rounding in
  // the sines and cosines.
  const Vector back = (~m) * (m * p);
  EXPECT_NEAR(back.x, p.x, 1e-9);
  EXPECT_NEAR(back.y, p.y, 1e-9);
  EXPECT_NEAR(back.z, p.z, 1e-9);
  // The same angles come back because they are small; a full turn added to one would give the same
  // matrix.
  const Vector hpb = MatrixToHPB(HPBToMatrix(Vector(0.3, -0.2, 0.1)));
  EXPECT_NEAR(hpb.x, 0.3, 1e-9);
  EXPECT_NEAR(hpb.y, -0.2, 1e-9);
  EXPECT_NEAR(hpb.z, 0.1, 1e-9);
}

TEST(HostTime, FramesAndFractions) {
  const BaseTime t(15, 30);  // frame 15 at 30 fps
  EXPECT_DOUBLE_EQ(t.Get(), 0.5);
  EXPECT_EQ(t.GetFrame(30), 15);
  // Half a second at 24 fps is frame 12, whatever rate the time was built with.
  EXPECT_EQ(t.GetFrame(24), 12);
  // A third has no exact binary form, yet the frame must not drop to 0.
  EXPECT_EQ(BaseTime(1, 3).GetFrame(3), 1);  // no loss to rounding
  // Equality goes by the time itself, not by numerator and denominator.
  EXPECT_EQ(BaseTime(1, 2), BaseTime(15, 30));
}
