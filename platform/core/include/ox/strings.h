#pragma once
// Renderer strings: interned UTF-8 texts. Equal texts give the same handle, so a string
// compares by pointer; a null string (no text at all) is not the empty string.
#pragma GCC visibility push(default)
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Interns `text` for the life of the process and returns its stored copy; null stays null.
// Thread-safe.
const char* OxCreateOtStringData_private(const char* text);
const char* OxCreateOtStringData_private(std::string_view text);

class OtString {
 public:
  constexpr OtString() = default;
  OtString(const char* text) : data_(OxCreateOtStringData_private(text)) {}  // NOLINT: implicit by design
  OtString(const std::string& text) : data_(OxCreateOtStringData_private(std::string_view(text))) {}  // NOLINT
  OtString(std::string_view text) : data_(OxCreateOtStringData_private(text)) {}  // NOLINT

  // The interned text, or null for the null string.
  const char* data() const { return data_; }
  // The text; "" for the null string.
  const char* c_str() const { return data_ ? data_ : ""; }
  bool IsNull() const { return data_ == nullptr; }
  bool empty() const { return data_ == nullptr || *data_ == '\0'; }
  std::size_t length() const;
  std::string str() const { return c_str(); }

  friend bool operator==(OtString a, OtString b) { return a.data_ == b.data_; }
  friend bool operator<(OtString a, OtString b);  // by text, for ordered containers

 private:
  const char* data_ = nullptr;
};
// Declared outside the class too: a friend declaration alone leaves it hidden in the library.
bool operator<(OtString a, OtString b);

// Length in bytes of the text; 0 for the null and the empty string.
std::size_t OxOtStringLength(OtString s);

template <>
struct std::hash<OtString> {
  std::size_t operator()(OtString s) const noexcept { return std::hash<const void*>()(s.data()); }
};
#pragma GCC visibility pop
