// A mesh's polygons in blocks, with the face-vertex position at which each block's corners
// start, so that an array of one value per face vertex (normals, colours) can be written a
// block at a time on the host's workers: on a big mesh such an array is tens of megabytes of
// new memory, whose first touch costs more than the values written into it. A few writers
// share the blocks, each a run of them in order: more threads touching new pages at once
// wait on each other in the system's page allocation, which costs processor time and, on a
// busy machine, time too.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_thread.h"
#include "plugin/translators/geometry/PolygonWinding.h"

class PolygonBlocks {
public:
  static constexpr Int32 kPolygonsPerBlock = 16384;
  static constexpr Int kWriters = 4;

  // The first `count` polygons (none for a negative count).
  PolygonBlocks(const CPolygon* polygons, Int32 count) : _count(std::max<Int32>(count, 0)) {
    const Int blocks = (_count + kPolygonsPerBlock - 1) / kPolygonsPerBlock;
    _starts.assign(static_cast<size_t>(blocks) + 1, 0);
    ParallelForDynamic(0, blocks, [&](Int block) {
      uint64_t corners = 0;
      for (Int32 i = First(block), end = End(block); i < end; ++i) corners += IsTriangle(polygons[i]) ? 3 : 4;
      _starts[static_cast<size_t>(block) + 1] = corners;
    });
    for (size_t block = 1; block < _starts.size(); ++block) _starts[block] += _starts[block - 1];
  }

  // Runs body(first polygon, end polygon, face-vertex position of the first polygon) for
  // every block, concurrently with itself.
  template <class Body>
  void ForEach(const Body& body) const {
    const Int blocks = static_cast<Int>(_starts.size()) - 1;
    const Int writers = std::min(blocks, kWriters);
    ParallelForDynamic(0, writers, [&](Int writer) {
      for (Int block = writer * blocks / writers, end = (writer + 1) * blocks / writers; block < end; ++block)
        body(First(block), End(block), _starts[static_cast<size_t>(block)]);
    });
  }

  // The polygons in the blocks.
  Int32 PolygonCount() const { return _count; }

  // The face vertices of all the polygons.
  uint64_t FaceVertices() const { return _starts.back(); }

private:
  Int32 First(Int block) const { return static_cast<Int32>(block * kPolygonsPerBlock); }
  Int32 End(Int block) const { return static_cast<Int32>(std::min<Int>((block + 1) * kPolygonsPerBlock, _count)); }

  Int32 _count;
  std::vector<uint64_t> _starts;  // block b's corners start at _starts[b]; the last entry is the total
};
