/*
 * Splits the render area into buckets, sets the order in which they are handed out, and checks the
 * binary blocks that describe buckets before their pixels are used. ComputeTeamRenderGrid comes
 * first: the work queue holds indices into its grid, CellOf turns an index into a rectangle, and
 * finished buckets are tested against those same rectangles. A block that cannot be read at all
 * makes its reader return false with an error text, while a single bad record is only left out.
 * The functions share no state; all they know comes in through their arguments.
 */
#include "plugin/videopost/TeamRenderFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copies the bytes because an offset need not be aligned for an Int32. It checks no bounds, so
// callers compare the block's size first.
Int32 ReadInt32(const unsigned char* data, Int64 offset) {
  Int32 value = 0;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

// Rounds up for positive b: 100 over 32 gives (100 + 31) / 32 = 4. The sum is 64-bit so that it
// cannot overflow.
Int32 CeilDiv(Int32 a, Int32 b) { return static_cast<Int32>((static_cast<Int64>(a) + b - 1) / b); }

// A record is six Int32 values, 24 bytes in all. pixelOffset is not among them;
// ReadTeamRenderFinishedBuckets works it out.
TeamRenderBucketRecord ReadRecord(const unsigned char* data, Int64 offset) {
  TeamRenderBucketRecord r;
  r.index = ReadInt32(data, offset);
  r.x0 = ReadInt32(data, offset + 4);
  r.x1 = ReadInt32(data, offset + 8);
  r.y0 = ReadInt32(data, offset + 12);
  r.y1 = ReadInt32(data, offset + 16);
  r.byteCount = ReadInt32(data, offset + 20);
  return r;
}

std::string Describe(const TeamRenderBucketRecord& r) {
  return "bucket " + std::to_string(r.index) + " (" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ") - (" +
         std::to_string(r.x1) + "," + std::to_string(r.y1) + ")";
}

}  // namespace

// Indices run row by row, and x1 and y1 are exclusive. Cells are cut at the area's edge: with
// origin 0, width 100 and buckets of 32, column 3 spans 96 to 100. The grid must have at least one
// column.
void TeamRenderGrid::CellOf(Int32 index, Int32& x0, Int32& x1, Int32& y0, Int32& y1) const {
  const Int32 column = index % columns;
  const Int32 row = index / columns;
  const Int64 endX = static_cast<Int64>(originX) + areaWidth;
  const Int64 endY = static_cast<Int64>(originY) + areaHeight;
  x0 = static_cast<Int32>(std::min<Int64>(originX + static_cast<Int64>(bucketWidth) * column, endX));
  x1 = static_cast<Int32>(std::min<Int64>(static_cast<Int64>(x0) + bucketWidth, endX));
  y0 = static_cast<Int32>(std::min<Int64>(originY + static_cast<Int64>(bucketHeight) * row, endY));
  y1 = static_cast<Int32>(std::min<Int64>(static_cast<Int64>(y0) + bucketHeight, endY));
}

// An empty area returns false and leaves the caller's grid untouched.
bool ComputeTeamRenderGrid(bool gpu, Int32 enabledClients, Int32 bucketSize, Int32 originX, Int32 originY,
                           Int32 areaWidth, Int32 areaHeight, TeamRenderGrid& grid) {
  if (areaWidth <= 0 || areaHeight <= 0) return false;
  grid = TeamRenderGrid{};
  grid.originX = originX;
  grid.originY = originY;
  grid.areaWidth = areaWidth;
  grid.areaHeight = areaHeight;
  if (gpu) {
    // Aims at four tiles per client in a nearly square layout. Seven clients give 28 tiles: the
    // root is cut to 5, which does not divide 28, so it drops to 4 columns and 7 rows.
    const Int32 tiles = 4 * std::max<Int32>(1, enabledClients);
    Int32 columns = static_cast<Int32>(std::sqrt(static_cast<double>(tiles)));
    while (columns > 1 && tiles % columns != 0) --columns;
    const Int32 rows = tiles / columns;
    // The division rounds down, so the final grid can have more columns than planned: 100 pixels
    // in 3 columns are 33 wide and need a fourth for the last pixel. The minimum of 1 keeps
    // CeilDiv from dividing by zero.
    grid.bucketWidth = std::max<Int32>(1, areaWidth / columns);
    grid.bucketHeight = std::max<Int32>(1, areaHeight / rows);
  } else {
    grid.bucketWidth = grid.bucketHeight = std::max<Int32>(1, bucketSize);
  }
  // Enough columns and rows to cover the area (a remainder wider than a bucket included).
  grid.columns = CeilDiv(areaWidth, grid.bucketWidth);
  grid.rows = CeilDiv(areaHeight, grid.bucketHeight);
  return true;
}

