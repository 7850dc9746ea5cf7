/*
 * Cuts a data window into square buckets and puts them in the order asked for. MakeBuckets lays a
 * grid from the window's minimum corner, an order function lists each grid cell once, and Clip
 * turns a cell into a pixel box cut off at the window's edges. A list of origins bypasses the grid
 * and goes straight to Clip. Nothing is kept between calls.
 */
#include "render_buckets.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

namespace ox::render {
namespace {

struct Cell {
  int column, row;
};

std::vector<Cell> RowByRow(int columns, int rows) {
  std::vector<Cell> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) cells.push_back({c, r});
  return cells;
}

std::vector<Cell> ColumnByColumn(int columns, int rows) {
  std::vector<Cell> cells;
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) cells.push_back({c, r});
  return cells;
}

std::vector<Cell> BottomUp(int columns, int rows) {
  std::vector<Cell> cells;
  for (int r = rows - 1; r >= 0; --r)
    for (int c = 0; c < columns; ++c) cells.push_back({c, r});
  return cells;
}

std::vector<Cell> RightToLeft(int columns, int rows) {
  std::vector<Cell> cells;
  for (int c = columns - 1; c >= 0; --c)
    for (int r = 0; r < rows; ++r) cells.push_back({c, r});
  return cells;
}

// Rows from the top, every second row walked from right to left.
std::vector<Cell> Woven(int columns, int rows) {
  // With 3 columns, row 0 gives 0, 1, 2 and row 1 gives 2, 1, 0, so each bucket lies next to the
  // one before it, also where the row changes.
  std::vector<Cell> cells;
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < columns; ++i) cells.push_back({r % 2 ? columns - 1 - i : i, r});
  return cells;
}

// Shuffled with a fixed seed: renders stay reproducible.
std::vector<Cell> Random(int columns, int rows) {
  std::vector<Cell> cells = RowByRow(columns, rows);
  std::mt19937 generator(0x5eed);
  // The generator's numbers are the same everywhere, but how std::shuffle uses them is left to the
  // standard library, so the order is fixed per library.
  std::shuffle(cells.begin(), cells.end(), generator);
  return cells;
}

// Square spiral from the centre: legs right, down, left, up with lengths 1, 1, 2, 2, ...
std::vector<Cell> Spiral(int columns, int rows) {
  const std::size_t count = static_cast<std::size_t>(columns) * rows;
  std::vector<Cell> cells;
  int c = columns / 2, r = rows / 2;
  // Pushed without a bounds check, so the grid needs at least one cell; MakeBuckets returns early
  // for an empty window.
  cells.push_back({c, r});
  static constexpr int kDx[4] = {1, 0, -1, 0};
  static constexpr int kDy[4] = {0, 1, 0, -1};
  // Ends when every cell has been found, not after a set number of legs. On a 3 x 1 grid the walk
  // starts at (1, 0), takes (2, 0), passes below the grid through (2, 1), (1, 1) and (0, 1), which
  // are skipped, and comes back up to (0, 0).
  for (int leg = 0; cells.size() < count; ++leg) {
    // Integer division gives legs 0 and 1 length 1, legs 2 and 3 length 2, and so on.
    const int length = leg / 2 + 1;
    for (int step = 0; step < length && cells.size() < count; ++step) {
      c += kDx[leg % 4];
      r += kDy[leg % 4];
      if (c >= 0 && c < columns && r >= 0 && r < rows) cells.push_back({c, r});
    }
  }
  return cells;
}

