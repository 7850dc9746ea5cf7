// The points a scatter object generates: parallel arrays with one element per point, in
// blocks of the host's memory allocator. The scatter object hands a new record to whoever
// sends it request 1901; the receiver deletes it.
#pragma once
#include "c4d.h"

struct ScatterPointData {
  ScatterPointData() = default;
  ~ScatterPointData() { Reset(); }
  ScatterPointData(const ScatterPointData&) = delete;
  ScatterPointData& operator=(const ScatterPointData&) = delete;

  // count := 0; every array freed.
  void Reset();
  // count zero-filled elements in every array (nothing for a count of 0).
  void Allocate();
  // Reset, then n points with identity matrices, all kept.
  void Resize(UInt32 n);
  UInt32 CountKept() const;

  UInt32 count = 0;
  UInt32 requestedCount = 0;
  Matrix* matrices = nullptr;     // offset, then the three axes; global space and units
  Vector* colors = nullptr;       // display colours
  Float64* u = nullptr;
  Float64* v = nullptr;
  Int32* shapeIndices = nullptr;  // below 0 or past the shapes: none
  UChar* keepFlags = nullptr;
  bool hasColors = false;
};
