#pragma once
#include <utility>
#include <vector>

namespace ox {
// (table name, table text) of every registered table, in registration order.
std::vector<std::pair<const char*, const char*>>& EntryTables();
}  // namespace ox
