// A map from a pointer to a pointer for look-ups on hot paths (the viewport shader's samples,
// the interactive render's change scan): an open-addressed table of pairs in one array, one
// multiply and a short probe per look-up instead of a division and a chain of list nodes.
// Removal shifts the rest of a run back, so no tombstones build up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Key, typename Value>
class PointerIndex {
public:
  // Empties the table and sizes it for count keys.
  void Reset(std::size_t count) {
    std::size_t size = 2;
    unsigned bits = 1;
    while (size < 2 * count) size *= 2, ++bits;
    slots_.assign(size, Entry{});
    count_ = 0;
    mask_ = size - 1;
    shift_ = 64 - bits;
  }

  // Maps key (not null) to value; a key added again keeps its latest value. Grows as needed.
  void Add(const Key* key, Value* value) {
    if (!key) return;
    if (2 * (count_ + 1) > slots_.size()) Grow();
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      Entry& entry = slots_[i];
      if (entry.key == key) {
        entry.value = value;
        return;
      }
      if (!entry.key) {
        entry = {key, value};
        ++count_;
        return;
      }
    }
  }

  // The value mapped to key, or null.
  Value* Find(const Key* key) const {
    if (slots_.empty() || !key) return nullptr;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      const Entry& entry = slots_[i];
      if (entry.key == key) return entry.value;
      if (!entry.key) return nullptr;
    }
  }

  // Removes key's entry; false when it had none.
  bool Erase(const Key* key) {
    if (slots_.empty() || !key) return false;
    std::size_t hole = Slot(key);
    while (slots_[hole].key != key) {
      if (!slots_[hole].key) return false;
      hole = (hole + 1) & mask_;
    }
    // Later entries of the run move into the hole when their home lies at or before it, so
    // every entry stays reachable from its home.
    for (std::size_t next = (hole + 1) & mask_; slots_[next].key; next = (next + 1) & mask_) {
      const std::size_t home = Slot(slots_[next].key);
      if (((next - home) & mask_) >= ((next - hole) & mask_)) {
        slots_[hole] = slots_[next];
        hole = next;
      }
    }
    slots_[hole] = Entry{};
    --count_;
    return true;
  }

  void Clear() {
    slots_.clear();
    count_ = 0;
    mask_ = 0;
    shift_ = 63;
  }
  // Neither sized by Reset nor filled since the last Clear.
  bool Empty() const { return slots_.empty(); }
  std::size_t Size() const { return count_; }

private:
  struct Entry {
    const Key* key = nullptr;  // null: free
    Value* value = nullptr;
  };
  std::size_t Slot(const Key* key) const {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Grow() {
    std::vector<Entry> entries;
    entries.reserve(count_);
    for (const Entry& entry : slots_)
      if (entry.key) entries.push_back(entry);
    Reset(count_ + 1);
    for (const Entry& entry : entries) Add(entry.key, entry.value);
  }

  std::vector<Entry> slots_;  // a power of two, at most half full
  std::size_t count_ = 0;
  std::size_t mask_ = 0;
  unsigned shift_ = 63;
};
