/*
 * Merges equal UV pairs of face vertices into a list of unique pairs and one index per face
 * vertex. Set() packs each pair into a 64-bit key whose integer order is the order of the floats,
 * u before v. Build() must follow the last Set(): it sorts the positions by key and walks them
 * once.
 */
#include "plugin/translators/UvSetBuilder.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

UvSetBuilder::UvSetBuilder(uint32_t faceVertexCount) : _keys(faceVertexCount, 0) {}

// For example 1.0 (0x3f800000) becomes 0xbf800000 and -1.0 (0xbf800000) becomes 0x407fffff, so
// unsigned comparison puts -1.0 first. Every NaN gets the same key and so merges with the others.
uint32_t UvSetBuilder::OrderKey(float value) {
  if (std::isnan(value)) return 0xffffffffu;  // after +infinity (0xff800000)
  if (value == 0.0f) value = 0.0f;           // −0.0 joins 0.0
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  // Negative values: larger magnitude sorts first; positive values above every negative.
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

namespace {

// Exact inverse of OrderKey, except that -0.0 comes back as 0.0 and a NaN loses its payload.
float FromOrderKey(uint32_t key) {
  if (key == 0xffffffffu) return std::nanf("");
  const uint32_t bits = (key & 0x80000000u) ? (key & 0x7fffffffu) : ~key;
  return std::bit_cast<float>(bits);
}

}  // namespace

void UvSetBuilder::Set(uint32_t position, float u, float v) {
  if (position >= _keys.size()) return;
  _keys[position] = (static_cast<uint64_t>(OrderKey(u)) << 32) | OrderKey(v);
}

void UvSetBuilder::Build() {
  const size_t count = _keys.size();
  _indices.assign(count, 0);
  _unique.clear();
  if (count == 0) return;

  // Stable LSD radix sort of face-vertex positions by key, 16 bits per pass; passes whose
  // digit is the same for every key are skipped.
  std::vector<uint32_t> order(count), scratch(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  std::vector<uint32_t> histogram(65536);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(histogram.begin(), histogram.end(), 0u);
    for (uint64_t key : _keys) ++histogram[(key >> shift) & 0xffff];
    // One bucket holding every key means the pass would not change the order. With v at 0.0
    // everywhere, both low passes are skipped.
    if (histogram[(_keys[0] >> shift) & 0xffff] == count) continue;
    uint32_t sum = 0;
    // Counts turn into start offsets: 2, 0, 3 becomes 0, 2, 2.
    for (uint32_t& bucket : histogram) {
      const uint32_t n = bucket;
      bucket = sum;
      sum += n;
    }
    // Positions are visited in their current order, so ties keep the order of the earlier passes,
    // on which the sort depends.
    for (uint32_t position : order) scratch[histogram[(_keys[position] >> shift) & 0xffff]++] = position;
    order.swap(scratch);
  }
  scratch = {};

  uint64_t previous = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t key = _keys[order[i]];
    // The first key always opens a pair, since previous starts at 0, which is itself a possible
    // key value.
    if (i == 0 || key != previous) {
      _unique.push_back({FromOrderKey(static_cast<uint32_t>(key >> 32)), FromOrderKey(static_cast<uint32_t>(key))});
      previous = key;
    }
    // Equal keys are adjacent after the sort, so the last unique pair is the one this position
    // uses.
    _indices[order[i]] = static_cast<uint32_t>(_unique.size() - 1);
  }
}
