// The host's memory allocator. Plug-in classes that the host creates are built in zeroed
// host memory (NewObjClear) and released through the host (DeleteObj); plain buffers come
// from NewMemClear and go back through DeleteMem.
#pragma once
#pragma GCC visibility push(default)
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include "c4d_types.h"

// Zero-filled memory of the given size, or null when it cannot be had.
void* HostAllocClear(Int size);
void HostFree(void* memory);
// Number of host blocks handed out and not yet released (for leak checks).
Int HostAllocationCount();

template <typename T, typename... Args>
T* NewObjClear(Args&&... args) {
  void* memory = HostAllocClear(static_cast<Int>(sizeof(T)));
  if (!memory) return nullptr;
  return new (memory) T(std::forward<Args>(args)...);
}

template <typename T>
void DeleteObj(T*& object) {
  if (!object) return;
  // The block starts at the most derived object.
  void* block;
  if constexpr (std::is_polymorphic_v<T>)
    block = const_cast<void*>(dynamic_cast<const volatile void*>(object));
  else
    block = const_cast<void*>(static_cast<const volatile void*>(object));
  object->~T();
  HostFree(block);
  object = nullptr;
}

// Destroys a host-allocated object whose class the host does not know: the callback runs
// its destructor, then the host frees its memory. Nothing for a null object.
using ObjectDestructorCallback = void (*)(void* object);
void HostDeleteObject(void* object, ObjectDestructorCallback destructor);

// Zero-filled memory for count plain values of type T.
template <typename T>
T* NewMemClear(Int count) {
  if (count < 0) return nullptr;
  return static_cast<T*>(HostAllocClear(static_cast<Int>(sizeof(T)) * (count > 0 ? count : 1)));
}

template <typename T>
void DeleteMem(T*& memory) {
  HostFree(const_cast<void*>(static_cast<const volatile void*>(memory)));
  memory = nullptr;
}
#pragma GCC visibility pop
