// De-duplication of one UV set: the (u, v) of every face vertex become an index per face
// vertex into a list of distinct pairs, sorted by u, then v.
//
// Ordering of the values: numbers ascending, −0.0 and 0.0 one value, every NaN one value
// placed after +infinity (a NaN compares equal to nothing, which would break any ordering
// taken from float comparisons).
//
// Cost: a stable radix sort of (key, position) pairs over 64-bit keys, linear in the number
// of face vertices; 24 bytes per face vertex while it sorts.
#pragma once
#include <cstdint>
#include <vector>

#include "ox/types.h"

class UvSetBuilder {
public:
  // Room for `faceVertexCount` pairs.
  explicit UvSetBuilder(uint32_t faceVertexCount);

  // The pair of face vertex `position` (already in renderer convention).
  void Set(uint32_t position, float u, float v);

  // Sorts and de-duplicates; then the indices and Unique give the result.
  void Build();
  // The uvIndex of every face vertex, into a caller's array of faceVertexCount values.
  void FillIndices(uint32_t* indices) const;
  std::vector<uint32_t> Indices() const;
  // Distinct pairs, sorted.
  const std::vector<OtVector2>& Unique() const { return _unique; }

  // The order key of one value (exposed for tests).
  static uint32_t OrderKey(float value);

private:
  std::vector<uint64_t> _keys;     // after Build: per sorted position, the distinct pair's index
  std::vector<uint32_t> _order;    // after Build: the face vertex at each sorted position
  std::vector<OtVector2> _unique;
};
