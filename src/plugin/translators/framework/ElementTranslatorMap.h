// The translation graph's map from host element to its translator. Asked several times for
// every translator on each change scan of the interactive render, so it is an open-addressed
// table of (element, translator) pairs in one array: a lookup reads one or two neighbouring
// slots, where a node-based map chases a pointer per step through memory spread over the heap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class AbstractTranslator;
class BaseList2D;

class ElementTranslatorMap {
 public:
  // The translator mapped to `element`, or null.
  AbstractTranslator* Find(const BaseList2D* element) const;
  // Maps `element` (not null) to `translator`, replacing what it was mapped to.
  void Set(const BaseList2D* element, AbstractTranslator* translator);
  // Removes `element`'s entry; false when it had none.
  bool Erase(const BaseList2D* element);
  void Clear();
  size_t Size() const { return _count; }

 private:
  struct Slot {
    const BaseList2D* element = nullptr;  // null: free
    AbstractTranslator* translator = nullptr;
  };
  size_t Home(const BaseList2D* element) const;
  void Grow();

  std::vector<Slot> _slots;  // a power of two long, at most 3/4 full
  size_t _count = 0;
};
