// Interning of renderer strings: one stored copy per distinct text, kept for the process.
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_set>

#include "ox/strings.h"

namespace {

struct InternTable {
  std::shared_mutex mutex;
  std::unordered_set<std::string> texts;  // node-based: element addresses never move
};

InternTable& Table() {
  static auto* table = new InternTable;  // kept past static destruction: strings live forever
  return *table;
}

}  // namespace

const char* OxCreateOtStringData_private(std::string_view text) {
  InternTable& table = Table();
  const std::string key(text);
  {
    std::shared_lock lock(table.mutex);
    auto it = table.texts.find(key);
    if (it != table.texts.end()) return it->c_str();
  }
  std::unique_lock lock(table.mutex);
  return table.texts.insert(key).first->c_str();
}

const char* OxCreateOtStringData_private(const char* text) {
  if (!text) return nullptr;
  return OxCreateOtStringData_private(std::string_view(text));
}

std::size_t OtString::length() const { return data_ ? std::strlen(data_) : 0; }

bool operator<(OtString a, OtString b) {
  if (a.IsNull() != b.IsNull()) return a.IsNull();  // the null string sorts first
  return std::strcmp(a.c_str(), b.c_str()) < 0;
}

std::size_t OxOtStringLength(OtString s) { return s.length(); }
