// The Team Render server's replies as a client receives them off the network: the bucket
// layout and the bucket assignment. The first byte gives the count the client asked for; the
// rest is the reply, read as both kinds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plugin/render/TeamRenderMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Int32 wanted = data[0] % 65;
  const std::vector<std::uint8_t> reply(data + 1, data + size);  // exact size: reads past it are caught
  const Int64 replySize = static_cast<Int64>(reply.size());
  TeamRenderLayout layout;
  if (ReadTeamRenderLayout(reply.data(), replySize, layout) &&
      (layout.bucketWidth < 1 || layout.bucketHeight < 1 || layout.columns < 1 || layout.rows < 1))
    std::abort();
  bool finished = false;
  std::vector<Int32> ids;
  if (ReadTeamRenderAssignment(reply.data(), replySize, wanted, finished, ids) &&
      (static_cast<Int32>(ids.size()) > wanted || 24 + 4 * static_cast<Int64>(ids.size()) > replySize))
    std::abort();
  return 0;
}
