// The server's side of a split Team Render frame, as plain computations: the bucket grid of
// the render area, the order in which buckets are handed out, and the reading of the
// clients' messages. The video post (OstrelRendererTeamRender.cpp) keeps the frame's state
// and applies what these give.
//
// Client messages are outside input: every count, size, rectangle and byte count is checked
// against the message and the frame before anything is read; byte counts are 64-bit.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "c4d_types.h"

struct TeamRenderGrid {
  Int32 bucketWidth = 0;
  Int32 bucketHeight = 0;
  Int32 columns = 0;
  Int32 rows = 0;
  Int32 originX = 0;  // first pixel of the render area in the frame
  Int32 originY = 0;
  Int32 areaWidth = 0;
  Int32 areaHeight = 0;

  Int32 Count() const { return columns * rows; }
  // The pixels of bucket index (right and bottom exclusive), clipped to the area.
  void CellOf(Int32 index, Int32& x0, Int32& x1, Int32& y0, Int32& y1) const;
};

// The grid of an area: on the GPU 4 × clients tiles (at least 4) in the most square split,
// else square buckets of bucketSize (at least 1). Every bucket is at least 1 pixel, and the
// columns and rows cover the whole area. False for an empty area.
bool ComputeTeamRenderGrid(bool gpu, Int32 enabledClients, Int32 bucketSize, Int32 originX, Int32 originY,
                           Int32 areaWidth, Int32 areaHeight, TeamRenderGrid& grid);

// Bucket indices in the order they are handed out: 0 row by row, 1 column by column,
// 2 random (nextRandom gives the next value of the process's generator), other values a
// square spiral out of the centre.
std::deque<Int32> TeamRenderWorkQueue(const TeamRenderGrid& grid, Int32 scanning, int (*nextRandom)());

// One bucket record of a client message (24 bytes on the wire).
struct TeamRenderBucketRecord {
  Int32 index = 0;
  Int32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // right and bottom exclusive
  Int32 byteCount = 0;
  Int64 pixelOffset = 0;  // of its pixels in the message (finished buckets only)
};

// Reads a message of bucket marks (1034473: count at 0, records from 16). Records whose
// rectangle is not inside the frame are dropped. False when the message is too short for
// its count.
bool ReadTeamRenderBucketMarks(const void* data, Int64 size, Int32 frameWidth, Int32 frameHeight,
                               std::vector<TeamRenderBucketRecord>& records, std::string& error);

// Reads a message of finished buckets (1034474: count at 0, pixel bytes L at 16, records
// from 32, then L bytes of pixels). A record is kept when its index lies in the grid, its
// rectangle inside the bucket's cell, and its byte count is w × h × (4 + 3 × layers) × 4 and
// fits in what is left of L; the rest are dropped with a reason each in rejected. False (with
// error) when the message is too short for its count and L.
bool ReadTeamRenderFinishedBuckets(const void* data, Int64 size, const TeamRenderGrid& grid, size_t layerCount,
                                   std::vector<TeamRenderBucketRecord>& records, std::vector<std::string>& rejected,
                                   std::string& error);

// A name made safe as part of a file name: path separators and ".." become "_".
std::string SafeFileNamePart(const std::string& name);
