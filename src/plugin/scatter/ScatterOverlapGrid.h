// Overlap removal of surface-mode scatter points: each point's box is tested against the
// boxes accepted before it, in the cells of a uniform grid it touches; overlapping points are
// dropped and further batches try to make up the loss.
//
// Only occupied cells are kept (a table from the cell key to the cell's last entry, the entries
// chained in one array): a grid of up to 1000 cells per axis would otherwise hold up to 10^9
// lists.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/scatter/ScatterCellTable.h"
#include "plugin/scatter/ScatterPointBox.h"

struct ScatterPointData;
class ScatterGenerator;

class ScatterOverlapGrid {
public:
  enum Method : Int32 { kRadius = 1, kShapeBounds = 2 };

  // Forgets the method, boxes and cells of an earlier run; its buffers stay for the next, so
  // a grid kept from request to request does not pay for fresh pages every time.
  void Reset();

  // Radius method: points closer than radius overlap.
  void SetRadius(Float64 radius);
  // Shape-bounds method with the box type (the overlap scale mode).
  void SetShapeBounds(std::vector<ScatterShapeBounds> shapes, Int32 scaleMode);
  // Boxes of the points from test index first on: cubes for the radius method, shape boxes
  // for the shape-bounds method.
  void FillPointBoxes(const ScatterPointData& points, size_t first);
  // Sizes the grid to the boxes filled so far.
  void Build();
  // Sets each point's keep flag: cleared when its box overlaps one accepted before.
  void TestAndInsert(ScatterPointData& points, size_t first);

  Int32 GetCellCount(int axis) const { return _cells[axis]; }
  size_t GetOccupiedCellCount() const { return _cellHeads.GetSize(); }

private:
  // Whether the box of test index t overlaps the earlier box of test index other.
  bool Overlap(size_t t, size_t other) const;
  // The shape-bounds test: inner spheres, outer spheres, then the box's own axes.
  bool OverlapBoxes(const ScatterPointBox& box, const ScatterPointBox& other) const;
  // The axis-aligned bounds of the box of test index t.
  void Bounds(size_t t, Vector& lo, Vector& hi) const;
  Int32 CellIndex(Float64 value, int axis) const;
  // The cells the box of test index t touches, from and to on each axis.
  void CellRange(size_t t, Int32* from, Int32* to) const;
  UInt32 Key(Int32 x, Int32 y, Int32 z) const;

  Int32 _method = 0;
  Float64 _halfRadius = 0.0;
  Float64 _radiusSquared = 0.0;
  Int32 _scaleMode = 0;
  bool _sphereOnly = false;
  std::vector<ScatterShapeBounds> _shapes;
  std::vector<ScatterPointBox> _boxes;
  Float64 _minimum[3] = {0.0, 0.0, 0.0};
  Float64 _maximum[3] = {0.0, 0.0, 0.0};
  Float64 _cellsPerUnit[3] = {0.0, 0.0, 0.0};
  Int32 _cells[3] = {1, 1, 1};
  struct CellEntry {
    Int32 box;   // test index of an accepted box
    Int32 next;  // the cell's previous entry, -1 for none
  };
  ScatterCellTable _cellHeads;
  std::vector<CellEntry> _cellEntries;
};

// Drops the points that overlap points placed before them and refills from the generator in
// batches generated into `batch`. The grid is reset first; a caller that keeps the grid and the
// batch record keeps their buffers for the next call.
void RemoveOverlappingPoints(BaseObject* op, ScatterPointData& points, ScatterGenerator& generator,
                             ScatterOverlapGrid& grid, ScatterPointData& batch);
void RemoveOverlappingPoints(BaseObject* op, ScatterPointData& points, ScatterGenerator& generator);
