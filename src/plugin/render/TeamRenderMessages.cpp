/*
 * Turns Team Render payload bytes into checked values and client state into payload bytes. The
 * readers verify size and contents before they touch the caller's output, so a refused reply
 * changes nothing. The builders allocate a zeroed buffer of the final size and then write fields
 * at fixed offsets, which leaves reserved bytes zero. Nothing is kept between calls.
 */
#include "plugin/render/TeamRenderMessages.h"

#include <cstring>

namespace {

// The wire is little-endian, as every machine that runs the renderer.
Int32 ReadInt32(const UChar* bytes, Int64 offset) {
  Int32 value = 0;
  // Copied rather than cast, as the address need not be aligned for an Int32.
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The buffer must already reach offset + 4; nothing is grown or checked here.
void WriteInt32(std::vector<UChar>& bytes, std::size_t offset, Int32 value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void WriteBuckets(std::vector<UChar>& bytes, std::size_t offset, const std::vector<TeamRenderBucket>& buckets) {
  if (!buckets.empty()) std::memcpy(bytes.data() + offset, buckets.data(), buckets.size() * sizeof(TeamRenderBucket));
}

}  // namespace

bool ReadTeamRenderLayout(const void* data, Int64 size, TeamRenderLayout& layout) {
  if (!data || size < kTeamRenderLayoutSize) return false;
  const auto* bytes = static_cast<const UChar*>(data);
  const TeamRenderLayout read{ReadInt32(bytes, 0), ReadInt32(bytes, 4), ReadInt32(bytes, 8), ReadInt32(bytes, 12)};
  if (read.bucketWidth < 1 || read.bucketHeight < 1 || read.columns < 1 || read.rows < 1) return false;
  layout = read;
  return true;
}

bool ReadTeamRenderAssignment(const void* data, Int64 size, Int32 wanted, bool& finished, std::vector<Int32>& ids) {
  if (!data || size < kTeamRenderRequestSize) return false;
  const auto* bytes = static_cast<const UChar*>(data);
  const Int32 count = ReadInt32(bytes, 8);
  // Three ids need 24 + 4 * 3 = 36 bytes. The product is taken in 64 bits so that a large count
  // cannot wrap past the size test.
  if (count < 0 || count > wanted || size < kTeamRenderRequestSize + 4 * static_cast<Int64>(count)) return false;
  finished = bytes[4] != 0;
  ids.resize(static_cast<std::size_t>(count));
  for (Int32 i = 0; i < count; ++i) ids[static_cast<std::size_t>(i)] = ReadInt32(bytes, kTeamRenderRequestSize + 4 * Int64(i));
  return true;
}

Int64 TeamRenderBucketByteCount(const TeamRenderBucket& bucket, std::size_t aovLayerCount) {
  const Int64 width = Int64(bucket.xMax) - bucket.xMin;
  const Int64 height = Int64(bucket.yMax) - bucket.yMin;
  if (width <= 0 || height <= 0) return 0;
  // A 64 x 64 bucket with 2 AOV layers: 4096 * (3 * 2 + 4) * 4 = 163840 bytes.
  return width * height * (3 * static_cast<Int64>(aovLayerCount) + 4) * Int64(sizeof(float));
}

std::vector<UChar> TeamRenderRequestPayload(Int32 wanted) {
  std::vector<UChar> bytes(kTeamRenderRequestSize, 0);
  WriteInt32(bytes, 0, wanted);
  return bytes;
}

std::vector<UChar> TeamRenderMarksPayload(const std::vector<TeamRenderBucket>& buckets) {
  std::vector<UChar> bytes(kTeamRenderMarksHeaderSize + buckets.size() * sizeof(TeamRenderBucket), 0);
  WriteInt32(bytes, 0, static_cast<Int32>(buckets.size()));
  WriteBuckets(bytes, kTeamRenderMarksHeaderSize, buckets);
  return bytes;
}

std::vector<UChar> TeamRenderPixelsHeader(const std::vector<TeamRenderBucket>& buckets, Int64 pixelBytes) {
  std::vector<UChar> bytes(kTeamRenderPixelsHeaderSize + buckets.size() * sizeof(TeamRenderBucket), 0);
  WriteInt32(bytes, 0, static_cast<Int32>(buckets.size()));
  // The narrowing loses nothing for SendBucketPixels, which refuses totals above INT32_MAX before
  // it calls this.
  WriteInt32(bytes, 16, static_cast<Int32>(pixelBytes));
  WriteBuckets(bytes, kTeamRenderPixelsHeaderSize, buckets);
  return bytes;
}

std::vector<UChar> TeamRenderStatusPayload(Int32 status) {
  std::vector<UChar> bytes(4, 0);
  WriteInt32(bytes, 0, status);
  return bytes;
}
