#include "plugin/translators/geometry/UvSetBuilder.h"

#include <algorithm>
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

// Past this many bytes a builder's buffers are given back when it ends: a mesh of millions
// of points would otherwise hold them for as long as the thread runs.
constexpr size_t kKeptBytes = size_t{64} << 20;

}  // namespace

UvSetBuilder::Buffers& UvSetBuilder::Kept() {
  thread_local Buffers kept;
  return kept;
}

void UvSetBuilder::ReleaseKeptBuffers() { Kept() = Buffers(); }

size_t UvSetBuilder::Buffers::Bytes() const {
  return keys.capacity() * sizeof(uint64_t) + pointKeys.size * sizeof(uint64_t) +
         (pointIds.size + order.size + ownIds.size) * sizeof(uint32_t);
}

UvSetBuilder::UvSetBuilder(uint32_t faceVertexCount, uint32_t pointCount, uint32_t* indices)
    : _count(faceVertexCount), _pointCount(pointCount), _buffers(std::move(Kept())), _ids(indices) {
  Kept() = Buffers();
  if (!_ids) _ids = _buffers.ownIds.AtLeast(faceVertexCount);
  _buffers.keys.clear();
  _buffers.keys.reserve(pointCount != 0 ? pointCount : faceVertexCount);
  if (pointCount == 0) return;
  // Only the keys need a start value (a buffer taken over holds the last build's); an id is
  // read only where its key was written.
  std::fill_n(_buffers.pointKeys.AtLeast(pointCount), pointCount, uint64_t{0});
  _buffers.pointIds.AtLeast(pointCount);
}

UvSetBuilder::~UvSetBuilder() {
  // A builder that ended meanwhile on this thread (one inside this one's lifetime) may have
  // left its own: the larger set stays.
  const size_t bytes = _buffers.Bytes();
  if (Buffers& kept = Kept(); bytes <= kKeptBytes && bytes > kept.Bytes()) kept = std::move(_buffers);
}

void UvSetBuilder::AddAtPoint(uint32_t point, uint64_t key) {
  _buffers.pointKeys.data[point] = key;
  _buffers.pointIds.data[point] = Add(key);
}

void UvSetBuilder::Build() {
  if (_built) return;
  _built = true;
  std::vector<uint64_t>& sorted = _buffers.keys;
  const size_t count = sorted.size();
  if (count == 0) return;

  // Stable LSD radix sort of (key, id) pairs: keys travel with their ids, so every pass reads
  // sequentially. The digit counts of all passes come from one read (a pass does not change
  // how often a digit occurs); a pass whose digit is the same for every key is skipped. The
  // second key and id buffers are the points' (done with, and about one pair a point on a
  // mesh of continuous UVs, so mostly long enough already).
  std::vector<std::array<uint32_t, kBuckets>> histograms(kPasses);
  for (auto& histogram : histograms) histogram.fill(0);
  for (const uint64_t key : sorted)
    for (int pass = 0; pass < kPasses; ++pass) ++histograms[pass][(key >> (pass * kDigitBits)) & kDigitMask];
  uint32_t* order = _buffers.order.AtLeast(count);
  uint32_t* spareOrder = _buffers.pointIds.AtLeast(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  uint64_t* keys = sorted.data();
  uint64_t* spareKeys = nullptr;
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kDigitBits;
    auto& histogram = histograms[pass];
    if (histogram[(keys[0] >> shift) & kDigitMask] == count) continue;
    if (!spareKeys) spareKeys = _buffers.pointKeys.AtLeast(count);
    uint32_t sum = 0;
    for (uint32_t& bucket : histogram) {
      const uint32_t n = bucket;
      bucket = sum;
      sum += n;
    }
    uint64_t* const to = keys == sorted.data() ? spareKeys : sorted.data();
    for (size_t i = 0; i < count; ++i) {
      const uint64_t key = keys[i];
      const uint32_t at = histogram[(key >> shift) & kDigitMask]++;
      to[at] = key;
      spareOrder[at] = order[i];
    }
    keys = to;
    std::swap(order, spareOrder);
  }

  // Sorted: equal keys are neighbours and become one pair, kept in the pairs' buffer (in
  // place, or from the spare one after an odd number of passes). Each id's rank goes into the
  // id buffer the sort no longer needs.
  uint32_t* const rank = spareOrder;
  uint32_t distinct = 0;
  sorted[0] = keys[0];
  rank[order[0]] = 0;
  for (size_t i = 1; i < count; ++i) {
    if (keys[i] != sorted[distinct]) sorted[++distinct] = keys[i];
    rank[order[i]] = distinct;
  }
  _rank = rank;
  _uniqueCount = distinct + 1;
  sorted.resize(_uniqueCount);
}

void UvSetBuilder::FillIndices(uint32_t* indices) const {
  if (!indices || !_built) return;
  // In the builder's own working array (given at construction) each id becomes its index.
  const uint32_t* const ids = _ids;
  const uint32_t* const rank = _rank;
  for (size_t i = 0, count = _count; i < count; ++i) indices[i] = rank[ids[i]];
}

void UvSetBuilder::FillUnique(OtVector2* pairs) const {
  if (!pairs || !_built) return;
  for (uint32_t i = 0; i < _uniqueCount; ++i) pairs[i] = FromKey(_buffers.keys[i]);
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
