// String (UTF-8 inside) with character positions, encodings and number parsing.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>
#include "c4d_memory.h"
#include "c4d_string.h"

namespace {

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<UInt32> Decode(const std::string& s) {
  std::vector<UInt32> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the sequence length; 0 marks a stray continuation byte
    // or an invalid lead.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A bad lead or a sequence cut off by the end of the text costs one byte and yields one
    // U+FFFD, so the loop keeps moving.
    if (len == 0 || i + len > s.size()) { out.push_back(0xFFFD); ++i; continue; }
    // The shifted mask keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    UInt32 cp = len == 1 ? c : (c & (0x7F >> len));
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Skips the lead byte alone, because the byte that broke the sequence may itself begin a valid
    // character.
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    out.push_back(cp);
    i += len;
  }
  return out;
}

void AppendUtf8(std::string& out, UInt32 cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Encode(const std::vector<UInt32>& cps, size_t from = 0, size_t count = std::string::npos) {
  std::string out;
  // npos is handled apart because from + count would wrap around. A range reaching past the end is
  // cut to what is there.
  const size_t end = count == std::string::npos ? cps.size() : std::min(cps.size(), from + count);
  for (size_t i = from; i < end; ++i) AppendUtf8(out, cps[i]);
  return out;
}

// Outside UTF-8 each code point becomes exactly one byte, with '?' for those above the limit, so
// U+20AC turns into '?' in both narrower encodings.
std::string EncodeAs(const std::string& utf8, STRINGENCODING encoding) {
  if (encoding == STRINGENCODING_UTF8) return utf8;
  const UInt32 limit = encoding == STRINGENCODING_7BIT ? 0x7F : 0xFF;
  std::string out;
  for (UInt32 cp : Decode(utf8)) out += static_cast<char>(cp <= limit ? cp : '?');
  return out;
}

// Orders by code point value, folding only A to Z when case is ignored. If one text is a prefix of
// the other, the shorter comes first: "ab" before "abc".
Int32 CompareCodePoints(const std::vector<UInt32>& a, const std::vector<UInt32>& b, bool ignoreCase) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    UInt32 x = a[i], y = b[i];
    if (ignoreCase) {
      if (x >= 'A' && x <= 'Z') x += 32;
      if (y >= 'A' && y <= 'Z') y += 32;
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

template <typename T>
T ParseInteger(const std::string& text, Bool* error) {
  const std::string t = Trimmed(text);
  const char* first = t.data();
  // from_chars does not take a leading plus sign, so it is stepped over here.
  if (!t.empty() && t[0] == '+') ++first;
  T value{};
  auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value);
  // The number must fill the whole trimmed text: " 42 " parses, while "42a", a blank text and a
  // value out of T's range are errors and give zero. For unsigned types a minus sign is an error
  // as well.
  const bool bad = t.empty() || ec != std::errc() || ptr != t.data() + t.size();
  if (error) *error = bad;
  return bad ? T{} : value;
}

}  // namespace

String::String(const char16_t* utf16) {
  if (!utf16) return;
  for (const char16_t* p = utf16; *p; ++p) {
    UInt32 cp = *p;
    // Reading p[1] stays inside the text, since at the last unit it is the terminating zero, which
    // is no low surrogate.
    if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of p then passes over the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no character of its own and becomes U+FFFD.
      cp = 0xFFFD;
    }
    AppendUtf8(_text, cp);
  }
}

