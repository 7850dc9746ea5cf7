// The name hash behind description and renderer parameter ids.
#pragma once

#include <cstdint>
#include <string_view>

namespace hash_name_detail {
constexpr uint32_t Continue(uint32_t h, std::string_view text) {
  for (const char c : text) h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return h;
}
// Absolute value of h read as signed, in unsigned arithmetic so INT32_MIN stays defined.
constexpr uint32_t Absolute(uint32_t h) { return (h & 0x80000000u) ? (~h + 1u) : h; }
}  // namespace hash_name_detail

// djb2 over the bytes of name (each taken as a signed 8-bit value), with 32-bit
// wrap-around, starting at 5381; the result is the absolute value of the hash read as a
// signed 32-bit integer (INT32_MIN gives 2147483648). A null name hashes like "".
// A parameter's id hashes "<entry>.<parameter>", e.g. "options.plugin_searchpath".
constexpr uint32_t HashName(const char* name) {
  return hash_name_detail::Absolute(hash_name_detail::Continue(5381u, name ? std::string_view(name) : std::string_view()));
}

// The id of a renderer node entry: HashName of its name, as the Int32 the host keeps it in.
constexpr int32_t NameId(std::string_view entry) {
  return static_cast<int32_t>(hash_name_detail::Absolute(hash_name_detail::Continue(5381u, entry)));
}

// The id of a renderer parameter: HashName of "<entry>.<parameter>".
constexpr int32_t NameId(std::string_view entry, std::string_view parameter) {
  using namespace hash_name_detail;
  return static_cast<int32_t>(Absolute(Continue(Continue(Continue(5381u, entry), "."), parameter)));
}
