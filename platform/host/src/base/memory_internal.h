// Host-internal memory: blocks that go back through DeleteMem like NewMemClear's, for buffers
// the host writes whole before handing them out (no clearing first).
#pragma once
#include "c4d_memory.h"

namespace host_memory {
// Memory of the given size as it comes, or null when it cannot be had.
void* Alloc(Int size);

// Memory for count plain values of type T, not cleared.
template <typename T>
T* NewUncleared(Int count) {
  if (count < 0) return nullptr;
  return static_cast<T*>(Alloc(static_cast<Int>(sizeof(T)) * (count > 0 ? count : 1)));
}
}  // namespace host_memory
