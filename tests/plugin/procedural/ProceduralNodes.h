// Shape nodes of the kinds a procedural preview reads, built in a universe.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ox/ox.h"

namespace procedural_nodes {

// The array has a single motion key, so its element count is the length of the list.
inline OtArray* UInts(std::initializer_list<unsigned> values) {
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(values.size()), 1, OX_TYPE_UINT);
  uint32_t i = 0;
  for (unsigned v : values) OxArraySetUInt(array, i++, v);
  return array;
}

// Vectors of `keys` motion keys, the keys one after another.
inline OtArray* Vectors(const std::vector<OtVector>& values, uint8_t keys = 1) {
  // The count is per key: four values in two keys allocate two elements, and the loop then writes
  // flat indices 0 to 3 across both keys. The number of values must be a multiple of keys.
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(values.size() / keys), keys, OX_TYPE_VECTOR);
  for (uint32_t i = 0; i < values.size(); ++i) OxArraySetVec(array, i, values[i]);
  return array;
}

// Corner counts and indices are stored as given, with no check that they agree, so tests can build
// broken faces on purpose.
inline OtNode* Mesh(OtUniverse* u, const char* name, const std::vector<OtVector>& points,
                    std::initializer_list<unsigned> nsides, std::initializer_list<unsigned> vidxs, uint8_t keys = 1) {
  OtNode* node = OxNode(u, "polymesh", name);
  OxNodeSetArray(node, "vlist", Vectors(points, keys));
  OxNodeSetArray(node, "nsides", UInts(nsides));
  OxNodeSetArray(node, "vidxs", UInts(vidxs));
  return node;
}

inline OtNode* Points(OtUniverse* u, const char* name, const std::vector<OtVector>& points, uint8_t keys = 1) {
  OtNode* node = OxNode(u, "points", name);
  OxNodeSetArray(node, "points", Vectors(points, keys));
  return node;
}

// The target may be null and set later, which is how a test builds a loop. The inherit flag is
// written every time, so no test depends on the node's default.
inline OtNode* Instance(OtUniverse* u, const char* name, OtNode* target, const OtMatrix& m, bool inherit = true) {
  OtNode* node = OxNode(u, "ginstance", name);
  OxNodeSetPtr(node, "node", target);
  OxNodeSetMatrix(node, "matrix", m);
  OxNodeSetBool(node, "inherit_xform", inherit);
  return node;
}

// The corners go round the unit square, so the indices 0 1 2 3 make one quad without crossing
// edges.
inline std::vector<OtVector> Square() { return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}; }

}  // namespace procedural_nodes
