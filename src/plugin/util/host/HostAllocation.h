// How plug-in objects reach the host. `AllocatePlugin<T>` constructs T in zeroed host memory
// (fields no constructor sets are zero) and hands it to the host, which owns it from then on.
// Objects handed over whole (commands, savers, data types, message plug-ins) are made by
// `HandToHost`; the host deletes them when the registration ends, or at once when it refuses
// the registration.
#pragma once
#include <memory>
#include <utility>

#include "c4d.h"

template <class T>
NodeData* AllocatePlugin() {
  return NewObjClear<T>();
}

template <class T, class... Args>
T* HandToHost(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...).release();
}
