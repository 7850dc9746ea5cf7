#include "plugin/scatter/ScatterCellTable.h"

#include "plugin/util/maths/LargePages.h"

namespace {

constexpr size_t kSmallest = 16;

}  // namespace

void ScatterCellTable::Clear(size_t expected) {
  size_t capacity = kSmallest;
  // At most half full: probes stay short.
  while (capacity < 2 * expected) capacity *= 2;
  if (_slots.capacity() < capacity) {
    // Lookups land anywhere in the table: on large pages a million cells' table costs a few
    // address-translation entries instead of thousands.
    std::vector<Slot> slots;
    slots.reserve(capacity);
    AdviseLargePages(slots.data(), capacity * sizeof(Slot));
    _slots.swap(slots);
  }
  _slots.assign(capacity, Slot());
  _size = 0;
  _shift = 64;
  for (size_t c = capacity; c > 1; c /= 2) --_shift;
}

size_t ScatterCellTable::Home(UInt32 key) const {
  // Neighbouring cells have neighbouring keys: multiplying spreads them over the table.
  return static_cast<size_t>((static_cast<UInt64>(key) * 0x9E3779B97F4A7C15ull) >> _shift);
}

void ScatterCellTable::Prefetch(UInt32 key) const {
  if (!_slots.empty()) __builtin_prefetch(&_slots[Home(key)]);
}

Int32 ScatterCellTable::Find(UInt32 key) const {
  if (_slots.empty()) return -1;
  const size_t mask = _slots.size() - 1;
  for (size_t s = Home(key);; s = (s + 1) & mask) {
    const Slot& slot = _slots[s];
    if (slot.key == key) return slot.head;
    if (slot.key == kFree) return -1;
  }
}

Int32& ScatterCellTable::At(UInt32 key) {
  if (2 * (_size + 1) > _slots.size()) Resize(_slots.empty() ? kSmallest : 2 * _slots.size());
  const size_t mask = _slots.size() - 1;
  for (size_t s = Home(key);; s = (s + 1) & mask) {
    Slot& slot = _slots[s];
    if (slot.key == key) return slot.head;
    if (slot.key == kFree) {
      slot.key = key;
      slot.head = -1;
      ++_size;
      return slot.head;
    }
  }
}

void ScatterCellTable::Resize(size_t capacity) {
  std::vector<Slot> old;
  old.swap(_slots);
  Clear(capacity / 2);
  const size_t mask = _slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.key == kFree) continue;
    size_t s = Home(slot.key);
    while (_slots[s].key != kFree) s = (s + 1) & mask;
    _slots[s] = slot;
    ++_size;
  }
}
