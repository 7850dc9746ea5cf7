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

// The short keys' limits: at most kAxisValues distinct values on an axis, found in a table of
// four times as many slots (a slot fits in 16 bits of the pairs' slot numbers); and below
// kShortSortPairs pairs clearing the tables would cost more than the sort saves.
constexpr uint32_t kAxisSlotBits = 14;
constexpr uint32_t kAxisSlots = 1u << kAxisSlotBits;
constexpr uint32_t kAxisValues = kAxisSlots / 4;
constexpr size_t kShortSortPairs = 16384;

}  // namespace

UvSetBuilder::Buffers& UvSetBuilder::Kept() {
  thread_local Buffers kept;
  return kept;
}

void UvSetBuilder::ReleaseKeptBuffers() { Kept() = Buffers(); }

size_t UvSetBuilder::Buffers::Bytes() const {
  return keys.capacity() * sizeof(uint64_t) + pointKeys.size * sizeof(uint64_t) +
         (pointIds.size + order.size + ownIds.size + axisValues.size + axisRanks.size + shortKeys.size) *
             sizeof(uint32_t);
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
  if (count == 0 || BuildByRanks(count)) return;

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

bool UvSetBuilder::BuildByRanks(size_t count) {
  if (count < kShortSortPairs) return false;
  // Each pair's two values are found (or entered) in their axis's table, and the pair notes
  // both slots; on the first value past an axis's limit the 64-bit sort takes over. An order
  // key is never 0, so 0 marks an empty slot.
  uint32_t* const tables = _buffers.axisValues.AtLeast(2 * kAxisSlots);
  std::fill_n(tables, 2 * kAxisSlots, 0u);
  uint32_t found[2] = {0, 0};
  auto slotOf = [&](int axis, uint32_t value) -> uint32_t {
    uint32_t* const table = tables + axis * kAxisSlots;
    for (uint32_t slot = (value * 0x9e3779b1u) >> (32 - kAxisSlotBits);; slot = (slot + 1) & (kAxisSlots - 1)) {
      const uint32_t held = table[slot];
      if (held == value) return slot;
      if (held == 0) {
        if (++found[axis] > kAxisValues) return kAxisSlots;
        table[slot] = value;
        return slot;
      }
    }
  };
  const uint64_t* const keys = _buffers.keys.data();
  uint32_t* shortKeys = _buffers.shortKeys.AtLeast(2 * count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = slotOf(0, static_cast<uint32_t>(keys[i] >> 32));
    const uint32_t v = slotOf(1, static_cast<uint32_t>(keys[i]));
    if (u == kAxisSlots || v == kAxisSlots) return false;
    shortKeys[i] = (u << 16) | v;
  }

  // Each axis's values in order: a slot's rank, and the value of each rank.
  uint32_t* const ranks = _buffers.axisRanks.AtLeast(2 * kAxisSlots);
  std::vector<uint64_t> byRank[2];
  for (int axis = 0; axis < 2; ++axis) {
    const uint32_t* const table = tables + axis * kAxisSlots;
    byRank[axis].reserve(found[axis]);
    for (uint32_t slot = 0; slot < kAxisSlots; ++slot)
      if (table[slot] != 0) byRank[axis].push_back((static_cast<uint64_t>(table[slot]) << 32) | slot);
    std::sort(byRank[axis].begin(), byRank[axis].end());
    for (uint32_t rank = 0; rank < found[axis]; ++rank)
      ranks[axis * kAxisSlots + static_cast<uint32_t>(byRank[axis][rank])] = rank;
  }
  std::vector<uint64_t>& sorted = _buffers.keys;
  auto valuesKey = [&](uint32_t uRank, uint32_t vRank) {
    return (byRank[0][uRank] & 0xffffffff00000000u) | (byRank[1][vRank] >> 32);
  };
  // Where the pairs fill much of the grid of the two axes' values (as on a grid mesh, about
  // one pair a cell), a table of the cells replaces the sort: each pair marks its cell, the
  // marked cells in order are the distinct pairs, and each pair's rank is its cell's.
  const uint64_t cells = uint64_t{found[0]} * found[1];
  if (cells <= 2 * count) {
    uint32_t* const cellRank = _buffers.order.AtLeast(cells);
    std::fill_n(cellRank, cells, 0u);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t slots = shortKeys[i];
      const uint32_t cell = ranks[slots >> 16] * found[1] + ranks[kAxisSlots + (slots & 0xffffu)];
      shortKeys[i] = cell;
      cellRank[cell] = 1;
    }
    uint32_t distinct = 0;
    for (uint32_t u = 0, cell = 0; u < found[0]; ++u)
      for (uint32_t v = 0; v < found[1]; ++v, ++cell)
        if (cellRank[cell] != 0) {
          sorted[distinct] = valuesKey(u, v);
          cellRank[cell] = distinct++;
        }
    uint32_t* const rank = _buffers.pointIds.AtLeast(count);
    for (size_t i = 0; i < count; ++i) rank[i] = cellRank[shortKeys[i]];
    _rank = rank;
    _uniqueCount = distinct;
    sorted.resize(_uniqueCount);
    return true;
  }

  // The short key: u's rank above v's, in as few bits as the ranks need.
  const int vBits = std::bit_width(found[1] - 1);
  const int bits = vBits + std::bit_width(found[0] - 1);
  std::array<std::array<uint32_t, kBuckets>, 3> histograms{};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t slots = shortKeys[i];
    const uint32_t key = (ranks[slots >> 16] << vBits) | ranks[kAxisSlots + (slots & 0xffffu)];
    shortKeys[i] = key;
    for (int pass = 0; pass < 3; ++pass) ++histograms[pass][(key >> (pass * kDigitBits)) & kDigitMask];
  }

  // The same stable radix sort as the long keys', over the short keys' few digits.
  uint32_t* order = _buffers.order.AtLeast(count);
  uint32_t* spareOrder = _buffers.pointIds.AtLeast(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  uint32_t* spareKeys = shortKeys + count;
  for (int pass = 0; pass * kDigitBits < bits; ++pass) {
    const int shift = pass * kDigitBits;
    auto& histogram = histograms[pass];
    if (histogram[(shortKeys[0] >> shift) & kDigitMask] == count) continue;
    uint32_t sum = 0;
    for (uint32_t& bucket : histogram) {
      const uint32_t n = bucket;
      bucket = sum;
      sum += n;
    }
    for (size_t i = 0; i < count; ++i) {
      const uint32_t key = shortKeys[i];
      const uint32_t at = histogram[(key >> shift) & kDigitMask]++;
      spareKeys[at] = key;
      spareOrder[at] = order[i];
    }
    std::swap(shortKeys, spareKeys);
    std::swap(order, spareOrder);
  }

  // Equal neighbours become one pair, its long key made again from the two ranks' values.
  const uint32_t vMask = (1u << vBits) - 1;
  auto longKey = [&](uint32_t key) { return valuesKey(key >> vBits, key & vMask); };
  uint32_t* const rank = spareOrder;
  uint32_t distinct = 0;
  sorted[0] = longKey(shortKeys[0]);
  rank[order[0]] = 0;
  for (size_t i = 1; i < count; ++i) {
    if (shortKeys[i] != shortKeys[i - 1]) sorted[++distinct] = longKey(shortKeys[i]);
    rank[order[i]] = distinct;
  }
  _rank = rank;
  _uniqueCount = distinct + 1;
  sorted.resize(_uniqueCount);
  return true;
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
