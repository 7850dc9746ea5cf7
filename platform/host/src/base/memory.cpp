// The host allocator: zeroed blocks (and uncleared ones the host writes whole itself), counted
// so that tests can find leaks.
#include <atomic>
#include <cstdlib>
#include "c4d_memory.h"
#include "base/memory_internal.h"

namespace {
std::atomic<Int> g_liveBlocks{0};
}

void* HostAllocClear(Int size) {
  if (size < 0) return nullptr;
  void* memory = std::calloc(1, static_cast<size_t>(size > 0 ? size : 1));
  if (memory) ++g_liveBlocks;
  return memory;
}

void* host_memory::Alloc(Int size) {
  if (size < 0) return nullptr;
  void* memory = std::malloc(static_cast<size_t>(size > 0 ? size : 1));
  if (memory) ++g_liveBlocks;
  return memory;
}

void HostFree(void* memory) {
  if (!memory) return;
  --g_liveBlocks;
  std::free(memory);
}

Int HostAllocationCount() { return g_liveBlocks.load(); }

void HostDeleteObject(void* object, ObjectDestructorCallback destructor) {
  if (!object) return;
  if (destructor) destructor(object);
  HostFree(object);
}
