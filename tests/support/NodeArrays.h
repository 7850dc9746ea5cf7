// A renderer node's array parameter read back whole, for comparing with expected values.
#pragma once

#include <cstdint>
#include <vector>

#include "ox/ox.h"

namespace node_arrays {

// Every element of the node's array `name` through `get` (an OxArrayGet* reader); empty when
// the node has no such array.
template <typename Get>
auto Values(const OtNode* node, const char* name, Get get) {
  std::vector<decltype(get(static_cast<const OtArray*>(nullptr), 0u))> values;
  const OtArray* array = OxNodeGetArray(node, OtString(name));
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) values.push_back(get(array, i));
  return values;
}

inline std::vector<unsigned> UInts(const OtNode* node, const char* name) { return Values(node, name, OxArrayGetUInt); }
inline std::vector<int> Ints(const OtNode* node, const char* name) { return Values(node, name, OxArrayGetInt); }
inline std::vector<float> Floats(const OtNode* node, const char* name) { return Values(node, name, OxArrayGetFlt); }
inline std::vector<OtVector> Vectors(const OtNode* node, const char* name) { return Values(node, name, OxArrayGetVec); }
inline std::vector<OtRGBA> Colours(const OtNode* node, const char* name) { return Values(node, name, OxArrayGetRGBA); }

}  // namespace node_arrays
