/*
 * Keeps every child on the particle it had when the export began. PrepareMotionKeys notes the
 * particle at each cache index, CollectCacheObjects notes the object that now carries each
 * particle, and GetPolygonObject chains the two maps under the cache mutex.
 */
#include "plugin/translators/particles/XPGeneratorTranslator.h"

#include "c4d_baseobject.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace {
// The particle id X-Particles stores on every object of a generator's cache.
constexpr Int32 kParticleIdOfCacheObject = 1027527;
}  // namespace

XPGeneratorTranslator::XPGeneratorTranslator(BaseList2D* element, RenderContext* context)
    : ObjectGeneratorTranslator(element, context) {
  AddClassName("XPGeneratorTranslator");
}

void XPGeneratorTranslator::CollectCacheObjects() {
  ObjectGeneratorTranslator::CollectCacheObjects();
  _particleMap.clear();
  for (BaseObject* object : cacheObjects) {
    // The default -1 tells an object that carries no id from particle 0, which is a valid one.
    const Int32 particle = object->GetDataInstance()->GetInt32(kParticleIdOfCacheObject, -1);
    if (particle >= 0) _particleMap[particle] = object;
  }
}

void XPGeneratorTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  std::lock_guard<std::mutex> lock(cacheMutex);
  if (!IsCacheListCurrent()) CollectCacheObjects();
  // Read under the lock: a child translator's look-up may rebuild the cache list meanwhile.
  _indexMap.clear();
  for (BaseObject* object : cacheObjects) {
    const BaseContainer* data = object->GetDataInstance();
    const Int32 particle = data->GetInt32(kParticleIdOfCacheObject, -1);
    if (particle >= 0) _indexMap[static_cast<UInt32>(data->GetInt32(kCacheIndexId))] = particle;
  }
}

// If child 2 was recorded with particle 7, it gets particle 7's object even when that now sits at
// index 0. An unrecorded index or a vanished particle gives null.
BaseObject* XPGeneratorTranslator::GetPolygonObject(Int32 index) {
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!IsCacheListCurrent()) CollectCacheObjects();
    if (!_indexMap.empty()) {
      const auto particle = _indexMap.find(static_cast<UInt32>(index));
      if (particle == _indexMap.end()) return nullptr;
      const auto object = _particleMap.find(particle->second);
      return object == _particleMap.end() ? nullptr : object->second;
    }
  }
  // Called after the lock is released, since a std::mutex must not be locked twice by one thread.
  return ObjectGeneratorTranslator::GetPolygonObject(index);
}
