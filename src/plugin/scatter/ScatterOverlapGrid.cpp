#include "plugin/scatter/ScatterOverlapGrid.h"

#include <algorithm>
#include <cmath>

#include "c4d_baseobject.h"
#include "plugin/scatter/ScatterGenerator.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/ScatterPointData.h"

namespace {

constexpr Int32 kMaxCellsPerAxis = 1000;
constexpr Float64 kHopeless = 0.95;  // share of dropped points at which refilling stops

Float64 Component(const Vector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool Parallel(const Vector& a, const Vector& b) {
  const Vector c = Cross(a, b);
  return c.x == 0.0 && c.y == 0.0 && c.z == 0.0;
}

}  // namespace

void ScatterOverlapGrid::SetRadius(Float64 radius) {
  _method = kRadius;
  _halfRadius = 0.5 * radius;
  _radiusSquared = radius * radius;
}

void ScatterOverlapGrid::SetShapeBounds(std::vector<ScatterShapeBounds> shapes, Int32 scaleMode) {
  _method = kShapeBounds;
  _shapes = std::move(shapes);
  _scaleMode = scaleMode;
  _sphereOnly = scaleMode >= 1 && scaleMode <= 3;
}

void ScatterOverlapGrid::FillBoxes(const ScatterPointData& points, size_t first) {
  if (_method == kRadius)
    FillCubeBoxes(points, _halfRadius, _boxes, first);
  else if (_method == kShapeBounds)
    FillShapeBoxes(points, _shapes, _scaleMode, _boxes, first);
  else if (_boxes.size() < first + points.count)
    _boxes.resize(first + points.count);
}

void ScatterOverlapGrid::Build() {
  _cellHeads.clear();
  _cellEntries.clear();
  _cellHeads.reserve(_boxes.size());
  if (_boxes.empty()) return;
  Float64 largest[3] = {0.0, 0.0, 0.0};
  for (int a = 0; a < 3; ++a) _minimum[a] = _maximum[a] = static_cast<Float32>(Component(_boxes[0].corners[0], a));
  for (const ScatterPointBox& box : _boxes) {
    for (const Vector& corner : box.corners)
      for (int a = 0; a < 3; ++a) {
        const Float64 value = static_cast<Float32>(Component(corner, a));
        _minimum[a] = std::min(_minimum[a], value);
        _maximum[a] = std::max(_maximum[a], value);
      }
    for (int a = 0; a < 3; ++a) largest[a] = std::max(largest[a], Component(box.maximum, a) - Component(box.minimum, a));
  }
  if (largest[0] == 0.0 && largest[1] == 0.0 && largest[2] == 0.0) {
    _cells[0] = _cells[1] = _cells[2] = 1;
    return;
  }
  for (int a = 0; a < 3; ++a) {
    const Float64 n = largest[a] > 0.0 ? (_maximum[a] - _minimum[a]) / (2.0 * largest[a]) : 0.0;
    _cells[a] = std::clamp(static_cast<Int32>(std::min(n, Float64(kMaxCellsPerAxis))), 1, kMaxCellsPerAxis);
  }
}

Int32 ScatterOverlapGrid::CellIndex(Float64 value, int axis) const {
  const Float64 size = (_maximum[axis] - _minimum[axis]) / _cells[axis];
  if (!(size > 0.0)) return 0;
  // Boxes of later batches may lie outside the extent: they go to the border cells.
  const Float64 index = std::trunc((value - _minimum[axis]) / size);
  if (!(index > 0.0)) return 0;
  return static_cast<Int32>(std::min(index, Float64(_cells[axis] - 1)));
}

bool ScatterOverlapGrid::Overlap(const ScatterPointBox& box, const ScatterPointBox& other) const {
  const Float64 d2 = (box.centre - other.centre).GetSquaredLength();
  if (_method == kRadius) return d2 < _radiusSquared;
  if (_method != kShapeBounds) return false;
  const Float64 inner = box.innerRadius + other.innerRadius;
  if (inner * inner > d2) return true;
  if (_sphereOnly) return false;
  const Float64 outer = box.outerRadius + other.outerRadius;
  if (d2 > outer * outer) return false;
  for (int n = 0; n < 3; ++n) {
    const Vector& normal = box.normals[n];
    Float64 lo = 0.0, hi = 0.0;
    bool stored = false;
    for (int m = 0; m < 3 && !stored; ++m)
      if (Parallel(other.normals[m], normal)) {
        lo = other.minimumExtents[m];
        hi = other.maximumExtents[m];
        stored = true;
      }
    if (!stored) {
      lo = hi = Dot(other.corners[0], normal);
      for (const Vector& corner : other.corners) {
        lo = std::min(lo, Dot(corner, normal));
        hi = std::max(hi, Dot(corner, normal));
      }
    }
    if (lo > box.maximumExtents[n] || box.minimumExtents[n] > hi) return false;
  }
  return true;
}

void ScatterOverlapGrid::TestAndInsert(ScatterPointData& points, size_t first) {
  std::vector<Int64> keys;
  for (UInt32 i = 0; i < points.count; ++i) {
    const Int32 t = static_cast<Int32>(first + i);
    const ScatterPointBox& box = _boxes[static_cast<size_t>(t)];
    points.keepFlags[i] = 1;
    Int32 from[3], to[3];
    for (int a = 0; a < 3; ++a) {
      from[a] = CellIndex(Component(box.minimum, a), a);
      to[a] = CellIndex(Component(box.maximum, a), a);
    }
    keys.clear();
    for (Int32 z = from[2]; z <= to[2]; ++z)
      for (Int32 y = from[1]; y <= to[1]; ++y)
        for (Int32 x = from[0]; x <= to[0]; ++x)
          keys.push_back(x + (y + static_cast<Int64>(z) * _cells[1]) * static_cast<Int64>(_cells[0]));
    bool overlaps = false;
    for (size_t k = 0; k < keys.size() && !overlaps; ++k) {
      const auto cell = _cellHeads.find(keys[k]);
      if (cell == _cellHeads.end()) continue;
      for (Int32 e = cell->second; e >= 0 && !overlaps; e = _cellEntries[static_cast<size_t>(e)].next)
        overlaps = Overlap(box, _boxes[static_cast<size_t>(_cellEntries[static_cast<size_t>(e)].box)]);
    }
    if (overlaps) {
      points.keepFlags[i] = 0;
      continue;
    }
    for (Int64 key : keys) {
      const auto [cell, added] = _cellHeads.try_emplace(key, -1);
      _cellEntries.push_back({t, cell->second});
      cell->second = static_cast<Int32>(_cellEntries.size() - 1);
    }
  }
}

void RemoveOverlappingPoints(BaseObject* op, ScatterPointData& points, ScatterGenerator& generator) {
  if (points.count == 0) return;
  const BaseContainer* bc = op->GetDataInstance();
  ScatterOverlapGrid grid;
  const Int32 method = bc->GetInt32(SCATTER_OVERLAP_MODE);
  if (method == ScatterOverlapGrid::kRadius) {
    const Float64 radius = bc->GetFloat(SCATTER_OVERLAP_RADIUS, 10.0);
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
      GetScatterBoundsOverride(shape, b.halfSize);
      b.halfSize = b.halfSize * k;
      for (Float* c : {&b.halfSize.x, &b.halfSize.y, &b.halfSize.z})
        if (*c == 0.0) *c = 0.001;
      b.matrix = shape->GetMg();
      b.matrix.off = Vector();
      bounds.push_back(b);
    }
    grid.SetShapeBounds(std::move(bounds), scaleMode);
  } else {
    return;
  }

  grid.FillBoxes(points, 0);
  grid.Build();
  size_t tested = points.count;
  const UInt32 before = points.count;
  grid.TestAndInsert(points, 0);
  points.Compact();
  const UInt32 requested = points.requestedCount;
  if (static_cast<Float64>(before - points.count) / before < kHopeless) {
    const UInt32 batch = requested / 2;
    UInt64 total = 0;
    // A batch of 0 (one requested point) has nothing to add.
    while (batch > 0 && points.count < requested && total < 4ull * requested) {
      ScatterPointData more;
      more.Resize(batch);
      more.SetAttributeKeys(points.attributeKeys);
      generator.GenerateBatch(more);
      total += batch;
      grid.FillBoxes(more, tested);
      grid.TestAndInsert(more, tested);
      tested += more.count;
      const UInt32 survivors = more.CountKept();
      points.AppendKept(more);
      if (more.count == 0 || 1.0 - static_cast<Float64>(survivors) / more.count >= kHopeless) break;
    }
  }
  if (points.count > requested) {
    for (UInt32 i = requested; i < points.count; ++i) points.keepFlags[i] = 0;
    points.Compact();
  }
}
