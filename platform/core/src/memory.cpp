// The core's allocator.
#include <atomic>
#include <cstdlib>

#include "ox/memory.h"

namespace {
std::atomic<long> g_liveBlocks{0};
}

void* OxMalloc(std::size_t size) {
  // malloc(0) may return null, so a zero size asks for one byte and a null result then means
  // failure alone.
  void* p = std::malloc(size ? size : 1);
  if (p) ++g_liveBlocks;
  return p;
}

void OxFree(void* p) {
  if (!p) return;
  --g_liveBlocks;
  std::free(p);
}

long OxTestingLiveAllocationCount() { return g_liveBlocks.load(); }
