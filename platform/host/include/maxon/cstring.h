// maxon::CString: the host's 8-bit string, a reference-counted byte string that may be
// null. The bytes carry no encoding of their own; zero bytes inside are kept.
#pragma once
#pragma GCC visibility push(default)
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace maxon {

using Int = std::int64_t;

class CString {
public:
  CString() = default;  // the null string
  // A null pointer gives the null string; otherwise the bytes up to the first zero byte.
  CString(const char* text) {
    if (text) _bytes = std::make_shared<const std::string>(text);
  }
  CString(std::string_view bytes) : _bytes(std::make_shared<const std::string>(bytes)) {}

  bool IsNull() const { return !_bytes; }
  bool IsEmpty() const { return !_bytes || _bytes->empty(); }
  bool IsPopulated() const { return !IsEmpty(); }
  // Number of bytes.
  Int GetLength() const { return _bytes ? static_cast<Int>(_bytes->size()) : 0; }
  // The byte at a position; 0 outside the string.
  char operator[](Int position) const {
    return position >= 0 && position < GetLength() ? (*_bytes)[static_cast<std::size_t>(position)] : '\0';
  }
  // A zero-terminated view ("" for the null string), valid while this string lives.
  const char* GetCString() const { return _bytes ? _bytes->c_str() : ""; }

  // Null and empty strings compare equal to each other.
  friend bool operator==(const CString& a, const CString& b) {
    return std::string_view(a.GetCString(), static_cast<std::size_t>(a.GetLength())) ==
           std::string_view(b.GetCString(), static_cast<std::size_t>(b.GetLength()));
  }

  // Number of handles sharing these bytes (0 for the null string).
  Int GetReferenceCount() const { return _bytes ? static_cast<Int>(_bytes.use_count()) : 0; }

private:
  std::shared_ptr<const std::string> _bytes;
};

}  // namespace maxon
#pragma GCC visibility pop
