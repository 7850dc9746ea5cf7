// The host's String (Unicode text, UTF-8 inside) and Filename (a path with suffix rules).
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <string_view>
#include "c4d_types.h"
#include "maxon/string.h"

// Encodings of C-string conversions.
enum STRINGENCODING : Int32 {
  STRINGENCODING_XBIT = 0,  // 8-bit: characters above U+00FF become '?'
  STRINGENCODING_7BIT = 1,  // 7-bit: characters above U+007F become '?'
  STRINGENCODING_UTF8 = 4,
};

class String {
public:
  String() = default;
  String(const char* utf8) : _text(utf8 ? utf8 : "") {}
  String(std::string_view utf8) : _text(utf8) {}
  String(const std::string& utf8) : _text(utf8) {}
  String(const maxon::String& s) : _text(s.GetUtf8()) {}
  // Decodes UTF-16 up to the first zero unit (null: empty); unpaired surrogates become U+FFFD.
  explicit String(const char16_t* utf16);
  operator maxon::String() const { return maxon::String(_text); }

  // Decodes count bytes (-1: up to the first zero byte) in the given encoding.
  void SetCString(const char* text, Int count = -1, STRINGENCODING encoding = STRINGENCODING_UTF8);
  // Number of bytes the encoded form needs, without the terminating zero.
  Int GetCStringLen(STRINGENCODING encoding = STRINGENCODING_XBIT) const;
  // Writes at most max-1 bytes plus a zero into buffer.
  void GetCString(char* buffer, Int max, STRINGENCODING encoding = STRINGENCODING_XBIT) const;
  // A zero-terminated copy in host memory (free it with DeleteMem); null when out of memory.
  char* GetCStringCopy(STRINGENCODING encoding = STRINGENCODING_XBIT) const;
  const std::string& GetUtf8() const { return _text; }

  Bool IsEmpty() const { return _text.empty(); }
  Bool IsPopulated() const { return !_text.empty(); }
  // Length in Unicode characters; positions below count characters too.
  Int GetLength() const;
  // Code point at a character position (0 outside).
  UInt32 operator[](Int position) const;

  // 0 when equal, negative when this sorts first, positive otherwise (by code point).
  Int32 Compare(const String& other) const;
  // Like Compare, ignoring the case of A-Z.
  Int32 LexCompare(const String& other) const;
  // Compares count characters starting at position with the start of other.
  Int32 ComparePart(const String& other, Int count, Int position = 0) const;
  Bool StartsWith(const String& prefix) const;
  Bool EndsWith(const String& suffix) const;
  // Case-sensitive search from start; the character position goes to *position.
  Bool FindFirst(const String& what, Int* position, Int start = 0) const;
  Bool FindLast(const String& what, Int* position, Int start = -1) const;

  String GetLeft(Int count) const;
  String GetRight(Int count) const;
  String SubStr(Int start, Int count) const;
  String ToLower() const;
  String ToUpper() const;

  // Number parsing; *error is set when the whole text is not a number in range.
  Int32 ParseToInt32(Bool* error = nullptr) const;
  UInt32 ParseToUInt32(Bool* error = nullptr) const;
  Int64 ParseToInt64(Bool* error = nullptr) const;
  UInt64 ParseToUInt64(Bool* error = nullptr) const;
  Float ParseToFloat(Bool* error = nullptr) const;
  static String IntToString(Int64 value);
  static String UIntToString(UInt64 value);
  static String FloatToString(Float value, Int32 digitsAfterComma = -1);

  String& operator+=(const String& other) { _text += other._text; return *this; }
  friend String operator+(const String& a, const String& b) { String r(a); r += b; return r; }
  friend Bool operator==(const String& a, const String& b) { return a._text == b._text; }
  friend Bool operator!=(const String& a, const String& b) { return a._text != b._text; }
  friend Bool operator<(const String& a, const String& b) { return a.Compare(b) < 0; }

private:
  std::string _text;
};

// A file path. The suffix is the text after the last '.' of the last path component, so
// "scene.osc.gz" has the suffix "gz".
class Filename {
public:
  Filename() = default;
  Filename(const String& path) : _path(path) {}
  Filename(const char* path) : _path(path) {}

  static Filename FromString(const String& path) { return Filename(path); }
  void SetString(const String& path) { _path = path; }
  const String& GetString() const { return _path; }

  Bool IsEmpty() const { return _path.IsEmpty(); }
  Bool IsPopulated() const { return _path.IsPopulated(); }
  Bool Content() const { return IsPopulated(); }

  // The folder part ("" when the path has no separator).
  Filename GetDirectory() const;
  // The last path component.
  Filename GetFile() const;
  String GetFileString() const { return GetFile().GetString(); }

  String GetSuffix() const;
  // Case-insensitive comparison of the suffix.
  Bool CheckSuffix(const String& suffix) const;
  // Replaces the suffix (or adds one); an empty suffix removes it.
  void SetSuffix(const String& suffix);
  void ClearSuffix() { SetSuffix(String()); }

  // Joins a folder and a name with one separator.
  Filename operator+(const Filename& name) const;
  Filename& operator+=(const Filename& name) { return *this = *this + name; }
  friend Bool operator==(const Filename& a, const Filename& b) { return a._path == b._path; }
  friend Bool operator!=(const Filename& a, const Filename& b) { return !(a == b); }

private:
  String _path;
};
#pragma GCC visibility pop
