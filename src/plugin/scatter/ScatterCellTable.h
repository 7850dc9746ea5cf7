// The occupied cells of the overlap grid: an open-addressed table from a cell's key to the
// last entry filed under it. Slots live in one array of eight bytes each, so a lookup costs
// one or two cache lines and filling a million cells allocates a handful of times, not once
// per cell. Keys stay below 2^32 - 1 (the grid has at most 1000 cells per axis).
#pragma once
#include <vector>

#include "c4d.h"

class ScatterCellTable {
public:
  // Empties the table and sizes it for about expected cells.
  void Clear(size_t expected);
  // The head entry of a cell, -1 when the cell is empty.
  Int32 Find(UInt32 key) const;
  // The head entry of a cell to write, -1 for a cell added now.
  Int32& At(UInt32 key);
  // Asks for the slot a key starts its search at, ahead of a Find or At.
  void Prefetch(UInt32 key) const;
  size_t GetSize() const { return _size; }

private:
  static constexpr UInt32 kFree = 0xFFFFFFFFu;
  struct Slot {
    UInt32 key = kFree;
    Int32 head = -1;
  };
  size_t Home(UInt32 key) const;
  void Resize(size_t capacity);

  std::vector<Slot> _slots;
  size_t _size = 0;
  int _shift = 64;
};
