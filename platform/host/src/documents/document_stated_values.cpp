// Kept beside the elements, by weak links: an element that is gone leaves its entry stale,
// never read for another element that comes to stand at its address.
#include "document_stated_values_internal.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "c4d_baselist.h"

namespace host_documents_json {
namespace {

struct Stated {
  BaseLink element;
  std::vector<Int32> ids;  // sorted
};

struct Table {
  std::mutex lock;
  std::unordered_map<const BaseList2D*, Stated> entries;
  std::size_t sweepAt = 1024;  // the entries of gone elements are dropped as the table grows
};

Table& TheTable() {
  static Table table;
  return table;
}

bool Alive(const Stated& stated, const BaseList2D* element) { return stated.element.ForceGetLink() == element; }

}  // namespace

void NoteStatedValues(BaseList2D* element, std::vector<Int32> ids) {
  if (!element || ids.empty()) return;
  std::sort(ids.begin(), ids.end());
  Table& table = TheTable();
  const std::lock_guard<std::mutex> guard(table.lock);
  Stated& stated = table.entries[element];
  if (!Alive(stated, element)) {
    stated.element.SetLink(element);
    stated.ids.clear();
  }
  std::vector<Int32> merged;
  merged.reserve(stated.ids.size() + ids.size());
  std::set_union(stated.ids.begin(), stated.ids.end(), ids.begin(), ids.end(), std::back_inserter(merged));
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  stated.ids = std::move(merged);
  if (table.entries.size() >= table.sweepAt) {
    for (auto it = table.entries.begin(); it != table.entries.end();)
      it = Alive(it->second, it->first) ? std::next(it) : table.entries.erase(it);
    table.sweepAt = std::max<std::size_t>(1024, table.entries.size() * 2);
  }
}

std::vector<Int32> StatedValuesOf(const BaseList2D* element) {
  Table& table = TheTable();
  const std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.entries.find(element);
  if (found == table.entries.end() || !Alive(found->second, element)) return {};
  return found->second.ids;
}

}  // namespace host_documents_json
