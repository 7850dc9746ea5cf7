/*
 * Text helpers for C strings and std::string: case changes, comparisons, splitting and joining,
 * trimming, variable expansion, and number and date formatting. Functions that take C strings
 * check them for null, and those that write into a sized buffer cut the text and terminate it. The
 * split functions append to the caller's vector without clearing it; AppendUniqueToList and
 * ParseFrameList are built on them. Except in ToUpperStdString and ToLowerStdString, letter case
 * is ASCII only, so the bytes of UTF-8 characters pass unchanged.
 */
#include "plugin/util/text/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The characters the trim functions remove.
constexpr const char* kWhiteSpace = " \n\r\t";

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiAlpha(char c) { return IsAsciiLower(c) || IsUpperAlpha(c); }
bool IsIdentifierChar(char c) { return IsAsciiAlpha(c) || IsDigitChar(c) || c == '_'; }

// Sets hits to how often c occurs in the delimiter list; SplitByDelimiters turns repeats into
// extra empty pieces.
bool IsDelimiter(char c, const char* delimiters, int& hits) {
  hits = 0;
  for (const char* d = delimiters; *d; ++d)
    if (*d == c) ++hits;
  return hits > 0;
}

}  // namespace

// ---- Case and names -------------------------------------------------------------------

void CapitalizeWordsCString(char* text, bool allWords) {
  if (!text) return;
  // Has to finish before the capitals are set, since the loop below recognises a word start by the
  // space before it. "my_node" becomes "My Node", or "My node" without allWords.
  for (char* p = text; *p; ++p)
    if (*p == '_') *p = ' ';
  if (allWords) {
    for (char* p = text; *p; ++p)
      if ((p == text || p[-1] == ' ') && IsAsciiLower(*p)) *p = AsciiUpper(*p);
  } else if (IsAsciiLower(text[0])) {
    text[0] = AsciiUpper(text[0]);
  }
}

// Unlike CapitalizeWordsCString, underscores stay. A word start stays open until a letter comes,
// so a digit does not use it up: "2nd_pass" becomes "2Nd_Pass".
void CapitalizeWords(std::string& text) {
  bool atWordStart = true;
  for (char& c : text) {
    if (c == '_' || c == ' ') {
      atWordStart = true;
    } else if (atWordStart && IsAsciiLower(c)) {
      c = AsciiUpper(c);
      atWordStart = false;
    } else if (atWordStart && IsUpperAlpha(c)) {
      atWordStart = false;
    }
  }
}

// Drops underscores and spaces and capitalises the next letter, leaving other letters as they are:
// "my_nodeName" gives "MyNodeName". Null gives an empty string.
std::string ToCamelCase(const char* source) {
  std::string result;
  if (!source) return result;
  bool atWordStart = true;
  for (const char* p = source; *p; ++p) {
    if (*p == '_' || *p == ' ') {
      atWordStart = true;
    } else if (atWordStart && IsAsciiAlpha(*p)) {
      result += AsciiUpper(*p);
      atWordStart = false;
    } else {
      result += *p;
    }
  }
  return result;
}

void SanitizeIdentifierCString(char* text) {
  if (!text) return;
  // Rewrites in place: out never gets ahead of in, because each character read writes at most one.
  char* out = text;
  for (const char* in = text; *in; ++in) {
    const char c = *in;
    // Brackets and line breaks vanish, while other characters outside the identifier set become
    // '_': "a[0].b" gives "a0_b". A UTF-8 character gives one '_' for each of its bytes.
    if (c == '[' || c == ']' || c == '(' || c == ')' || c == '\n') continue;
    *out++ = IsIdentifierChar(c) ? c : '_';
  }
  *out = '\0';
}

void ToUpperCString(char* text) {
  if (!text) return;
  for (char* p = text; *p; ++p) *p = AsciiUpper(*p);
}

void ToLowerCString(char* text) {
  if (!text) return;
  for (char* p = text; *p; ++p) *p = AsciiLower(*p);
}

