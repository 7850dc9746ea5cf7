// The viewport shader's look-up from a network node to what the walk learnt of it, filled
// once the walk is done and only read while sampling: an open-addressed table of pointers,
// one multiply and a short probe per look-up instead of a division and a chain of list
// nodes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class GvNode;
struct ViewportNodeInfo;

class ViewportNodeIndex {
public:
  // Empties the table and sizes it for count nodes.
  void Reset(std::size_t count);
  // Adds a node (a node added twice keeps its latest entry); the table grows as needed.
  void Add(const GvNode* node, const ViewportNodeInfo* info);
  void Clear();
  bool Empty() const { return slots_.empty(); }

  const ViewportNodeInfo* Find(const GvNode* node) const {
    if (slots_.empty() || !node) return nullptr;
    for (std::size_t i = Slot(node);; i = (i + 1) & mask_) {
      const Entry& entry = slots_[i];
      if (entry.node == node) return entry.info;
      if (!entry.node) return nullptr;
    }
  }

private:
  struct Entry {
    const GvNode* node = nullptr;
    const ViewportNodeInfo* info = nullptr;
  };
  std::size_t Slot(const GvNode* node) const {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(node) * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  std::vector<Entry> slots_;  // a power of two, at most half full
  std::size_t count_ = 0;
  std::size_t mask_ = 0;
  unsigned shift_ = 63;
};