// Hilbert curve over the smallest power-of-two square holding the grid; cells outside
// the grid are skipped.
std::vector<Cell> Hilbert(int columns, int rows) {
  int side = 1;
  while (side < columns || side < rows) side *= 2;
  std::vector<Cell> cells;
  const long long total = static_cast<long long>(side) * side;
  // Turns the distance d along the curve into a cell, two bits of d per round, from the smallest
  // square to the largest. On a side of 2, d = 0, 1, 2, 3 gives (0, 0), (0, 1), (1, 1), (1, 0).
  for (long long d = 0; d < total; ++d) {
    long long x = 0, y = 0, t = d;
    for (long long s = 1; s < side; s *= 2) {
      const long long rx = 1 & (t / 2);
      const long long ry = 1 & (t ^ rx);
      // In two of the four quadrants the part of the curve found so far is mirrored or turned, so
      // that its ends meet those of the neighbouring quadrants. This has to come before the
      // quadrant's own offset is added.
      if (ry == 0) {
        if (rx == 1) {
          x = s - 1 - x;
          y = s - 1 - y;
        }
        std::swap(x, y);
      }
      x += s * rx;
      y += s * ry;
      t /= 4;
    }
    if (x < columns && y < rows) cells.push_back({static_cast<int>(x), static_cast<int>(y)});
  }
  return cells;
}

// Both corners are inclusive, hence the - 1 and + 1: x = 64 with size 64 in a window ending at 99
// gives x1 = 99 and width 36. A square wholly outside gives a bucket of width 0, which the list
// branch of MakeBuckets tests for.
Bucket Clip(const Window& data, int x, int y, int size) {
  const int x0 = std::max(x, data.min_x), y0 = std::max(y, data.min_y);
  const int x1 = std::min(x + size - 1, data.max_x), y1 = std::min(y + size - 1, data.max_y);
  if (x1 < x0 || y1 < y0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

Scanning ScanningOfName(std::string_view name) {
  static constexpr std::pair<std::string_view, Scanning> kNames[] = {
      {"top", Scanning::Top},       {"bottom", Scanning::Bottom}, {"left", Scanning::Left},
      {"right", Scanning::Right},   {"random", Scanning::Random}, {"woven", Scanning::Woven},
      {"spiral", Scanning::Spiral}, {"hilbert", Scanning::Hilbert}, {"list", Scanning::List}};
  for (const auto& [text, scanning] : kNames)
    if (text == name) return scanning;
  return Scanning::Top;
}

std::vector<Bucket> MakeBuckets(const Window& data, int bucket_size, Scanning scanning,
                                const std::vector<BucketOrigin>& list) {
  std::vector<Bucket> buckets;
  if (data.Empty()) return buckets;
  const int size = std::max(bucket_size, 1);

  if (scanning == Scanning::List) {
    for (const BucketOrigin& origin : list) {
      // Floor rather than a plain cast, which rounds towards zero: an origin of -0.5 belongs to
      // pixel -1, not 0.
      const Bucket b = Clip(data, static_cast<int>(std::floor(origin.x)),
                            static_cast<int>(std::floor(origin.y)), size);
      if (b.width > 0) buckets.push_back(b);
    }
    return buckets;
  }

  // Rounded up so that a partial bucket covers the rest: a width of 100 with size 64 gives 163 /
  // 64 = 2 columns, the second 36 pixels wide.
  const int columns = (data.Width() + size - 1) / size;
  const int rows = (data.Height() + size - 1) / size;
  std::vector<Cell> cells;
  switch (scanning) {
    case Scanning::Bottom: cells = BottomUp(columns, rows); break;
    case Scanning::Left: cells = ColumnByColumn(columns, rows); break;
    case Scanning::Right: cells = RightToLeft(columns, rows); break;
    case Scanning::Woven: cells = Woven(columns, rows); break;
    case Scanning::Random: cells = Random(columns, rows); break;
    case Scanning::Spiral: cells = Spiral(columns, rows); break;
    case Scanning::Hilbert: cells = Hilbert(columns, rows); break;
    default: cells = RowByRow(columns, rows); break;
  }
  buckets.reserve(cells.size());
  // No test for empty buckets is needed here, since each grid cell overlaps the window by at least
  // one pixel.
  for (const Cell& cell : cells)
    buckets.push_back(Clip(data, data.min_x + cell.column * size, data.min_y + cell.row * size, size));
  return buckets;
}

}  // namespace ox::render
