// Process-wide allocation count for a benchmark program: every malloc of the process goes
// through the definitions below, which keep the bytes in use (gInUse) and their peak (gPeak).
// Include it in one file of a program only: it defines the allocator's entry points.
#pragma once
#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {
std::atomic<long long> gInUse{0};
std::atomic<long long> gPeak{0};
void Count(long long delta) {
  const long long now = gInUse.fetch_add(delta, std::memory_order_relaxed) + delta;
  long long peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
void* Counted(void* p) {
  if (p) Count(static_cast<long long>(malloc_usable_size(p)));
  return p;
}
}  // namespace

extern "C" {
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t n, size_t size) { return Counted(__libc_calloc(n, size)); }
void free(void* p) {
  if (p) Count(-static_cast<long long>(malloc_usable_size(p)));
  __libc_free(p);
}
void* realloc(void* p, size_t size) {
  if (p) Count(-static_cast<long long>(malloc_usable_size(p)));
  return Counted(__libc_realloc(p, size));
}
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  *out = Counted(__libc_memalign(alignment, size));
  return *out ? 0 : 12;
}
}
