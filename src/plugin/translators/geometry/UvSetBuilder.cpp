#include "plugin/translators/geometry/UvSetBuilder.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

UvSetBuilder::UvSetBuilder(uint32_t faceVertexCount)
    : _count(faceVertexCount), _keys(std::make_unique_for_overwrite<uint64_t[]>(faceVertexCount)) {}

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

OtVector2 FromKey(uint64_t key) {
  return {FromOrderKey(static_cast<uint32_t>(key >> 32)), FromOrderKey(static_cast<uint32_t>(key))};
}

// Radix digits: 11 bits, so that a pass scatters into 2048 places (cache and TLB friendly)
// and six passes cover the 64-bit key.
constexpr int kDigitBits = 11;
constexpr int kPasses = 6;
constexpr uint32_t kBuckets = 1u << kDigitBits;
constexpr uint64_t kDigitMask = kBuckets - 1;

}  // namespace

void UvSetBuilder::Set(uint32_t position, float u, float v) {
  if (position >= _count) return;
  _keys[position] = (static_cast<uint64_t>(OrderKey(u)) << 32) | OrderKey(v);
}

void UvSetBuilder::Build() {
  const size_t count = _count;
  _uniqueCount = 0;
  _order = std::make_unique_for_overwrite<uint32_t[]>(count);
  if (count == 0) return;

  // Stable LSD radix sort of (key, position) pairs: keys travel with their positions, so
  // every pass reads sequentially. The digit counts of all passes come from one read (a
  // pass does not change how often a digit occurs); a pass whose digit is the same for
  // every key is skipped. Until the first pass runs, the order is the positions themselves.
  std::vector<std::array<uint32_t, kBuckets>> histograms(kPasses);
  for (auto& histogram : histograms) histogram.fill(0);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t key = _keys[i];
    for (int pass = 0; pass < kPasses; ++pass) ++histograms[pass][(key >> (pass * kDigitBits)) & kDigitMask];
  }
  std::unique_ptr<uint64_t[]> keyScratch;
  std::unique_ptr<uint32_t[]> orderScratch;
  bool identity = true;
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kDigitBits;
    auto& histogram = histograms[pass];
    if (histogram[(_keys[0] >> shift) & kDigitMask] == count) continue;
    if (!keyScratch) {
      keyScratch = std::make_unique_for_overwrite<uint64_t[]>(count);
      orderScratch = std::make_unique_for_overwrite<uint32_t[]>(count);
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
      orderScratch[to] = identity ? static_cast<uint32_t>(i) : _order[i];
    }
    identity = false;
    _keys.swap(keyScratch);
    _order.swap(orderScratch);
  }
  if (identity) std::iota(_order.get(), _order.get() + count, 0u);

  // Sorted: equal keys are neighbours.
  uint32_t distinct = 1;
  for (size_t i = 1; i < count; ++i) distinct += _keys[i] != _keys[i - 1];
  _uniqueCount = distinct;
}

void UvSetBuilder::FillIndices(uint32_t* indices) const {
  if (!indices || !_order || _count == 0) return;
  uint32_t index = 0;
  indices[_order[0]] = 0;
  for (size_t i = 1; i < _count; ++i) {
    index += _keys[i] != _keys[i - 1];
    indices[_order[i]] = index;
  }
}

void UvSetBuilder::FillUnique(OtVector2* pairs) const {
  if (!pairs || !_order || _count == 0) return;
  *pairs++ = FromKey(_keys[0]);
  for (size_t i = 1; i < _count; ++i)
    if (_keys[i] != _keys[i - 1]) *pairs++ = FromKey(_keys[i]);
}

std::vector<uint32_t> UvSetBuilder::Indices() const {
  std::vector<uint32_t> indices(_order ? _count : 0);
  FillIndices(indices.data());
  return indices;
}

std::vector<OtVector2> UvSetBuilder::Unique() const {
  std::vector<OtVector2> pairs(_uniqueCount);
  FillUnique(pairs.data());
  return pairs;
}
