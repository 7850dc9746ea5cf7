// The core's allocator. It counts the blocks it hands out, and tests can make it refuse, as
// it does when memory runs out.
#include <atomic>
#include <cstdlib>

#include "ox/memory.h"
#include "ox_testing.h"

namespace {
std::atomic<long> g_liveBlocks{0};
std::atomic<int> g_refusedAllocations{0};
}  // namespace

void* OxMalloc(std::size_t size) {
  for (int left = g_refusedAllocations.load(); left > 0; left = g_refusedAllocations.load())
    if (g_refusedAllocations.compare_exchange_weak(left, left - 1)) return nullptr;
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

void OxTestingRefuseNextAllocations(int count) { g_refusedAllocations = count; }
