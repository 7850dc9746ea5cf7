/*
 * Fixes the exact results of the text helpers: case changes, prefix and suffix tests, joins,
 * splits, trimming, escapes and the parsing and formatting of numbers. Most tests walk a table of
 * cases and stream the input into the failure message, so that a broken row names itself. Null
 * pointers, empty texts and full buffers stand beside the ordinary inputs, since their results are
 * part of the contract. The tests can run in any order; only the environment variables set for the
 * dollar expansion outlive their test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "plugin/util/text/StringUtils.h"

using Strings = std::vector<std::string>;

// The change happens in place, so the texts are writable arrays and not literals. With the flag
// false only the first word gets a capital. A digit uses up its word's capital here: "2nd" stays
// "2nd".
TEST(StringCase, CapitalizeWordsCStringTurnsUnderscoresIntoBlanks) {
  char all[] = "base_color of_the_2nd";
  CapitalizeWordsCString(all, true);
  EXPECT_STREQ(all, "Base Color Of The 2nd");
  char first[] = "base_color";
  CapitalizeWordsCString(first, false);
  EXPECT_STREQ(first, "Base color");
}

// Unlike the C string variant, a digit does not use up the capital: in "_2d" it passes over the 2
// and lands on the d.
TEST(StringCase, CapitalizeWordsKeepsUnderscoresAndSkipsDigits) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"_2d", "_2D"}, {"my word_here", "My Word_Here"}, {"Abc def", "Abc Def"}, {"", ""}};
  for (const Case& c : cases) {
    std::string text = c.in;
    CapitalizeWords(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// Camel case drops blanks and underscores and also carries the capital past digits, so "2nd"
// becomes "2Nd". In the identifier, brackets and parentheses vanish, blank and hyphen become
// underscores, and the newline and dot together leave a single one.
TEST(StringCase, ToCamelCaseAndSanitize) {
  EXPECT_EQ(ToCamelCase("my_2nd name"), "My2NdName");
  EXPECT_EQ(ToCamelCase(nullptr), "");
  char id[] = "a[1] b-c(d)\n.e";
  SanitizeIdentifierCString(id);
  EXPECT_STREQ(id, "a1_b_cd_e");
}

TEST(StringCase, AsciiCaseChangesLeaveOtherBytes) {
  // The bytes C3 84 are one UTF-8 letter, and changing either would break it. A hex escape takes
  // in every hex digit that follows, so the letter after \x84 must not be one of a to f; z ends
  // it.
  char text[] = "Ab\xc3\x84z";
  ToUpperCString(text);
  EXPECT_STREQ(text, "AB\xc3\x84Z");
  ToLowerCString(text);
  EXPECT_STREQ(text, "ab\xc3\x84z");
}

// A null pointer counts as an empty text, so it equals "" but not "a".
TEST(StringTests, NullAndEmptyTexts) {
  EXPECT_FALSE(IsNonEmptyCString(nullptr));
  EXPECT_FALSE(IsNonEmptyCString(""));
  EXPECT_TRUE(IsNonEmptyCString("a"));
  EXPECT_TRUE(CStringEquals(nullptr, ""));
  EXPECT_FALSE(CStringEquals(nullptr, "a"));
  EXPECT_TRUE(CStringEquals("ab", "ab"));
  EXPECT_FALSE(CStringEquals("ab", "aB"));
}

// Without case sensitivity StartsWith folds both sides, but EndsWith folds only the text:
// "IMAGE.TX" is compared as "image.tx", which ends in ".tx" and not in ".TX". Callers therefore
// have to pass a lower-case suffix.
TEST(StringTests, StartsAndEndsWith) {
  struct Case { const char* text; const char* affix; bool caseSensitive; bool starts; bool ends; } cases[] = {
      {"Texture", "tex", false, true, false},
      {"Texture", "tex", true, false, false},
      {"TEXTURE", "tex", false, true, false},
      {"texture", "TEX", false, true, false},
      {"tex", "texture", false, false, false},
      {"scene.OSC", ".osc", false, false, true},
      {"scene.OSC", ".osc", true, false, false},
      {"a", ".osc", false, false, false},
      {"IMAGE.TX", ".tx", false, false, true},
      {"IMAGE.TX", ".TX", false, false, false},  // the suffix itself is not folded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsWith(c.text, c.affix, c.caseSensitive), c.starts) << c.text << " " << c.affix;
    EXPECT_EQ(EndsWith(c.text, c.affix, c.caseSensitive), c.ends) << c.text << " " << c.affix;
  }
  EXPECT_FALSE(StartsWith(nullptr, "a"));
  EXPECT_FALSE(EndsWith("a", nullptr));
  // Long texts show that a match does not depend on a short fixed buffer. The temporaries behind
  // c_str() live until the end of the whole expression, so the pointers stay valid during the
  // call.
  const std::string longText(5000, 'x');
  EXPECT_TRUE(StartsWith((longText + "Y").c_str(), longText.c_str()));
  EXPECT_TRUE(EndsWith(("Y" + longText).c_str(), longText.c_str()));
}

TEST(StringTests, ToleranceBoundsAreInclusive) {
  // Each axis is compared on its own: both differ by 2, which passes, although the straight
  // distance is about 2.83.
  EXPECT_TRUE(IsWithinTolerance2D(10, 10, 12, 8, 2));
  EXPECT_FALSE(IsWithinTolerance2D(10, 10, 13, 10, 2));
  EXPECT_FALSE(IsWithinTolerance2D(10, 10, 10, 7, 2));
  // Adding the tolerance to INT_MAX would overflow an int, yet equal coordinates still have to
  // match.
  EXPECT_TRUE(IsWithinTolerance2D(INT_MAX, 0, INT_MAX, 0, 5));
}

TEST(StringBuild, JoinAddsSeparatorOnlyAfterText) {
  // The separator goes in only once the result holds text. The leading empty piece leaves no
  // trace, "a" follows, the second empty piece adds a comma and "b" adds another, giving "a,,b".
  EXPECT_EQ(JoinStrings({"", "a", "", "b"}, ','), "a,,b");
  EXPECT_EQ(JoinStringsWith({"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(JoinStrings({}, ';'), "");
}

TEST(StringBuild, ReplaceAllDoesNotRescanInsertedText) {
  // Each of the three letters is replaced once, giving six; searching the inserted text again
  // would never end.
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("a<UDIM>b<UDIM>", "<UDIM>", "1001"), "a1001b1001");
  // An empty or null search text matches nowhere and leaves the input as it is, while a null input
  // gives an empty string.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("abc", nullptr, "x"), "abc");
  EXPECT_EQ(ReplaceAll(static_cast<const char*>(nullptr), "a", "b"), "");
  EXPECT_EQ(ReplaceAll(std::string("x.y"), std::string("."), std::string("")), "xy");
}

TEST(StringBuild, ReplaceCharCopyRespectsTheBuffer) {
  char buffer[8];
  ReplaceCharCopy("a b c", buffer, sizeof buffer, ' ', '_');
  EXPECT_STREQ(buffer, "a_b_c");
  // Eight bytes hold seven characters and the terminator, so the copy is cut after "a_long_". The
  // null source below must still write a terminator, or the old text would remain.
  ReplaceCharCopy("a long text here", buffer, sizeof buffer, ' ', '_');
  EXPECT_STREQ(buffer, "a_long_");
  ReplaceCharCopy(nullptr, buffer, sizeof buffer, ' ', '_');
  EXPECT_STREQ(buffer, "");
}

// A separator closes the piece before it, and the rest after the last one counts only if it is not
// empty. So "a,,b," gives three pieces, "," gives one empty piece and "" gives none. Both
// functions have to agree on each row.
TEST(StringSplit, SplitStringAndDelimiters) {
  struct Case { const char* text; Strings pieces; } cases[] = {
      {"a,,b,", {"a", "", "b"}}, {",a", {"", "a"}}, {"", {}}, {"abc", {"abc"}}, {",", {""}}};
  for (const Case& c : cases) {
    Strings bySeparator, byDelimiter;
    SplitString(c.text, ",", bySeparator);
    SplitByChar(c.text, ',', byDelimiter);
    EXPECT_EQ(bySeparator, c.pieces) << c.text;
    EXPECT_EQ(byDelimiter, c.pieces) << c.text;
  }
  Strings pieces;
  SplitString("a::b", "::", pieces);
  EXPECT_EQ(pieces, (Strings{"a", "b"}));
  pieces.clear();
  // An empty separator splits nothing, so the whole text comes back as one piece.
  SplitString("a,b", "", pieces);
  EXPECT_EQ(pieces, (Strings{"a,b"}));
  pieces.clear();
  // Each character of the second argument is a delimiter by itself, unlike SplitString, which
  // looks for the whole separator.
  SplitByDelimiters("a;b c", "; ", pieces);
  EXPECT_EQ(pieces, (Strings{"a", "b", "c"}));
  pieces.clear();
  SplitByDelimiters("a;b", ";;", pieces);  // a delimiter listed twice ends the piece twice
  EXPECT_EQ(pieces, (Strings{"a", "", "b"}));
  pieces.clear();
  // The null text adds no piece, which is why the list is not cleared before the next call.
  SplitByDelimiters(nullptr, ";", pieces);
  SplitByDelimiters("abc", "", pieces);
  EXPECT_EQ(pieces, (Strings{"abc"}));
  pieces.clear();
  const std::string longPiece(3000, 'p');
  SplitByChar((longPiece + ";x").c_str(), ';', pieces);
  EXPECT_EQ(pieces, (Strings{longPiece, "x"}));
}

// A quote opens a quoted word only at the start of a word; inside one, as in ab"c, it is an
// ordinary character. Quotes can yield an empty word, while runs of blanks never do. A quote left
// open runs to the end of the text.
TEST(StringSplit, SplitQuotedHonoursQuotes) {
  struct Case { const char* text; Strings words; } cases[] = {
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"\"\"", {""}},
      {"ab\"c d", {"ab\"c", "d"}},
      {"  x   y ", {"x", "y"}},
      {"\"open quote", {"open quote"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Strings words;
    SplitQuoted(c.text, words);
    EXPECT_EQ(words, c.words) << c.text;
  }
}

// The entry is appended only if the list does not hold it yet. An empty or null list stays empty,
// so this function cannot start a list.
TEST(StringSplit, AppendUniqueToList) {
  EXPECT_EQ(AppendUniqueToList("a;b", ';', "c"), "a;b;c");
  EXPECT_EQ(AppendUniqueToList("a;b", ';', "b"), "a;b");
  EXPECT_EQ(AppendUniqueToList("", ';', "b"), "");
  EXPECT_EQ(AppendUniqueToList(nullptr, ';', "b"), "");
}

// Blank, tab, carriage return and line feed are trimmed. Vertical tab and form feed stay, although
// isspace counts them as white space, and they also shield the blanks behind them.
TEST(StringTrim, OnlyTheFourWhiteSpaceCharacters) {
  struct Case { const char* in; const char* trimmed; const char* right; const char* left; } cases[] = {
      {"  \t\n", "", "", ""},
      {"a \r\n", "a", "a", "a \r\n"},
      {"\v a\f", "\v a\f", "\v a\f", "\v a\f"},
      {" \t a b \n", "a b", " \t a b", "a b \n"},
  };
  for (const Case& c : cases) {
    std::string both = c.in, right = c.in, left = c.in;
    Trim(both);
    TrimRight(right);
    TrimLeft(left);
    EXPECT_EQ(both, c.trimmed);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(left, c.left);
  }
}

// A backslash is dropped and the character after it kept as it is, so \n yields the letter n and
// not a line feed. A single backslash at the end has nothing to escape and stays.
TEST(StringEscapes, UnescapeBackslashes) {
  EXPECT_EQ(UnescapeBackslashes("a\\\\b\\"), "a\\b\\");
  EXPECT_EQ(UnescapeBackslashes("\\n\\\""), "n\"");
}

// An unset variable stays in the text with its dollar but without its braces, whereas one set to
// an empty value expands to nothing. A doubled dollar gives one, and a dollar with no name after
// it is kept.
TEST(StringEscapes, ExpandDollarVariablesToString) {
  setenv("TAMRIK_TEST_HOME", "/h", 1);
  // The name may be inherited from the environment of the test run, so it is removed explicitly.
  unsetenv("TAMRIK_UNSET_VAR");
  setenv("TAMRIK_EMPTY", "", 1);
  struct Case { const char* in; const char* out; } cases[] = {
      {"$TAMRIK_TEST_HOME/x", "/h/x"},
      {"${TAMRIK_TEST_HOME}x", "/hx"},
      {"${TAMRIK_UNSET_VAR}/x", "$TAMRIK_UNSET_VAR/x"},
      {"$TAMRIK_UNSET_VAR.y", "$TAMRIK_UNSET_VAR.y"},
      {"a$$b", "a$b"},
      {"$/x", "$/x"},
      {"end$", "end$"},
      {"[$TAMRIK_EMPTY]", "[]"},
      {"${TAMRIK_TEST_HOME", "/h"},
      {"${TAMRIK_UNSET_VAR", "$TAMRIK_UNSET_VAR"},  // an unclosed name runs to the end, its brace dropped
      {"a${", "a$"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandDollarVariablesToString(c.in), c.out) << c.in;
  EXPECT_EQ(ExpandDollarVariablesToString(nullptr), "");

  char small[4];
  ExpandDollarVariablesCString("$TAMRIK_TEST_HOME/abc", small, sizeof small);
  // Four bytes leave room for three characters of "/h/abc" and the terminator.
  EXPECT_STREQ(small, "/h/");
  // A long value cannot overrun the caller's buffer.
  const std::string longValue(30000, 'v');
  setenv("TAMRIK_LONG", longValue.c_str(), 1);
  std::vector<char> buffer(20480, 'x');
  // The buffer is prefilled with x, so the terminator after 20479 characters can only come from
  // the function.
  ExpandDollarVariablesCString("$TAMRIK_LONG", buffer.data(), buffer.size());
  EXPECT_EQ(std::string(buffer.data()), longValue.substr(0, 20479));
}

// The value is written even on failure and holds the digits read so far: "12a" leaves 12, and
// "2147483648" leaves 214748364, since its last digit would overflow. A single minus is accepted
// as 0; a plus sign or a leading blank is refused.
TEST(StringNumbers, ParseIntStrict) {
  struct Case { const char* text; bool ok; int32_t value; } cases[] = {
      {"12", true, 12},         {"-12", true, -12},     {"-0", true, 0},
      {"-", true, 0},           {"12a", false, 12},     {"", false, 0},
      {"+1", false, 0},         {" 1", false, 0},       {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN}, {"2147483648", false, 214748364},
      {"99999999999999", false, 999999999},
  };
  for (const Case& c : cases) {
    // No row expects -7, so a call that leaves the value untouched is noticed.
    int32_t value = -7;
    EXPECT_EQ(ParseIntStrict(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  int32_t value = 5;
  EXPECT_FALSE(ParseIntStrict(nullptr, value));
  EXPECT_EQ(value, 0);
}

// A hyphen always separates the two ends of a range, so negative frames cannot be written.
// Malformed or reversed entries are skipped without an error.
TEST(StringNumbers, ParseFrameList) {
  struct Case { const char* text; std::set<int32_t> frames; } cases[] = {
      {"1-3;7;10-12", {1, 2, 3, 7, 10, 11, 12}},
      {"-5", {}},
      {"5-3", {}},
      {"2;2;1", {1, 2}},
      {"-3--1", {}},  // the part before the first '-' is empty
      {"3--1", {}},
      {"-1;x;1 2;4-", {}},
      {"0-1-2", {}},
      {"1-2000000000", {}},  // a range of two billion frames is refused
      {"", {}},
  };
  for (const Case& c : cases) {
    std::set<int32_t> frames;
    ParseFrameList(c.text, frames);
    EXPECT_EQ(frames, c.frames) << c.text;
  }
  // The cap holds for the whole list too: what would grow a full set is refused.
  std::set<int32_t> frames;
  // The first range fills the set to exactly one million frames, so neither the later range nor
  // frame 0 gets in.
  ParseFrameList("1-1000000;2000000-2000001;0", frames);
  EXPECT_EQ(frames.size(), 1000000u);
  EXPECT_EQ(frames.count(0), 0u);
  EXPECT_EQ(frames.count(2000000), 0u);
}

// The first flag adds hours, the second milliseconds. 75250 ms is 1 min, 15 s and 250 ms. Without
// hours the minutes run past 59, so two hours read 120:00.
TEST(StringNumbers, FormatDuration) {
  EXPECT_EQ(FormatDuration(false, true, 75250.0), "01:15,250");
  EXPECT_EQ(FormatDuration(true, false, 3723000.0), "01:02:03");
  EXPECT_EQ(FormatDuration(false, false, 7200000.0), "120:00");
  EXPECT_EQ(FormatDuration(true, true, 500.0), "00:00:00,500");
  // This value fits no 64-bit integer, so only some text is asked for, not a particular one.
  EXPECT_FALSE(FormatDuration(true, true, 1e30).empty());
}

TEST(StringNumbers, DaysBetweenAndGoldenSplit) {
  // The second date is subtracted from the first. February 2024 has a 29th, hence 2 days here and
  // 1 in 2023.
  EXPECT_EQ(DaysBetween(2024, 3, 1, 2024, 2, 28), 2);
  EXPECT_EQ(DaysBetween(2023, 3, 1, 2023, 2, 28), 1);
  EXPECT_EQ(DaysBetween(2024, 1, 1, 2025, 1, 1), -366);
  int32_t part = 0, rest = 0;
  // The smaller part comes first: 100 × 0.381966 is about 38.2, cut to 38, and the rest is 62, so
  // both still add up to the whole.
  GoldenSplit(100, part, rest);
  EXPECT_EQ(part, 38);
  EXPECT_EQ(rest, 62);
  float partF = 0, restF = 0;
  GoldenSplitFloat(100.0f, partF, restF);
  EXPECT_NEAR(partF, 38.197f, 1e-3);
  EXPECT_FLOAT_EQ(partF + restF, 100.0f);
}

// The token may be passed with or without its dollar, but in the text only the form with the
// dollar is replaced, so "/r/AOV" stays. An empty token changes nothing.
TEST(StringTests, ReplaceTokenWithOrWithoutDollar) {
  EXPECT_EQ(ReplaceToken("/r/$AOV/s_$AOV", "AOV", "diffuse"), "/r/diffuse/s_diffuse");
  EXPECT_EQ(ReplaceToken("/r/$AOV", "$AOV", "$AOV_x"), "/r/$AOV_x");  // inserted text is not rescanned
  EXPECT_EQ(ReplaceToken("/r/AOV", "AOV", "x"), "/r/AOV");
  EXPECT_EQ(ReplaceToken("", "AOV", "x"), "");
  EXPECT_EQ(ReplaceToken("/r/$AOV", "", "x"), "/r/$AOV");
}
