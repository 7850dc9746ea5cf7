#include "plugin/translators/geometry/UvSetBuilder.h"

#include <array>
#include <utility>

namespace {

float FromOrderKey(uint32_t key) {
  if (key == 0xffffffffu) return std::nanf("");
  const uint32_t bits = (key & 0x80000000u) ? (key & 0x7fffffffu) : ~key;
  return std::bit_cast<float>(bits);
}

OtVector2 FromKey(uint64_t key) {
  return {FromOrderKey(static_cast<uint32_t>(key >> 32)), FromOrderKey(static_cast<uint32_t>(key))};
}

// Radix digits: 8 bits, so that a pass scatters into 256 places, whose lines being written
// (a key's and an id's each) stay in the first-level cache; eight passes cover the 64-bit
// key. With 2048 places (11 bits, six passes) the passes were fewer but each missed the
// cache and took about twice as long in all on a mesh of half a million pairs.
constexpr int kDigitBits = 8;
constexpr int kPasses = 8;
constexpr uint32_t kBuckets = 1u << kDigitBits;
constexpr uint64_t kDigitMask = kBuckets - 1;

}  // namespace

UvSetBuilder::UvSetBuilder(uint32_t faceVertexCount, uint32_t pointCount, uint32_t* indices)
    : _count(faceVertexCount), _pointCount(pointCount), _ids(indices) {
  if (!_ids) {
    _ownIds = std::make_unique_for_overwrite<uint32_t[]>(faceVertexCount);
    _ids = _ownIds.get();
  }
  _keys.reserve(pointCount != 0 ? pointCount : faceVertexCount);
  if (pointCount == 0) return;
  // Only the keys need a start value; an id is read only where its key was written.
  _pointKeys = std::make_unique<uint64_t[]>(pointCount);
  _pointIds = std::make_unique_for_overwrite<uint32_t[]>(pointCount);
}

void UvSetBuilder::AddAtPoint(uint32_t point, uint64_t key) {
  _pointKeys[point] = key;
  _pointIds[point] = Add(key);
}

void UvSetBuilder::Build() {
  if (_built) return;
  _built = true;
  const size_t count = _keys.size();
  // The sort's second key and id buffers are the points' last pairs and ids where they are
  // long enough (done with, and about one pair a point on a mesh of continuous UVs): on a big
  // mesh each is megabytes of new pages otherwise, first touched and given back on every export.
  std::unique_ptr<uint64_t[]> keyScratch;
  std::unique_ptr<uint32_t[]> orderScratch;
  if (count <= _pointCount) {
    keyScratch = std::move(_pointKeys);
    orderScratch = std::move(_pointIds);
  }
  _pointKeys.reset();
  _pointIds.reset();
  if (count == 0) return;

  // Stable LSD radix sort of (key, id) pairs: keys travel with their ids, so every pass reads
  // sequentially. The digit counts of all passes come from one read (a pass does not change
  // how often a digit occurs); a pass whose digit is the same for every key is skipped.
  std::vector<std::array<uint32_t, kBuckets>> histograms(kPasses);
  for (auto& histogram : histograms) histogram.fill(0);
  for (const uint64_t key : _keys)
    for (int pass = 0; pass < kPasses; ++pass) ++histograms[pass][(key >> (pass * kDigitBits)) & kDigitMask];
  auto order = std::make_unique_for_overwrite<uint32_t[]>(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  uint64_t* keys = _keys.data();
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kDigitBits;
    auto& histogram = histograms[pass];
    if (histogram[(keys[0] >> shift) & kDigitMask] == count) continue;
    if (!keyScratch) keyScratch = std::make_unique_for_overwrite<uint64_t[]>(count);
    if (!orderScratch) orderScratch = std::make_unique_for_overwrite<uint32_t[]>(count);
    uint32_t sum = 0;
    for (uint32_t& bucket : histogram) {
      const uint32_t n = bucket;
      bucket = sum;
      sum += n;
    }
    uint64_t* const to = keys == _keys.data() ? keyScratch.get() : _keys.data();
    for (size_t i = 0; i < count; ++i) {
      const uint64_t key = keys[i];
      const uint32_t at = histogram[(key >> shift) & kDigitMask]++;
      to[at] = key;
      orderScratch[at] = order[i];
    }
    keys = to;
    order.swap(orderScratch);
  }

  // Sorted: equal keys are neighbours and become one pair, kept in _keys (in place, or from
  // the scratch buffer after an odd number of passes). Each id's rank goes into the id
  // buffer the sort no longer needs.
  _rank = orderScratch ? std::move(orderScratch) : std::make_unique_for_overwrite<uint32_t[]>(count);
  uint32_t distinct = 0;
  _keys[0] = keys[0];
  _rank[order[0]] = 0;
  for (size_t i = 1; i < count; ++i) {
    if (keys[i] != _keys[distinct]) _keys[++distinct] = keys[i];
    _rank[order[i]] = distinct;
  }
  _uniqueCount = distinct + 1;
  _keys.resize(_uniqueCount);
}

void UvSetBuilder::FillIndices(uint32_t* indices) const {
  if (!indices || !_built) return;
  // In the builder's own working array (given at construction) each id becomes its index.
  const uint32_t* const ids = _ids;
  const uint32_t* const rank = _rank.get();
  for (size_t i = 0, count = _count; i < count; ++i) indices[i] = rank[ids[i]];
}

void UvSetBuilder::FillUnique(OtVector2* pairs) const {
  if (!pairs || !_built) return;
  for (uint32_t i = 0; i < _uniqueCount; ++i) pairs[i] = FromKey(_keys[i]);
}

std::vector<uint32_t> UvSetBuilder::Indices() const {
  std::vector<uint32_t> indices(_built ? _count : 0);
  FillIndices(indices.data());
  return indices;
}

std::vector<OtVector2> UvSetBuilder::Unique() const {
  std::vector<OtVector2> pairs(_uniqueCount);
  FillUnique(pairs.data());
  return pairs;
}
