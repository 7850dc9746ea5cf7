// The occupied cells of the overlap grid: an open-addressed table from a cell's key to the
// last entry filed under it. Slots live in one array, so a lookup costs one or two cache
// lines and filling a million cells allocates a handful of times, not once per cell.
#pragma once
#include <vector>

#include "c4d.h"

class ScatterCellTable {
public:
  // Empties the table and sizes it for about expected cells.
  void Clear(size_t expected);
  // The head entry of a cell, -1 when the cell is empty. Keys are never negative.
  Int32 Find(Int64 key) const;
  // The head entry of a cell to write, -1 for a cell added now.
  Int32& At(Int64 key);
  size_t GetSize() const { return _size; }

private:
  struct Slot {
    Int64 key = -1;  // -1: free
    Int32 head = -1;
  };
  size_t Home(Int64 key) const;
  void Resize(size_t capacity);

  std::vector<Slot> _slots;
  size_t _size = 0;
  int _shift = 64;
};
