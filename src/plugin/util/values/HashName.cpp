#include "plugin/util/values/HashName.h"

uint32_t HashName(const char* name) {
  uint32_t h = 5381;
  if (name) {
    for (const char* p = name; *p; ++p) {
      const auto byte = static_cast<int32_t>(static_cast<signed char>(*p));
      h = h * 33u + static_cast<uint32_t>(byte);
    }
  }
  // Absolute value of h read as signed, in unsigned arithmetic so INT32_MIN stays defined.
  return (h & 0x80000000u) ? (~h + 1u) : h;
}
