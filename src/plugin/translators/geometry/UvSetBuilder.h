// De-duplication of one UV set: the (u, v) of every face vertex become an index per face
// vertex into a list of distinct pairs, sorted by u, then v.
//
// Ordering of the values: numbers ascending, −0.0 and 0.0 one value, every NaN one value
// placed after +infinity (a NaN compares equal to nothing, which would break any ordering
// taken from float comparisons).
//
// Cost: a stable radix sort of (key, position) pairs over 64-bit keys, linear in the number
// of face vertices; 24 bytes per face vertex while it sorts. The buffers are written before
// they are read (never cleared first), and the results go straight into the caller's arrays.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ox/types.h"

class UvSetBuilder {
public:
  // Room for `faceVertexCount` pairs; every one of them is to be Set before Build.
  explicit UvSetBuilder(uint32_t faceVertexCount);

  // The pair of face vertex `position` (already in renderer convention).
  void Set(uint32_t position, float u, float v);

  // Sorts; then the indices and the distinct pairs give the result.
  void Build();
  // Number of distinct pairs.
  uint32_t UniqueCount() const { return _uniqueCount; }
  // The uvIndex of every face vertex, into a caller's array of faceVertexCount values.
  void FillIndices(uint32_t* indices) const;
  // The distinct pairs, sorted, into a caller's array of UniqueCount values.
  void FillUnique(OtVector2* pairs) const;
  std::vector<uint32_t> Indices() const;
  std::vector<OtVector2> Unique() const;

  // The order key of one value (exposed for tests).
  static uint32_t OrderKey(float value);

private:
  uint32_t _count = 0;
  std::unique_ptr<uint64_t[]> _keys;   // after Build: sorted
  std::unique_ptr<uint32_t[]> _order;  // after Build: the face vertex at each sorted position
  uint32_t _uniqueCount = 0;
};
