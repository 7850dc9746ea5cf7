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
#pragma GCC visibility pop
