#include "plugin/translators/geometry/UvSetBuilder.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

UvSetBuilder::UvSetBuilder(uint32_t faceVertexCount) : _keys(faceVertexCount, 0) {}

uint32_t UvSetBuilder::OrderKey(float value) {
  if (std::isnan(value)) return 0xffffffffu;  // after +infinity (0xff800000)
  if (value == 0.0f) value = 0.0f;           // −0.0 joins 0.0
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  // Negative values: larger magnitude sorts first; positive values above every negative.
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

namespace {

float FromOrderKey(uint32_t key) {
  if (key == 0xffffffffu) return std::nanf("");
  const uint32_t bits = (key & 0x80000000u) ? (key & 0x7fffffffu) : ~key;
  return std::bit_cast<float>(bits);
}

// Radix digits: 11 bits, so that a pass scatters into 2048 places (cache and TLB friendly)
// and six passes cover the 64-bit key.
constexpr int kDigitBits = 11;
constexpr int kPasses = 6;
constexpr uint32_t kBuckets = 1u << kDigitBits;
constexpr uint64_t kDigitMask = kBuckets - 1;

}  // namespace

void UvSetBuilder::Set(uint32_t position, float u, float v) {
  if (position >= _keys.size()) return;
  _keys[position] = (static_cast<uint64_t>(OrderKey(u)) << 32) | OrderKey(v);
}

void UvSetBuilder::Build() {
  const size_t count = _keys.size();
  _unique.clear();
  _order.assign(count, 0);
  if (count == 0) return;
  std::iota(_order.begin(), _order.end(), 0u);

  // Stable LSD radix sort of (key, position) pairs: keys travel with their positions, so
  // every pass reads sequentially. The digit counts of all passes come from one read (a
  // pass does not change how often a digit occurs); a pass whose digit is the same for
  // every key is skipped.
  std::vector<std::array<uint32_t, kBuckets>> histograms(kPasses);
  for (auto& histogram : histograms) histogram.fill(0);
  for (uint64_t key : _keys)
    for (int pass = 0; pass < kPasses; ++pass) ++histograms[pass][(key >> (pass * kDigitBits)) & kDigitMask];
  std::vector<uint64_t> keyScratch;
  std::vector<uint32_t> orderScratch;
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kDigitBits;
    auto& histogram = histograms[pass];
    if (histogram[(_keys[0] >> shift) & kDigitMask] == count) continue;
    if (keyScratch.empty()) {
      keyScratch.resize(count);
      orderScratch.resize(count);
    }
    uint32_t sum = 0;
    for (uint32_t& bucket : histogram) {
      const uint32_t n = bucket;
      bucket = sum;
      sum += n;
    }
    for (size_t i = 0; i < count; ++i) {
      const uint64_t key = _keys[i];
      const uint32_t to = histogram[(key >> shift) & kDigitMask]++;
      keyScratch[to] = key;
      orderScratch[to] = _order[i];
    }
    _keys.swap(keyScratch);
    _order.swap(orderScratch);
  }
  keyScratch = {};
  orderScratch = {};

  // Sorted: equal keys are neighbours. _keys[i] becomes the index of its distinct pair.
  uint64_t previous = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t key = _keys[i];
    if (i == 0 || key != previous) {
      _unique.push_back({FromOrderKey(static_cast<uint32_t>(key >> 32)), FromOrderKey(static_cast<uint32_t>(key))});
      previous = key;
    }
    _keys[i] = _unique.size() - 1;
  }
}

void UvSetBuilder::FillIndices(uint32_t* indices) const {
  if (!indices) return;
  for (size_t i = 0; i < _order.size(); ++i) indices[_order[i]] = static_cast<uint32_t>(_keys[i]);
}

std::vector<uint32_t> UvSetBuilder::Indices() const {
  std::vector<uint32_t> indices(_order.size());
  FillIndices(indices.data());
  return indices;
}
