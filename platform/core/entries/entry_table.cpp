/*
 * Collects entry tables registered by static objects, in a vector built on first use, whatever
 * order files initialise in.
 */
#include "entry_table.h"

#include "entry_table_registry.h"

namespace ox {

std::vector<std::pair<const char*, const char*>>& EntryTables() {
  static std::vector<std::pair<const char*, const char*>> tables;
  return tables;
}

// Stores only the pointers, so both strings must outlive the registry, as literals do.
EntryTable::EntryTable(const char* name, const char* text) { EntryTables().emplace_back(name, text); }

}  // namespace ox
