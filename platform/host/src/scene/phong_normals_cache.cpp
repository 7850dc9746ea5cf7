#include "scene/phong_normals_cache_internal.h"

#include <cstring>
#include <new>

#include "base/memory_internal.h"

// The copies run on the caller's thread: a block of a big mesh is tens of megabytes of new
// pages, whose first touch from several threads at once costs more processor time than from
// one (the threads wait on each other in the system's page allocation).

Vector32* PhongNormalsCache::CopyOf(const Key& key) const {
  std::shared_ptr<const Kept> kept;
  {
    const std::lock_guard lock(_mutex);
    kept = _kept;
  }
  if (!kept || !(kept->key == key)) return nullptr;
  Vector32* copy = host_memory::NewUncleared<Vector32>(static_cast<Int>(kept->count));
  if (!copy) return nullptr;
  std::memcpy(static_cast<void*>(copy), kept->normals.get(), kept->count * sizeof(Vector32));
  return copy;
}

void PhongNormalsCache::Keep(const Key& key, const Vector32* normals, size_t count) {
  auto kept = std::make_shared<Kept>();
  kept->key = key;
  kept->count = count;
  try {
    kept->normals = std::make_unique_for_overwrite<Vector32[]>(count);
  } catch (const std::bad_alloc&) {
    // No room to keep them: the next request makes them again.
    const std::lock_guard lock(_mutex);
    _kept.reset();
    return;
  }
  std::memcpy(static_cast<void*>(kept->normals.get()), normals, count * sizeof(Vector32));
  const std::lock_guard lock(_mutex);
  _kept = std::move(kept);
}