// Every index of the grid is queued exactly once, whichever order is chosen. nextRandom is called
// only for order 2.
std::deque<Int32> TeamRenderWorkQueue(const TeamRenderGrid& grid, Int32 scanning, int (*nextRandom)()) {
  std::deque<Int32> queue;
  const Int32 count = grid.Count();
  if (count <= 0) return queue;
  switch (scanning) {
    case 0:
      for (Int32 i = 0; i < count; ++i) queue.push_back(i);
      break;
    case 1:
      // Goes column by column: a grid of 3 columns and 2 rows gives 0, 3, 1, 4, 2, 5.
      for (Int32 x = 0; x < grid.columns; ++x)
        for (Int32 y = 0; y < grid.rows; ++y) queue.push_back(y * grid.columns + x);
      break;
    case 2: {
      std::vector<Int32> left(static_cast<size_t>(count));
      for (Int32 i = 0; i < count; ++i) left[static_cast<size_t>(i)] = i;
      for (Int32 i = 0; i < count; ++i) {
        // The cast to unsigned keeps a negative random number from giving a negative position.
        // Erasing the pick afterwards rules out duplicates.
        const size_t position = static_cast<size_t>(static_cast<unsigned>(nextRandom()) % left.size());
        queue.push_back(left[position]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(position));
      }
      break;
    }
    default: {
      // Spirals outwards from the middle. A 3 by 3 grid gives 4, 5, 8, 7, 6, 3, 0, 1, 2.
      Int32 x = grid.columns / 2;
      Int32 y = grid.rows / 2;
      queue.push_back(y * grid.columns + x);
      const Int32 dx[] = {1, 0, -1, 0};
      const Int32 dy[] = {0, 1, 0, -1};
      Int32 length = 1;
      for (Int32 leg = 0; static_cast<Int32>(queue.size()) < count; ++leg) {
        const Int32 d = leg % 4;
        for (Int32 step = 0; step < length && static_cast<Int32>(queue.size()) < count; ++step) {
          x += dx[d];
          y += dy[d];
          // The walk may leave the grid, as it does when the grid is not square. Such cells are
          // stepped over without being queued, and the spiral goes on until all real ones are in.
          if (x >= 0 && x < grid.columns && y >= 0 && y < grid.rows) queue.push_back(y * grid.columns + x);
        }
        // Two legs share each length, 1, 1, 2, 2, 3, 3, so the path winds around itself without
        // gaps.
        if (leg % 2 == 1) ++length;
      }
      break;
    }
  }
  return queue;
}

