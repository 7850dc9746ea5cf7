#pragma once
#include <cstdint>

using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using Float = double;
using Float32 = float;
using Bool = bool;

// Version number of the running host (for example 2024400).
Int32 GetC4DVersion();
