/*
 * Hashes node pointers into an open-addressed table with linear probing. The slot count is a power
 * of two, at least twice the entry count, so a probe always ends.
 */
#include "plugin/viewport/ViewportNodeIndex.h"

void ViewportNodeIndex::Reset(std::size_t count) {
  std::size_t size = 2;
  unsigned bits = 1;
  while (size < 2 * count) size *= 2, ++bits;
  slots_.assign(size, Entry{});
  count_ = 0;
  mask_ = size - 1;
  shift_ = 64 - bits;
}

void ViewportNodeIndex::Add(const GvNode* node, const ViewportNodeInfo* info) {
  if (!node) return;
  if (2 * (count_ + 1) > slots_.size()) {
    std::vector<Entry> entries;
    entries.reserve(count_);
    for (const Entry& entry : slots_)
      if (entry.node) entries.push_back(entry);
    // Reset zeroes count_, hence the copy first. A fifth entry in 8 slots needs 10, giving 16.
    Reset(count_ + 1);
    for (const Entry& entry : entries) Add(entry.node, entry.info);
  }
  for (std::size_t i = Slot(node);; i = (i + 1) & mask_) {
    Entry& entry = slots_[i];
    if (entry.node == node) {
      entry.info = info;
      return;
    }
    if (!entry.node) {
      entry = {node, info};
      ++count_;
      return;
    }
  }
}

void ViewportNodeIndex::Clear() {
  slots_.clear();
  count_ = 0;
  mask_ = 0;
  shift_ = 63;
}
