#pragma once
// The renderer's declared AOVs as a table of rows, read through the AOV iterator.
#include <cstdint>
#include <span>

namespace ox {

struct AovRow {
  const char* name;
  uint8_t type;            // value type code (OX_TYPE_*)
  const char* expression;  // light-path expression, "" for none
};

std::span<const AovRow> AovTable();

}  // namespace ox