bool ReadTeamRenderBucketMarks(const void* data, Int64 size, Int32 frameWidth, Int32 frameHeight,
                               std::vector<TeamRenderBucketRecord>& records, std::string& error) {
  records.clear();
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < 16) return error = "bucket marks shorter than their header", false;
  const Int32 count = ReadInt32(bytes, 0);
  // Worked out in 64 bits so that a huge count cannot wrap and pass. Two records need 16 + 48 = 64
  // bytes; extra bytes are accepted.
  if (count < 0 || 16 + 24 * static_cast<Int64>(count) > size)
    return error = "bucket marks: " + std::to_string(count) + " records do not fit in " + std::to_string(size) + " bytes", false;
  for (Int32 i = 0; i < count; ++i) {
    const TeamRenderBucketRecord r = ReadRecord(bytes, 16 + 24 * static_cast<Int64>(i));
    // Records outside the frame are dropped without a message. Empty rectangles pass, and neither
    // index nor byteCount is checked here.
    if (r.x0 < 0 || r.y0 < 0 || r.x0 > r.x1 || r.y0 > r.y1 || r.x1 > frameWidth || r.y1 > frameHeight) continue;
    records.push_back(r);
  }
  return true;
}

// The block holds a 32-byte header, the records, then the pixels of all buckets in record order.
// True means the block could be read; single records may still have ended up in rejected.
bool ReadTeamRenderFinishedBuckets(const void* data, Int64 size, const TeamRenderGrid& grid, size_t layerCount,
                                   std::vector<TeamRenderBucketRecord>& records, std::vector<std::string>& rejected,
                                   std::string& error) {
  records.clear();
  rejected.clear();
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < 32) return error = "finished buckets shorter than their header", false;
  const Int32 count = ReadInt32(bytes, 0);
  const Int32 pixelBytes = ReadInt32(bytes, 16);
  const Int64 recordsEnd = 32 + 24 * static_cast<Int64>(count);
  if (count < 0 || pixelBytes < 0 || recordsEnd + pixelBytes > size)
    return error = "finished buckets: " + std::to_string(count) + " records and " + std::to_string(pixelBytes) +
                   " pixel bytes do not fit in " + std::to_string(size) + " bytes",
           false;
  // Four floats for the frame and three per layer: with 2 layers that is 10 floats, or 40 bytes,
  // per pixel.
  const Int64 floatsPerPixel = 4 + 3 * static_cast<Int64>(layerCount);
  Int64 offset = 0;  // into the pixel block
  for (Int32 i = 0; i < count; ++i) {
    TeamRenderBucketRecord r = ReadRecord(bytes, 32 + 24 * static_cast<Int64>(i));
    const Int64 length = r.byteCount & ~Int64(3);  // the next bucket's pixels start here
    auto reject = [&](const std::string& why) { rejected.push_back(Describe(r) + ": " + why); };
    if (r.byteCount < 0 || offset + length > pixelBytes) {
      reject("its " + std::to_string(r.byteCount) + " bytes lie outside the pixel data");
      break;  // the offsets of the records after it are unknown
    }
    // Counted from the start of the whole block, not of the pixel data.
    r.pixelOffset = recordsEnd + offset;
    // Moves on before the remaining checks, so a record rejected below still has its pixels
    // stepped over and the next one starts at the right place.
    offset += length;
    if (r.index < 0 || r.index >= grid.Count()) {
      reject("no such bucket");
      continue;
    }
    Int32 cx0, cx1, cy0, cy1;
    grid.CellOf(r.index, cx0, cx1, cy0, cy1);
    // The rectangle may be smaller than its cell, but must not reach beyond it.
    if (r.x0 < cx0 || r.x1 > cx1 || r.y0 < cy0 || r.y1 > cy1 || r.x0 > r.x1 || r.y0 > r.y1) {
      reject("the rectangle lies outside the bucket");
      continue;
    }
    const Int64 expected = static_cast<Int64>(r.x1 - r.x0) * (r.y1 - r.y0) * floatsPerPixel * 4;
    if (r.byteCount != expected) {
      reject("expected " + std::to_string(expected) + " bytes");
      continue;
    }
    records.push_back(r);
  }
  return true;
}

// Replaces path separators and double dots, so the name can neither add a folder nor climb out of
// one. A pair of dots becomes one underscore, "a..b" to "a_b", and a single dot stays.
std::string SafeFileNamePart(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '/' || c == '\\') {
      out += '_';
    } else if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
      out += '_';
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}