void ToUpperStdString(std::string& text) {
  // std::toupper follows the C locale, unlike AsciiUpper, and is undefined for negative values
  // other than EOF, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void ToLowerStdString(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// ---- Tests and comparisons ------------------------------------------------------------

bool IsNonEmptyCString(const char* text) { return text && text[0] != '\0'; }

bool CStringEquals(const char* a, const char* b) {
  const bool aEmpty = !IsNonEmptyCString(a);
  const bool bEmpty = !IsNonEmptyCString(b);
  // Null and "" count as equal. Returning here also keeps null away from strcmp.
  if (aEmpty || bEmpty) return aEmpty == bEmpty;
  return std::strcmp(a, b) == 0;
}

// An empty prefix matches any text that is not null. Without caseSensitive both sides are folded,
// so the prefix may be in either case.
bool StartsWith(const char* text, const char* prefix, bool caseSensitive) {
  if (!text || !prefix) return false;
  const std::size_t prefixLength = std::strlen(prefix);
  if (std::strlen(text) < prefixLength) return false;
  for (std::size_t i = 0; i < prefixLength; ++i) {
    const char a = caseSensitive ? text[i] : AsciiLower(text[i]);
    const char b = caseSensitive ? prefix[i] : AsciiLower(prefix[i]);
    if (a != b) return false;
  }
  return true;
}

// Without caseSensitive only the text is folded, so the suffix must be given in lower case: ".exr"
// matches "A.EXR". An empty suffix matches any text that is not null.
bool EndsWith(const char* text, const char* suffix, bool caseSensitive) {
  if (!text || !suffix) return false;
  const std::size_t textLength = std::strlen(text);
  const std::size_t suffixLength = std::strlen(suffix);
  if (textLength < suffixLength) return false;
  const char* tail = text + textLength - suffixLength;
  for (std::size_t i = 0; i < suffixLength; ++i) {
    const char a = caseSensitive ? tail[i] : AsciiLower(tail[i]);
    if (a != suffix[i]) return false;
  }
  return true;
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsUpperAlpha(char c) { return c >= 'A' && c <= 'Z'; }

// Each axis is tested separately, bounds included, so the accepted area is a square. The 64-bit
// sums cannot overflow at the ends of the 32-bit range.
bool IsWithinTolerance2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tolerance) {
  const auto within = [tolerance](int64_t a, int64_t b) { return a - tolerance <= b && b <= a + tolerance; };
  return within(x1, x2) && within(y1, y2);
}

// ---- Building, replacing and splitting ------------------------------------------------

std::string JoinStrings(const std::vector<std::string>& strings, char separator) {
  return JoinStringsWith(strings, std::string(1, separator));
}

std::string JoinStringsWith(const std::vector<std::string>& strings, const std::string& separator) {
  std::string result;
  for (const std::string& s : strings) {
    // The separator is added once there is text before it, so empty strings at the front leave no
    // trace: "", "a", "", "b" joined with "," give "a,,b".
    if (!result.empty()) result += separator;
    result += s;
  }
  return result;
}

std::string ReplaceAll(const char* text, const char* search, const char* replacement) {
  if (!text) return {};
  return ReplaceAll(std::string(text), std::string(search ? search : ""),
                    std::string(replacement ? replacement : ""));
}

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement) {
  // An empty search text would match at every position without moving forward, so the text is
  // returned unchanged.
  if (text.empty() || search.empty()) return text;
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, from)) {
    result.append(text, from, at - from);
    result += replacement;
    // The search goes on behind the match in the source and never looks at inserted text, so a
    // replacement may contain the search text. "aaa" with "aa" replaced by "b" gives "ba".
    from = at + search.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

// The token may come with or without its '$'. Matching is plain text, so "$ab" is also replaced at
// the start of "$abc"; replace longer tokens first.
std::string ReplaceToken(const std::string& text, const std::string& token, const std::string& value) {
  if (text.empty() || token.empty()) return text;
  return ReplaceAll(text, token[0] == '$' ? token : "$" + token, value);
}

void ReplaceCharCopy(const char* source, char* destination, std::size_t destinationSize, char oldChar,
                     char newChar) {
  if (!destination || destinationSize == 0) return;
  std::size_t i = 0;
  if (source) {
    // i + 1 keeps one byte free for the terminator, so longer text is cut to destinationSize - 1
    // bytes. A null source writes an empty string.
    for (; source[i] && i + 1 < destinationSize; ++i) destination[i] = source[i] == oldChar ? newChar : source[i];
  }
  destination[i] = '\0';
}

void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces) {
  if (text.empty()) return;
  if (separator.empty()) {
    pieces.push_back(text);
    return;
  }
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    pieces.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  // Empty pieces between separators are kept, but not one after the last separator: "a,,b," gives
  // "a", "", "b".
  if (from < text.size()) pieces.push_back(text.substr(from));
}

