// Basic value types of the host SDK.
#pragma once
#pragma GCC visibility push(default)
#include <cstdint>

using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Int = std::int64_t;
using Float = double;
using Float32 = float;
using Float64 = double;
using Bool = bool;
using UChar = std::uint8_t;
using Char = char;

// Four characters packed big-endian: the codes of messages, settings, units and formats.
constexpr Int32 HostFourCC(const char (&code)[5]) {
  return static_cast<Int32>(UInt32(UChar(code[0])) << 24 | UInt32(UChar(code[1])) << 16 | UInt32(UChar(code[2])) << 8 | UChar(code[3]));
}
#pragma GCC visibility pop
