// Universally unique identifiers made by the host.
#pragma once
#pragma GCC visibility push(default)
#include <array>
#include "c4d_types.h"

class C4DUuid {
public:
  C4DUuid() = default;
  // Fills the identifier with fresh random bits (version 4).
  void CreateId();
  Bool Content() const;
  // An unsigned 64-bit hash of the identifier (0 for the empty one).
  UInt64 GetHashCode() const;
  friend Bool operator==(const C4DUuid& a, const C4DUuid& b) { return a._bytes == b._bytes; }

private:
  std::array<UChar, 16> _bytes{};
};
#pragma GCC visibility pop
