// The messages between a Team Render client's final renderer and the server's render video
// post, and their fixed payload layouts (32-bit little-endian integers; "reserved" bytes are
// zero and never read).
//
//   1056550 bucket layout      request 16 zero bytes;  reply 16 bytes: bucket width, bucket
//                              height, columns, rows
//   1034471 request buckets    request 24 bytes: wanted count at 0, byte 0 at 4, 0 at 8;
//                              reply 24 + 4n bytes: finished byte at 4, n at 8, n ids from 24
//   1034473 buckets to render  16 + 24n bytes: n at 0, n TeamRenderBucket records from 16
//   1034474 bucket pixels      32 + 24n + L bytes: n at 0, L at 16, n records from 32, then
//                              L bytes of pixels: per bucket its RGBA rows (4 floats a pixel),
//                              then per AOV layer its rows (3 floats a pixel)
//   1037606 client status      4 bytes: 1 failed, 2 interrupted
//
// Replies come from another machine: the readers check every size and count before they
// read, and byte counts are computed in 64 bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "c4d.h"

enum : Int32 {
  kTeamRenderLayoutMessage = 1056550,
  kTeamRenderBucketRequestMessage = 1034471,
  kTeamRenderBucketMarksMessage = 1034473,
  kTeamRenderBucketPixelsMessage = 1034474,
  kTeamRenderClientStatusMessage = 1037606,
};

// Client status of message 1037606.
enum : Int32 { kTeamRenderClientFailed = 1, kTeamRenderClientInterrupted = 2 };

// One bucket of the server's grid, in memory and on the wire.
struct TeamRenderBucket {
  Int32 id = 0;  // row-major index: column = id % columns, row = id / columns
  Int32 xMin = 0;  // inclusive
  Int32 xMax = 0;  // exclusive
  Int32 yMin = 0;
  Int32 yMax = 0;
  Int32 byteCount = 0;  // of its pixel data; written only for the pixel message
};
static_assert(sizeof(TeamRenderBucket) == 24, "the wire record is 24 bytes");

struct TeamRenderLayout {
  Int32 bucketWidth = 0;
  Int32 bucketHeight = 0;
  Int32 columns = 0;
  Int32 rows = 0;
};

constexpr Int64 kTeamRenderLayoutSize = 16;
constexpr Int64 kTeamRenderRequestSize = 24;
constexpr Int64 kTeamRenderMarksHeaderSize = 16;
constexpr Int64 kTeamRenderPixelsHeaderSize = 32;

// Reads a layout reply; false when it is shorter than 16 bytes or a size or count is below 1.
bool ReadTeamRenderLayout(const void* data, Int64 size, TeamRenderLayout& layout);
// Reads a bucket-request reply into finished and ids (replaced); false when it is shorter than
// 24 bytes, its count is negative or above wanted, or its ids do not fit in it.
bool ReadTeamRenderAssignment(const void* data, Int64 size, Int32 wanted, bool& finished, std::vector<Int32>& ids);

// Bytes of one bucket's pixels: width × height × (3 × AOV layers + 4) floats; 0 for an empty
// rectangle.
Int64 TeamRenderBucketByteCount(const TeamRenderBucket& bucket, std::size_t aovLayerCount);

// Payloads, as the client sends them.
std::vector<UChar> TeamRenderRequestPayload(Int32 wanted);
std::vector<UChar> TeamRenderMarksPayload(const std::vector<TeamRenderBucket>& buckets);
// The header and the records of a pixel message (pixelBytes = L); the pixels follow them.
std::vector<UChar> TeamRenderPixelsHeader(const std::vector<TeamRenderBucket>& buckets, Int64 pixelBytes);
std::vector<UChar> TeamRenderStatusPayload(Int32 status);
