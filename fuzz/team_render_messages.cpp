// Messages of Team Render clients as the server receives them off the network: finished
// buckets with their pixels and bucket marks, read against a 64 x 48 frame of 16-pixel
// buckets. The first input byte chooses the message (even: finished buckets, odd: marks)
// and the number of AOV layers (byte / 2 % 4); the rest is the message.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/videopost/TeamRenderFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const std::vector<std::uint8_t> message(data + 1, data + size);  // its own block, like the host's copy
  const Int64 length = static_cast<Int64>(message.size());
  TeamRenderGrid grid;
  if (!ComputeTeamRenderGrid(false, 0, 16, 0, 0, 64, 48, grid)) std::abort();
  std::vector<TeamRenderBucketRecord> records;
  std::string error;
  if (selector % 2 == 1) {
    if (ReadTeamRenderBucketMarks(message.data(), length, 64, 48, records, error))
      for (const TeamRenderBucketRecord& r : records)
        if (r.x0 < 0 || r.y0 < 0 || r.x1 > 64 || r.y1 > 48 || r.x0 > r.x1 || r.y0 > r.y1) std::abort();
    return 0;
  }
  const size_t layers = selector / 2 % 4;
  std::vector<std::string> rejected;
  if (!ReadTeamRenderFinishedBuckets(message.data(), length, grid, layers, records, rejected, error)) return 0;
  for (const TeamRenderBucketRecord& r : records) {
    Int32 x0, x1, y0, y1;
    grid.CellOf(r.index, x0, x1, y0, y1);
    const Int64 expected = static_cast<Int64>(r.x1 - r.x0) * (r.y1 - r.y0) * static_cast<Int64>(4 + 3 * layers) * 4;
    if (r.index < 0 || r.index >= grid.Count() || r.x0 < x0 || r.x1 > x1 || r.y0 < y0 || r.y1 > y1 ||
        r.byteCount != expected || r.pixelOffset < 32 || r.pixelOffset + r.byteCount > length)
      std::abort();
  }
  return 0;
}
