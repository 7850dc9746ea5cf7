// maxon::Id: an identifier made of a dotted text ("com.example.node"), compared by its text.
// Two words wide: the shared text and its hash.
#pragma once
#pragma GCC visibility push(default)
#include <cstdint>
#include "maxon/result.h"
#include "maxon/string.h"

namespace maxon {

class Id {
public:
  Id() = default;
  Id(const char* text) : Id(String(text)) {}
  Id(const String& text);

  // Makes this the Id of text; fails with an out-of-memory error, leaving the Id as it was,
  // when the host cannot allocate the text.
  Result<void> Init(const String& text);

  bool IsEmpty() const { return _text.IsEmpty(); }
  bool IsPopulated() const { return !IsEmpty(); }
  const String& ToString() const { return _text; }
  const char* GetCString() const { return _text.GetCString(); }
  std::uint64_t GetHashCode() const { return _hash; }

  friend bool operator==(const Id& a, const Id& b) { return a._hash == b._hash && a._text == b._text; }
  friend bool operator<(const Id& a, const Id& b) { return a._text < b._text; }

private:
  String _text;
  std::uint64_t _hash = 0;
};

}  // namespace maxon
#pragma GCC visibility pop
