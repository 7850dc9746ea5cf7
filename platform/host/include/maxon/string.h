// maxon::String: a reference-counted Unicode string (UTF-8 inside) that may be null.
// The handle is one pointer wide; copies share the text.
#pragma once
#pragma GCC visibility push(default)
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace maxon {

using Int = std::int64_t;

class String {
public:
  String() = default;  // the null string
  String(const char* utf8);
  String(std::string_view utf8);
  String(const std::string& utf8) : String(std::string_view(utf8)) {}
  String(const String& other);
  String(String&& other) noexcept : _rep(other._rep) { other._rep = nullptr; }
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  ~String();

  // A null string has no text at all; an empty string is a text of length 0.
  bool IsNull() const { return _rep == nullptr; }
  bool IsEmpty() const { return _rep == nullptr || _rep->text.empty(); }
  bool IsPopulated() const { return !IsEmpty(); }
  // Number of Unicode characters.
  Int GetLength() const;
  // The UTF-8 bytes ("" for the null string).
  const std::string& GetUtf8() const;
  // A zero-terminated UTF-8 view, valid as long as this string lives unchanged.
  const char* GetCString() const { return GetUtf8().c_str(); }

  String& operator+=(const String& other);
  friend String operator+(const String& a, const String& b) { String r(a.GetUtf8()); r += b; return r; }
  // Null and empty strings compare equal to each other.
  friend bool operator==(const String& a, const String& b) { return a.GetUtf8() == b.GetUtf8(); }
  friend bool operator<(const String& a, const String& b) { return a.GetUtf8() < b.GetUtf8(); }

  // Number of handles sharing this text (0 for the null string); for checks of the sharing.
  Int GetReferenceCount() const { return _rep ? _rep->refs.load() : 0; }

private:
  struct Rep {
    std::atomic<Int> refs{1};
    std::string text;
  };
  Rep* _rep = nullptr;
};

}  // namespace maxon
#pragma GCC visibility pop
