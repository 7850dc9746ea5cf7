#include "plugin/translators/framework/ElementTranslatorMap.h"

#include <utility>

size_t ElementTranslatorMap::Home(const BaseList2D* element) const {
  // Fibonacci hashing: heap addresses share their low bits, the product's high bits do not.
  const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element)) * 0x9E3779B97F4A7C15ULL;
  return static_cast<size_t>(mixed >> 32) & (_slots.size() - 1);
}

AbstractTranslator* ElementTranslatorMap::Find(const BaseList2D* element) const {
  if (!element || _count == 0) return nullptr;
  const size_t mask = _slots.size() - 1;
  for (size_t i = Home(element);; i = (i + 1) & mask) {
    const Slot& slot = _slots[i];
    if (slot.element == element) return slot.translator;
    if (!slot.element) return nullptr;
  }
}

void ElementTranslatorMap::Set(const BaseList2D* element, AbstractTranslator* translator) {
  if (!element) return;
  if ((_count + 1) * 4 > _slots.size() * 3) Grow();
  const size_t mask = _slots.size() - 1;
  for (size_t i = Home(element);; i = (i + 1) & mask) {
    Slot& slot = _slots[i];
    if (slot.element == element) {
      slot.translator = translator;
      return;
    }
    if (!slot.element) {
      slot = {element, translator};
      ++_count;
      return;
    }
  }
}

bool ElementTranslatorMap::Erase(const BaseList2D* element) {
  if (!element || _count == 0) return false;
  const size_t mask = _slots.size() - 1;
  size_t hole = Home(element);
  while (_slots[hole].element != element) {
    if (!_slots[hole].element) return false;
    hole = (hole + 1) & mask;
  }
  // Backward-shift deletion: later entries of the run move into the hole when their home
  // lies at or before it, so every entry stays reachable from its home without tombstones.
  for (size_t next = (hole + 1) & mask; _slots[next].element; next = (next + 1) & mask) {
    const size_t home = Home(_slots[next].element);
    const bool reachesHole = ((next - home) & mask) >= ((next - hole) & mask);
    if (reachesHole) {
      _slots[hole] = _slots[next];
      hole = next;
    }
  }
  _slots[hole] = Slot{};
  --_count;
  return true;
}

void ElementTranslatorMap::Clear() {
  _slots.clear();
  _count = 0;
}

void ElementTranslatorMap::Grow() {
  std::vector<Slot> old = std::exchange(_slots, std::vector<Slot>(_slots.empty() ? 64 : _slots.size() * 2));
  _count = 0;
  for (const Slot& slot : old)
    if (slot.element) Set(slot.element, slot.translator);
}
