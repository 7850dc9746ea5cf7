// The name hash behind description and renderer parameter ids.
#pragma once

#include <cstdint>

// djb2 over the bytes of name (each taken as a signed 8-bit value), with 32-bit
// wrap-around, starting at 5381; the result is the absolute value of the hash read as a
// signed 32-bit integer (INT32_MIN gives 2147483648). A null name hashes like "".
// A parameter's id hashes "<entry>.<parameter>", e.g. "options.plugin_searchpath".
uint32_t HashName(const char* name);
