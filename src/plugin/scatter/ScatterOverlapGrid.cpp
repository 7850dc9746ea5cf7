/*
 * Thins out scattered points so that none kept overlaps another under the chosen method, then
 * generates more to replace the losses. Each point gets a box; the grid is sized once from the
 * first set of boxes, and points are then tested in order against accepted boxes in the cells they
 * touch. Boxes are numbered by a running test index that goes on through the refill batches, so
 * boxes, cell entries and tests all refer to the same numbering. The order is reset, choose a
 * method, fill boxes, build, test; each later batch only fills and tests.
 */
#include "plugin/scatter/ScatterOverlapGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "c4d_baseobject.h"
#include "plugin/scatter/ScatterGenerator.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/ScatterPointData.h"

namespace {

constexpr Int32 kMaxCellsPerAxis = 1000;
constexpr Float64 kHopeless = 0.95;  // share of dropped points at which refilling stops
constexpr size_t kCellsPerBox = 3;
constexpr UInt32 kLookAhead = 8;  // points

Float64 Component(const Vector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The test is exact, so axes that differ by rounding alone count as not parallel and take the
// slower route over the corners.
bool Parallel(const Vector& a, const Vector& b) {
  const Vector c = Cross(a, b);
  return c.x == 0.0 && c.y == 0.0 && c.z == 0.0;
}

}  // namespace

// With one cell per axis and a scale of 0, CellIndex maps every value to cell 0, and without a
// method Overlap reports nothing.
void ScatterOverlapGrid::Reset() {
  _method = 0;
  _halfRadius = _radiusSquared = 0.0;
  _scaleMode = 0;
  _sphereOnly = false;
  _shapes.clear();
  _boxes.clear();
  _cellEntries.clear();
  _cellHeads.Clear(0);
  for (int a = 0; a < 3; ++a) {
    _minimum[a] = _maximum[a] = _cellsPerUnit[a] = 0.0;
    _cells[a] = 1;
  }
}

// Cubes of half the radius to each side are enough to find all pairs: with radius 10, points at 0
// and 9 get the spans -5 to 5 and 4 to 14, which meet and so share a cell. The squared distance
// then decides, 81 against 100.
void ScatterOverlapGrid::SetRadius(Float64 radius) {
  _method = kRadius;
  _halfRadius = 0.5 * radius;
  _radiusSquared = radius * radius;
}

// In scale modes 1 to 3 the inner spheres alone decide; the box axes are not looked at.
void ScatterOverlapGrid::SetShapeBounds(std::vector<ScatterShapeBounds> shapes, Int32 scaleMode) {
  _method = kShapeBounds;
  _shapes = std::move(shapes);
  _scaleMode = scaleMode;
  _sphereOnly = scaleMode >= 1 && scaleMode <= 3;
}

void ScatterOverlapGrid::FillPointBoxes(const ScatterPointData& points, size_t first) {
  if (_method == kRadius) {
    FillCubeBoxes(points, _halfRadius, _boxes, first);
  } else if (_method == kShapeBounds) {
    // Boxes are written from test index first on, so those of earlier batches stay valid for the
    // entries that point to them.
    FillShapeBoxes(points, _shapes, _scaleMode, _boxes, first);
  } else if (_boxes.size() < first + points.count) {
    _boxes.resize(first + points.count);
  }
}

void ScatterOverlapGrid::Bounds(size_t t, Vector& lo, Vector& hi) const {
  lo = _boxes[t].minimum;
  hi = _boxes[t].maximum;
}

// Needs the first boxes filled and has to run before TestAndInsert. It is not repeated for refill
// batches, since new cell sizes would invalidate the keys already stored.
void ScatterOverlapGrid::Build() {
  const size_t count = _boxes.size();
  // A box is about as large as half a cell: it touches about three cells. Sized for that
  // from the start, neither the table nor the entries grow through copies at a million points.
  _cellHeads.Clear(kCellsPerBox * count);
  _cellEntries.clear();
  _cellEntries.reserve(kCellsPerBox * count);
  if (count == 0) return;
  Float64 largest[3] = {0.0, 0.0, 0.0};
  for (int a = 0; a < 3; ++a) _minimum[a] = std::numeric_limits<Float64>::max();
  for (int a = 0; a < 3; ++a) _maximum[a] = std::numeric_limits<Float64>::lowest();
  for (size_t t = 0; t < count; ++t) {
    Vector lo, hi;
    Bounds(t, lo, hi);
    // The extent spans the corners (single precision).
    const Vector* corners = _boxes[t].corners;
    for (int k = 0; k < 8; ++k)
      for (int a = 0; a < 3; ++a) {
        const Float64 value = static_cast<Float32>(Component(corners[k], a));
        _minimum[a] = std::min(_minimum[a], value);
        _maximum[a] = std::max(_maximum[a], value);
      }
    for (int a = 0; a < 3; ++a) largest[a] = std::max(largest[a], Component(hi, a) - Component(lo, a));
  }
  for (int a = 0; a < 3; ++a) _cellsPerUnit[a] = 0.0;
  // Boxes without any size give no measure for a cell, so all points share a single one.
  if (largest[0] == 0.0 && largest[1] == 0.0 && largest[2] == 0.0) {
    _cells[0] = _cells[1] = _cells[2] = 1;
    return;
  }
  for (int a = 0; a < 3; ++a) {
    // A cell is at least twice as wide as the largest box, so a box of this set spans about two
    // cells per axis at most. An extent of 100 with a largest box of 10 gives 5 cells of 20 and a
    // scale of 0.05. The limit is applied before the cast, so a huge quotient cannot overflow the
    // integer.
    const Float64 n = largest[a] > 0.0 ? (_maximum[a] - _minimum[a]) / (2.0 * largest[a]) : 0.0;
    _cells[a] = std::clamp(static_cast<Int32>(std::min(n, Float64(kMaxCellsPerAxis))), 1, kMaxCellsPerAxis);
    const Float64 extent = _maximum[a] - _minimum[a];
    if (extent > 0.0) _cellsPerUnit[a] = _cells[a] / extent;
  }
}

Int32 ScatterOverlapGrid::CellIndex(Float64 value, int axis) const {
  // Any monotonic mapping puts boxes that touch into a shared cell; boxes of later batches
  // may lie outside the extent: they go to the border cells.
  const Float64 index = std::trunc((value - _minimum[axis]) * _cellsPerUnit[axis]);
  // Written as a negation so that NaN also lands in cell 0. With minimum 0, scale 0.05 and 5
  // cells, 47 goes to cell 2, and the maximum 100 would give 5 and is held at 4.
  if (!(index > 0.0)) return 0;
  return static_cast<Int32>(std::min(index, Float64(_cells[axis] - 1)));
}

bool ScatterOverlapGrid::Overlap(size_t t, size_t other) const {
  // The comparison is strict: points exactly one radius apart are both kept.
  if (_method == kRadius) return (_boxes[t].centre - _boxes[other].centre).GetSquaredLength() < _radiusSquared;
  if (_method != kShapeBounds) return false;
  return OverlapBoxes(_boxes[t], _boxes[other]);
}

// Goes from cheap to costly: overlapping inner spheres prove a hit, separate outer spheres prove a
// miss, and only pairs in between reach the axes. Just the three normals of the first box are
// tried, so a true result means that none of these separates the pair.
bool ScatterOverlapGrid::OverlapBoxes(const ScatterPointBox& box, const ScatterPointBox& other) const {
  const Float64 d2 = (box.centre - other.centre).GetSquaredLength();
  const Float64 inner = box.innerRadius + other.innerRadius;
  if (inner * inner > d2) return true;
  if (_sphereOnly) return false;
  const Float64 outer = box.outerRadius + other.outerRadius;
  if (d2 > outer * outer) return false;
  for (int n = 0; n < 3; ++n) {
    const Vector& normal = box.normals[n];
    Float64 lo = 0.0, hi = 0.0;
    bool stored = false;
    // For a parallel axis the other box's stored extents replace eight projections. This relies on
    // normals of equal length. Extents 2 to 5 along an opposite normal become -5 to -2 along this
    // one.
    for (int m = 0; m < 3 && !stored; ++m)
      if (Parallel(other.normals[m], normal)) {
        // A box turned half round has its normal the other way: its extent runs mirrored.
        const bool opposite = Dot(other.normals[m], normal) < 0.0;
        lo = opposite ? -other.maximumExtents[m] : other.minimumExtents[m];
        hi = opposite ? -other.minimumExtents[m] : other.maximumExtents[m];
        stored = true;
      }
    if (!stored) {
      lo = hi = Dot(other.corners[0], normal);
      for (const Vector& corner : other.corners) {
        lo = std::min(lo, Dot(corner, normal));
        hi = std::max(hi, Dot(corner, normal));
      }
    }
    // One gap is enough to separate the boxes; extents that merely touch still count as
    // overlapping.
    if (lo > box.maximumExtents[n] || box.minimumExtents[n] > hi) return false;
  }
  return true;
}

// Both ends are inclusive, and from never exceeds to because CellIndex is monotonic.
void ScatterOverlapGrid::CellRange(size_t t, Int32* from, Int32* to) const {
  Vector lo, hi;
  Bounds(t, lo, hi);
  for (int a = 0; a < 3; ++a) {
    from[a] = CellIndex(Component(lo, a), a);
    to[a] = CellIndex(Component(hi, a), a);
  }
}

// Numbers the cells along x first, then y, then z: with 5 by 4 by 3 cells, cell (2, 1, 2) gets 2 +
// (1 + 2 * 4) * 5 = 47.
UInt32 ScatterOverlapGrid::Key(Int32 x, Int32 y, Int32 z) const {
  // Below 1000^3: the table's 32-bit keys hold it.
  return static_cast<UInt32>(x + (y + static_cast<Int64>(z) * _cells[1]) * static_cast<Int64>(_cells[0]));
}

// The earlier point wins, and a dropped one is not entered, so it blocks nobody. With radius 10
// and points at 0, 6 and 12 on a line, 6 falls to 0, while 12 stays because it only meets 0. The
// boxes from first on must be filled beforehand.
void ScatterOverlapGrid::TestAndInsert(ScatterPointData& points, size_t first) {
  for (UInt32 i = 0; i < points.count; ++i) {
    const size_t t = first + i;
    Int32 from[3], to[3];
    // Points come in random places: the table's slots for a point some way ahead are asked
    // for now, so that their cache misses overlap instead of queueing one after the other.
    if (i + kLookAhead < points.count) {
      CellRange(t + kLookAhead, from, to);
      for (Int32 z = from[2]; z <= to[2]; ++z)
        for (Int32 y = from[1]; y <= to[1]; ++y)
          for (Int32 x = from[0]; x <= to[0]; ++x) _cellHeads.Prefetch(Key(x, y, z));
    }
    // Computed after the look-ahead, which uses the same two arrays for another point.
    CellRange(t, from, to);
    bool overlaps = false;
    for (Int32 z = from[2]; z <= to[2] && !overlaps; ++z)
      for (Int32 y = from[1]; y <= to[1] && !overlaps; ++y)
        for (Int32 x = from[0]; x <= to[0] && !overlaps; ++x)
          for (Int32 e = _cellHeads.Find(Key(x, y, z)); e >= 0 && !overlaps; e = _cellEntries[static_cast<size_t>(e)].next)
            overlaps = Overlap(t, static_cast<size_t>(_cellEntries[static_cast<size_t>(e)].box));
    points.keepFlags[i] = overlaps ? 0 : 1;
    if (overlaps) continue;
    for (Int32 z = from[2]; z <= to[2]; ++z)
      for (Int32 y = from[1]; y <= to[1]; ++y)
        for (Int32 x = from[0]; x <= to[0]; ++x) {
          // The new entry links to the old head and then becomes the head itself: with head 4,
          // entry 9 gets next 4 and the head turns 9. The reference points into the cell table, so
          // growth of the entry array leaves it valid.
          Int32& head = _cellHeads.At(Key(x, y, z));
          _cellEntries.push_back({static_cast<Int32>(t), head});
          head = static_cast<Int32>(_cellEntries.size() - 1);
        }
  }
}

void RemoveOverlappingPoints(BaseObject* op, ScatterPointData& points, ScatterGenerator& generator) {
  ScatterOverlapGrid grid;
  ScatterPointData batch;
  RemoveOverlappingPoints(op, points, generator, grid, batch);
}

void RemoveOverlappingPoints(BaseObject* op, ScatterPointData& points, ScatterGenerator& generator,
                             ScatterOverlapGrid& grid, ScatterPointData& batch) {
  grid.Reset();
  if (points.count == 0) return;
  const BaseContainer* bc = op->GetDataInstance();
  const Int32 method = bc->GetInt32(SCATTER_OVERLAP_MODE);
  if (method == ScatterOverlapGrid::kRadius) {
    const Float64 radius = bc->GetFloat(SCATTER_OVERLAP_RADIUS, 10.0);
    // Also turns away NaN, leaving the points untouched.
    if (!(radius > 0.0)) return;
    grid.SetRadius(radius);
  } else if (method == ScatterOverlapGrid::kShapeBounds) {
    const std::vector<BaseObject*>& shapes = generator.GetShapes();
    if (shapes.empty()) return;
    const Int32 scaleMode = bc->GetInt32(SCATTER_OVERLAP_SCALE_MODE);
    Vector k;
    if (scaleMode >= 1 && scaleMode <= 3) {
      const Float64 f = bc->GetFloat(SCATTER_OVERLAP_SCALE_FACTOR, 1.0);
      k = Vector(f, f, f);
    } else if (scaleMode == 0) {
      k = bc->GetVector(SCATTER_OVERLAP_SCALE, Vector(1.0, 1.0, 1.0));
    }
    std::vector<ScatterShapeBounds> bounds;
    for (BaseObject* shape : shapes) {
      ScatterShapeBounds b;
      b.present = true;
      b.centre = shape->GetMp();
      b.halfSize = shape->GetRad();
      // Runs before the scaling, so an overridden size is scaled as well.
      GetScatterBoundsOverride(shape, b.halfSize);
      b.halfSize = b.halfSize * k;
      for (Float* c : {&b.halfSize.x, &b.halfSize.y, &b.halfSize.z})
        if (*c == 0.0) *c = 0.001;
      b.matrix = shape->GetMg();
      // Only rotation and scale of the shape matter here; its own place in the scene must not
      // shift the boxes.
      b.matrix.off = Vector();
      bounds.push_back(b);
    }
    grid.SetShapeBounds(std::move(bounds), scaleMode);
  } else {
    return;
  }

  grid.FillPointBoxes(points, 0);
  grid.Build();
  // Counts tested boxes, not surviving points: dropped ones keep their index, so this is where the
  // next batch's boxes begin.
  size_t tested = points.count;
  const UInt32 before = points.count;
  grid.TestAndInsert(points, 0);
  points.Compact();
  const UInt32 requested = points.requestedCount;
  // If 960 of 1000 points were dropped, the share is 0.96 and no refill is tried. The division is
  // sound because an empty set returned earlier.
  if (static_cast<Float64>(before - points.count) / before < kHopeless) {
    const UInt32 batchSize = requested / 2;
    UInt64 total = 0;
    // A batch of 0 (one requested point) has nothing to add.
    while (batchSize > 0 && points.count < requested && total < 4ull * requested) {
      batch.Resize(batchSize);
      batch.SetAttributeKeys(points.attributeKeys);
      generator.GenerateBatch(batch);
      // Counts the points asked for, not those delivered, so the loop ends even if batches come
      // back short. For 1000 requested points that means at most 8 batches of 500.
      total += batchSize;
      // Has to follow GenerateBatch, which can leave fewer points than the batch size; the index
      // advances by the actual count.
      grid.FillPointBoxes(batch, tested);
      grid.TestAndInsert(batch, tested);
      tested += batch.count;
      // Taken before surplus points are unflagged, so the stop test below measures losses by
      // overlap only.
      const UInt32 survivors = batch.CountKept();
      // Points past the requested count would be cut below: leaving them out lets the batch
      // fill the room the dropped points left, without larger arrays.
      UInt32 room = requested - points.count;
      for (UInt32 i = 0; i < batch.count; ++i)
        if (batch.keepFlags[i] != 0) {
          if (room > 0)
            --room;
          else
            batch.keepFlags[i] = 0;
        }
      points.AppendKept(batch);
      if (batch.count == 0 || 1.0 - static_cast<Float64>(survivors) / batch.count >= kHopeless) break;
    }
  }
  // Refills are trimmed to the room left, so a surplus can only come from the points passed in.
  if (points.count > requested) {
    for (UInt32 i = requested; i < points.count; ++i) points.keepFlags[i] = 0;
    points.Compact();
  }
}