void SplitByDelimiters(const char* text, const char* delimiters, std::vector<std::string>& pieces) {
  if (!IsNonEmptyCString(text)) return;
  if (!delimiters) delimiters = "";
  std::string piece;
  for (const char* p = text; *p; ++p) {
    int hits = 0;
    if (IsDelimiter(*p, delimiters, hits)) {
      // A delimiter listed twice ends the piece twice.
      pieces.push_back(piece);
      piece.clear();
      // With ";;" as the list, "a;b" gives "a", "", "b".
      for (int extra = 1; extra < hits; ++extra) pieces.emplace_back();
    } else {
      piece += *p;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
}

void SplitByChar(const char* text, char delimiter, std::vector<std::string>& pieces) {
  // A '\0' delimiter makes an empty list, so the text comes back as one piece.
  const char delimiters[2] = {delimiter, '\0'};
  SplitByDelimiters(text, delimiters, pieces);
}

void SplitQuoted(const char* text, std::vector<std::string>& words) {
  if (!text) return;
  std::string word;
  bool inQuotes = false;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    // Only spaces separate words, and a run of them makes no empty words.
    if (c == ' ' && !inQuotes) {
      if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    } else if (c == '"' && inQuotes) {
      // A closing quote ends the word even when it is empty, so "" in quotes gives an empty word,
      // and text right behind the quote starts a new one.
      words.push_back(word);
      word.clear();
      // Must be reset here, or the spaces that follow would still be taken as part of a word.
      inQuotes = false;
    } else if (c == '"' && word.empty()) {
      inQuotes = true;
    } else {
      word += c;
    }
  }
  // Also keeps the text of a quote that was never closed, as one word with its spaces.
  if (!word.empty()) words.push_back(word);
}

std::string AppendUniqueToList(const char* list, char delimiter, const char* item) {
  if (!IsNonEmptyCString(list)) return {};
  std::vector<std::string> pieces;
  SplitByChar(list, delimiter, pieces);
  const std::string wanted = item ? item : "";
  bool present = false;
  // Compares whole pieces with letter case, so "ab" does not hide a missing "a". Duplicates
  // already in the list stay.
  for (const std::string& piece : pieces) present = present || piece == wanted;
  if (!present) pieces.push_back(wanted);
  return JoinStrings(pieces, delimiter);
}

// ---- Trimming, escapes and expansion --------------------------------------------------

void TrimLeft(std::string& text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  // npos means nothing but white space, or no text, and then everything is erased.
  text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimRight(std::string& text) {
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  text.erase(last == std::string::npos ? 0 : last + 1);
}

void Trim(std::string& text) {
  TrimRight(text);
  TrimLeft(text);
}

std::string UnescapeBackslashes(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The backslash is skipped and the next character is copied as it is, so \n gives the letter n
    // and a double backslash gives one. A lone backslash at the end stays.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    result += text[i];
  }
  return result;
}

// Replaces $NAME and ${NAME} with environment variables in a single pass; a '$' inside a value is
// not expanded again. "$$" gives one '$'.
std::string ExpandDollarVariablesToString(const char* source) {
  std::string result;
  if (!source) return result;
  for (const char* p = source; *p;) {
    if (*p != '$') {
      result += *p++;
      continue;
    }
    ++p;  // past '$'
    if (*p == '$') {
      result += '$';
      ++p;
      continue;
    }
    std::string name;
    bool hasName = false;
    if (*p == '{') {
      ++p;
      while (*p && *p != '}') name += *p++;
      // Without a closing brace the name runs to the end of the text, and there is nothing to step
      // over.
      if (*p == '}') ++p;
      hasName = true;
    } else {
      while (IsIdentifierChar(*p)) name += *p++;
      hasName = !name.empty();
    }
    // A '$' followed by no name, as in "5$ a", is kept, and reading goes on at the character after
    // it.
    if (!hasName) {
      result += '$';
      continue;
    }
    if (const char* value = std::getenv(name.c_str())) {
      result += value;
    } else {
      // An unset variable stays visible as "$NAME", without the braces it may have had.
      result += '$';
      result += name;
    }
  }
  return result;
}

void ExpandDollarVariablesCString(const char* source, char* destination, std::size_t destinationSize) {
  if (!destination || destinationSize == 0) return;
  // The whole result exists before anything is written, so source and destination may be the same
  // buffer.
  const std::string expanded = ExpandDollarVariablesToString(source);
  const std::size_t length = std::min(expanded.size(), destinationSize - 1);
  std::memcpy(destination, expanded.data(), length);
  destination[length] = '\0';
}

// ---- Numbers, times and dates ---------------------------------------------------------

bool ParseIntStrict(const char* text, int32_t& value) {
  value = 0;
  // No plus sign, spaces or other characters are accepted. After a failure value may hold the
  // digits read so far, 12 for "12x", so use it only when the result is true.
  if (!IsNonEmptyCString(text)) return false;
  const bool negative = text[0] == '-';
  // Accumulated in 64 bits and refused past the 32-bit range: a 32-bit sum overflowed, giving
  // another number than the text's. The magnitude of INT32_MIN is one more than INT32_MAX.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t magnitude = 0;
  for (const char* p = negative ? text + 1 : text; *p; ++p) {
    if (!IsDigitChar(*p)) return false;
    // Cannot overflow: magnitude is at most 2147483648 here, and ten times that fits easily in 64
    // bits.
    const int64_t next = magnitude * 10 + (*p - '0');
    if (next > limit) return false;
    magnitude = next;
    // The one magnitude above INT32_MAX that gets here is 2147483648, from "-2147483648"; the line
    // after the loop stores it with its sign.
    value = static_cast<int32_t>(magnitude > INT32_MAX ? 0 : magnitude);
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// Adds to the frames already in the set; "1;3-5" adds 1, 3, 4 and 5. Pieces that do not parse,
// such as " 3" with its space, are skipped without notice.
void ParseFrameList(const char* text, std::set<int32_t>& frames) {
  std::vector<std::string> pieces;
  SplitByDelimiters(text, ";", pieces);
  for (const std::string& piece : pieces) {
    // The first dash splits the piece, so "-5" has nothing before it and is skipped: negative
    // frames cannot be listed.
    const std::size_t dash = piece.find('-');
    int32_t first = 0;
    if (dash == std::string::npos) {
      if (ParseIntStrict(piece.c_str(), first) && frames.size() < static_cast<std::size_t>(kMaxFrameListSize))
        frames.insert(first);
      continue;
    }
    const std::string before = piece.substr(0, dash);
    const std::string after = piece.substr(dash + 1);
    int32_t last = 0;
    if (before.empty() || after.empty() || !ParseIntStrict(before.c_str(), first) ||
        !ParseIntStrict(after.c_str(), last))
      continue;
    // A range like "1-2000000000" would fill the set until the memory ran out.
    if (first > last || int64_t{last} - first >= kMaxFrameRangeLength) continue;
    // Many ranges together must not grow the set past the cap either: a range that would is
    // refused as a whole, like an over-long one.
    if (frames.size() + (int64_t{last} - first + 1) > static_cast<std::size_t>(kMaxFrameListSize)) continue;
    // A 64-bit counter, because a 32-bit one would overflow stepping past a last frame of
    // INT32_MAX.
    for (int64_t frame = first; frame <= last; ++frame) frames.insert(static_cast<int32_t>(frame));
  }
}

// Without hours the minutes run on past 59: 3725000 ms gives "01:02:05" with hours and "62:05"
// without. Fractions are cut, not rounded.
std::string FormatDuration(bool hours, bool milliseconds, double durationMs) {
  const double s = durationMs * 0.001;
  const int64_t n = static_cast<int64_t>(s);
  const int seconds = static_cast<int>(n % 60);
  char buffer[32];
  int length = 0;
  if (hours) {
    length = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(s / 3600.0),
                           static_cast<int>((n % 3600) / 60), seconds);
  } else {
    length = std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(s / 60.0), seconds);
  }
  // snprintf returns the length it wanted, which may exceed the buffer; the test keeps buffer +
  // length inside it.
  if (milliseconds && length >= 0 && static_cast<std::size_t>(length) < sizeof buffer)
    std::snprintf(buffer + length, sizeof buffer - length, ",%03d", static_cast<int>((s - n) * 1000.0));
  return buffer;
}

namespace {
// Day count in the Gregorian calendar whose differences give days. January and February count as
// months 13 and 14 of the year before, which puts the leap day at the end of the year. The month
// term is the days since 1 March: 0 for March, 31 for April, 61 for May.
int64_t DayNumber(int64_t y, int64_t m, int64_t d) {
  if (m == 1 || m == 2) {
    y -= 1;
    m += 12;
  }
  return 365 * y + y / 4 - y / 100 + y / 400 + (153 * m - 457) / 5 + d;
}
}  // namespace

// First date minus second, so positive when the first is later: 1 March 2024 against 28 February
// 2024 gives 2, across the leap day.
int32_t DaysBetween(int32_t year1, int32_t month1, int32_t day1, int32_t year2, int32_t month2, int32_t day2) {
  return static_cast<int32_t>(DayNumber(year1, month1, day1) - DayNumber(year2, month2, day2));
}

void GoldenSplit(int32_t length, int32_t& part, int32_t& rest) {
  // 2.618 is about the square of the golden ratio, so part is the smaller share: 100 gives 38 and
  // 62. Taking rest by subtraction makes the two add up to length despite the truncation.
  part = static_cast<int32_t>(static_cast<float>(length) / 2.618f);
  rest = length - part;
}

void GoldenSplitFloat(float length, float& part, float& rest) {
  part = length / 2.618f;
  rest = length - part;
}

void SwapInt32(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapUInt32(uint32_t& a, uint32_t& b) { std::swap(a, b); }
void SwapDouble(double& a, double& b) { std::swap(a, b); }

std::string TruncateUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte cut off. While it is a continuation byte the cut would split a
  // character, so it moves back: "aé" limited to 2 bytes gives "a". Reading text[end] is in range
  // because the text is longer than maxBytes.
  size_t end = maxBytes;
  // Continuation bytes (10xxxxxx) belong to the character that starts before them.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}