// A negative count means the text ends at its zero byte; otherwise exactly count bytes are read.
// Null leaves the string empty.
void String::SetCString(const char* text, Int count, STRINGENCODING encoding) {
  _text.clear();
  if (!text) return;
  const size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  if (encoding == STRINGENCODING_UTF8) {
    _text.assign(text, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Outside UTF-8 a byte's value is taken as its code point, so 0xE9 is stored as C3 A9. In
    // 7-bit text, bytes above 0x7F become '?'.
    AppendUtf8(_text, encoding == STRINGENCODING_7BIT && c > 0x7F ? '?' : c);
  }
}

// Counts bytes without the terminating zero, so a buffer for GetCString needs one more.
Int String::GetCStringLen(STRINGENCODING encoding) const { return static_cast<Int>(EncodeAs(_text, encoding).size()); }

void String::GetCString(char* buffer, Int max, STRINGENCODING encoding) const {
  if (!buffer || max <= 0) return;
  const std::string bytes = EncodeAs(_text, encoding);
  // max includes the terminating zero: with max 4, at most three bytes of text are copied.
  const size_t n = std::min(bytes.size(), static_cast<size_t>(max - 1));
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = '\0';
}

char* String::GetCStringCopy(STRINGENCODING encoding) const {
  const std::string bytes = EncodeAs(_text, encoding);
  // The buffer is cleared and one byte longer than the text, which supplies the terminating zero.
  // The result is null if the allocation fails, and otherwise belongs to the caller.
  char* copy = NewMemClear<char>(static_cast<Int>(bytes.size() + 1));
  if (copy) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

// Counts characters by decoding the whole text, so a loop that calls this or the index operator on
// each pass decodes it again every time.
Int String::GetLength() const { return static_cast<Int>(Decode(_text).size()); }

UInt32 String::operator[](Int position) const {
  const auto cps = Decode(_text);
  return position >= 0 && position < static_cast<Int>(cps.size()) ? cps[position] : 0;
}

Int32 String::Compare(const String& other) const { return CompareCodePoints(Decode(_text), Decode(other._text), false); }
Int32 String::LexCompare(const String& other) const { return CompareCodePoints(Decode(_text), Decode(other._text), true); }

// Both sides are cut to at most count characters first, so a side that runs out early compares as
// the shorter text.
Int32 String::ComparePart(const String& other, Int count, Int position) const {
  return SubStr(position, count).Compare(other.GetLeft(count));
}

// compare limits itself to the bytes present, so a prefix longer than the text comes out unequal
// without a length check.
Bool String::StartsWith(const String& prefix) const { return _text.compare(0, prefix._text.size(), prefix._text) == 0; }
Bool String::EndsWith(const String& suffix) const {
  return _text.size() >= suffix._text.size() && _text.compare(_text.size() - suffix._text.size(), suffix._text.size(), suffix._text) == 0;
}

// Positions count characters, not bytes. An empty search text is found at start as long as start
// is not beyond the end; a miss sets position to -1.
Bool String::FindFirst(const String& what, Int* position, Int start) const {
  const auto hay = Decode(_text), needle = Decode(what._text);
  if (start < 0) start = 0;
  for (Int i = start; i + static_cast<Int>(needle.size()) <= static_cast<Int>(hay.size()); ++i) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + i)) {
      if (position) *position = i;
      return true;
    }
  }
  if (position) *position = -1;
  return false;
}

Bool String::FindLast(const String& what, Int* position, Int start) const {
  const auto hay = Decode(_text), needle = Decode(what._text);
  Int i = static_cast<Int>(hay.size()) - static_cast<Int>(needle.size());
  // start is the last position where a match may begin; a negative one searches from the end. If
  // the search text is longer than this one, i is negative and the loop never runs.
  if (start >= 0 && start < i) i = start;
  for (; i >= 0; --i) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + i)) {
      if (position) *position = i;
      return true;
    }
  }
  if (position) *position = -1;
  return false;
}

String String::SubStr(Int start, Int count) const {
  const auto cps = Decode(_text);
  // A negative start moves to 0 without shortening count, so SubStr(-2, 3) returns the first three
  // characters.
  if (start < 0) start = 0;
  if (count < 0 || start >= static_cast<Int>(cps.size())) return String();
  return String(Encode(cps, static_cast<size_t>(start), static_cast<size_t>(count)));
}
String String::GetLeft(Int count) const { return SubStr(0, count); }
String String::GetRight(Int count) const {
  const Int len = GetLength();
  if (count >= len) return *this;
  return SubStr(len - count, count);
}

String String::ToLower() const {
  std::string s = _text;
  // Working on bytes is enough, because every byte of a multi-byte UTF-8 character is 0x80 or
  // above and cannot fall between 'A' and 'Z'.
  for (char& c : s) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return String(s);
}
String String::ToUpper() const {
  std::string s = _text;
  for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return String(s);
}

Int32 String::ParseToInt32(Bool* error) const { return ParseInteger<Int32>(_text, error); }
UInt32 String::ParseToUInt32(Bool* error) const { return ParseInteger<UInt32>(_text, error); }
Int64 String::ParseToInt64(Bool* error) const { return ParseInteger<Int64>(_text, error); }
UInt64 String::ParseToUInt64(Bool* error) const { return ParseInteger<UInt64>(_text, error); }

Float String::ParseToFloat(Bool* error) const {
  const std::string t = Trimmed(_text);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an older value would
  // be mistaken for one.
  errno = 0;
  const double v = t.empty() ? 0.0 : std::strtod(t.c_str(), &end);
  const bool bad = t.empty() || end != t.c_str() + t.size() || errno == ERANGE;
  if (error) *error = bad;
  return bad ? 0.0 : v;
}

String String::IntToString(Int64 value) { return String(std::to_string(value)); }
String String::UIntToString(UInt64 value) { return String(std::to_string(value)); }

String String::FloatToString(Float value, Int32 digitsAfterComma) {
  char buffer[64];
  if (digitsAfterComma >= 0)
    std::snprintf(buffer, sizeof buffer, "%.*f", digitsAfterComma, value);
  else
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return String(buffer);
}
