// The core's allocator. Tests can make it refuse, as it does when memory runs out.
#include <atomic>
#include <cstdlib>

#include "ox/memory.h"
#include "ox_testing.h"

namespace {
std::atomic<int> g_refusedAllocations{0};
}  // namespace

void* OxMalloc(std::size_t size) {
  for (int left = g_refusedAllocations.load(); left > 0; left = g_refusedAllocations.load())
    if (g_refusedAllocations.compare_exchange_weak(left, left - 1)) return nullptr;
  return std::malloc(size ? size : 1);
}
void OxFree(void* p) { std::free(p); }

void OxTestingRefuseNextAllocations(int count) { g_refusedAllocations = count; }
