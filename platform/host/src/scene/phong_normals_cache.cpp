/*
 * Keeps one set of normals behind a mutex and hands it out as shared pointers, so a replaced set
 * lives on while held.
 */
#include "scene/phong_normals_cache_internal.h"

PhongNormalsCache::Normals PhongNormalsCache::Find(const Key& key) const {
  std::shared_ptr<const Kept> kept;
  {
    const std::lock_guard lock(_mutex);
    kept = _kept;
  }
  if (!kept || !(kept->key == key)) return nullptr;
  // Points at the array but shares ownership of the whole entry, which frees both together.
  return Normals(kept, kept->normals.get());
}

PhongNormalsCache::Normals PhongNormalsCache::Adopt(const Key& key, std::unique_ptr<Vector32[]> normals) {
  auto made = std::make_shared<Kept>();
  made->key = key;
  made->normals = std::move(normals);
  std::shared_ptr<const Kept> kept, replaced;  // what was kept goes outside the lock
  {
    const std::lock_guard lock(_mutex);
    if (!_kept || !(_kept->key == key)) {
      replaced = std::move(_kept);
      _kept = std::move(made);
    }
    kept = _kept;
  }
  return Normals(kept, kept->normals.get());
}
