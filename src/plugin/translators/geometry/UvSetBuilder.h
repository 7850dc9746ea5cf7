// De-duplication of one UV set: the (u, v) of every face vertex become an index per face
// vertex into a list of distinct pairs, sorted by u, then v.
//
// Ordering of the values: numbers ascending, −0.0 and 0.0 one value, every NaN one value
// placed after +infinity (a NaN compares equal to nothing, which would break any ordering
// taken from float comparisons).
//
// Cost: face vertices at a known point first try the pair last seen at that point; on a mesh
// whose UVs are continuous away from seams most find it there, in memory that follows the
// mesh. Only the pairs not found so (about one per point) are sorted, by a radix sort over
// 64-bit keys that reads and writes in sequence, and equal neighbours become one pair. Where
// u and v each take at most a few thousand distinct values (grids and regular projections),
// each pair's key is the two values' ranks among their axis's: where the pairs fill much of
// the grid of those values a table of its cells ranks them without a sort, elsewhere the short
// keys are sorted in two or three passes instead of up to eight. 4
// bytes per face vertex (none with the caller's index array to work in), 12 per point and
// about 12 per sorted pair while building (the sort works in the points' buffers once they
// are done with); the results go straight into the caller's arrays. A builder takes its
// buffers over from the last one to end on the same thread, and hands them on in turn: a
// render's meshes are exported one after another, and on a big mesh new buffers are
// megabytes of new pages, whose first touch and release cost about as much as the sort
// that works in them.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ox/types.h"

class UvSetBuilder {
public:
  // Room for `faceVertexCount` pairs; every one of them is to be Set, once, before Build.
  // Face vertices may name one of `pointCount` points. `indices`, when given, is the array
  // of faceVertexCount values FillIndices will fill (once): the builder works in it meanwhile
  // instead of in a buffer of its own.
  explicit UvSetBuilder(uint32_t faceVertexCount, uint32_t pointCount = 0, uint32_t* indices = nullptr);
  ~UvSetBuilder();
  UvSetBuilder(const UvSetBuilder&) = delete;
  UvSetBuilder& operator=(const UvSetBuilder&) = delete;
  // Gives back the buffers the last builder to end on this thread left for the next one.
  static void ReleaseKeptBuffers();

  // The pair of face vertex `position` (already in renderer convention).
  void Set(uint32_t position, float u, float v) {
    if (position < _count && !_built) _ids[position] = Add(Key(u, v));
  }
  // The same for a face vertex at `point` (below the point count given at construction).
  void Set(uint32_t position, uint32_t point, float u, float v) {
    if (point >= _pointCount) return Set(position, u, v);
    if (position >= _count || _built) return;
    const uint64_t key = Key(u, v);
    // A new pair at the point is the rare case (about once a point): out of line, so that
    // the common one stays small enough to be inlined where the face vertices are read.
    if (_buffers.pointKeys.data[point] != key) [[unlikely]]
      AddAtPoint(point, key);
    _ids[position] = _buffers.pointIds.data[point];
  }

  // Sets face vertices 0, 1, 2, ... in turn, for a caller that reads them in that order:
  // visit(put) calls put(point, u, v) once for each, as the Set above. The builder's state
  // stays in locals meanwhile: a store through the caller's index array could otherwise be
  // taken to change it, and every pair would read it again. The number set; pairs past the
  // count given at construction are dropped.
  template <class Visit>
  uint32_t SetInOrder(const Visit& visit) {
    uint32_t at = 0;
    if (_built) return at;
    uint32_t* const ids = _ids;
    const uint64_t* const pointKeys = _buffers.pointKeys.data.get();
    const uint32_t* const pointIds = _buffers.pointIds.data.get();
    const uint32_t count = _count, points = _pointCount;
    visit([&](uint32_t point, float u, float v) {
      if (at >= count) return;
      const uint64_t key = Key(u, v);
      if (point >= points) {
        ids[at++] = Add(key);
        return;
      }
      if (pointKeys[point] != key) [[unlikely]]
        AddAtPoint(point, key);
      ids[at++] = pointIds[point];
    });
    return at;
  }

  // Sorts; then the indices and the distinct pairs give the result.
  void Build();
  // Number of distinct pairs (after Build).
  uint32_t UniqueCount() const { return _uniqueCount; }
  // The uvIndex of every face vertex, into a caller's array of faceVertexCount values.
  void FillIndices(uint32_t* indices) const;
  // The distinct pairs, sorted, into a caller's array of UniqueCount values.
  void FillUnique(OtVector2* pairs) const;
  std::vector<uint32_t> Indices() const;
  std::vector<OtVector2> Unique() const;

  // The order key of one value.
  static uint32_t OrderKey(float value) {
    if (std::isnan(value)) return 0xffffffffu;  // after +infinity (0xff800000)
    // −0.0 joins 0.0 (−0.0 + 0.0 is 0.0; every other value stays as it is).
    const uint32_t bits = std::bit_cast<uint32_t>(value + 0.0f);
    // Negative values: larger magnitude sorts first (every bit flipped); positive values
    // above every negative (the sign bit set).
    return bits ^ ((0u - (bits >> 31)) | 0x80000000u);
  }

private:
  static uint64_t Key(float u, float v) { return (static_cast<uint64_t>(OrderKey(u)) << 32) | OrderKey(v); }
  // The pair as the last one seen at the point, and as a pair to sort.
  void AddAtPoint(uint32_t point, uint64_t key);
  // A pair to sort; its id (place in arrival order).
  uint32_t Add(uint64_t key) {
    _buffers.keys.push_back(key);
    return static_cast<uint32_t>(_buffers.keys.size() - 1);
  }

  // A buffer of `size` values, made anew only when more are asked for.
  template <class T>
  struct Buffer {
    std::unique_ptr<T[]> data;
    size_t size = 0;
    T* AtLeast(size_t n) {
      if (size < n) {
        data.reset();
        data = std::make_unique_for_overwrite<T[]>(n);
        size = n;
      }
      return data.get();
    }
  };
  // Every buffer a build works in, handed from one builder to the next on a thread.
  struct Buffers {
    std::vector<uint64_t> keys;  // pairs by id; after Build: the distinct ones, sorted
    // The last pair seen at each point (key 0: none yet; an order key is never below
    // 0x007fffff, so no pair has key 0) and its id; in Build the sort's second key and id
    // buffers, the id buffer then each id's place among the distinct pairs.
    Buffer<uint64_t> pointKeys;
    Buffer<uint32_t> pointIds;
    Buffer<uint32_t> order;   // in Build: the ids in the order of their keys
    Buffer<uint32_t> ownIds;  // per face vertex, without the caller's index array
    // For a set whose u and v take few distinct values each (a grid, a projection of a
    // regular mesh): the values' hash tables, then each slot's rank among its axis's values;
    // and the pairs' short keys (the two ranks) with the sort's second buffer. The grid's
    // cell table is the order buffer.
    Buffer<uint32_t> axisValues;
    Buffer<uint32_t> axisRanks;
    Buffer<uint32_t> shortKeys;
    size_t Bytes() const;
  };
  // This thread's buffers, left by the last builder to end on it.
  static Buffers& Kept();
  // Build by the pairs' short keys, when each axis takes few enough distinct values; false
  // (the pairs left as they were, for the long keys' sort) otherwise.
  bool BuildByRanks(size_t count);

  uint32_t _count = 0;
  uint32_t _pointCount = 0;
  bool _built = false;
  uint32_t _uniqueCount = 0;
  Buffers _buffers;
  uint32_t* _ids = nullptr;         // per face vertex: the id of its pair
  const uint32_t* _rank = nullptr;  // after Build: each id's place among the distinct pairs
};
